// The closing entry report in process: the range questions and the exact
// printed blocks.
#include "closing/closing_report.h"

#include <gtest/gtest.h>

#include "closing/closing_test_fixture.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// Fills records 5, 6, 7 and 9, so the file ends at entry 4's closing half and the records between
// stay unused. The reversing copy has the opposite signs and is marked posted, which lets the two
// halves of entry 3 show both status texts and both amount columns. Entry 2 is in use but has no
// lines, and account 9999 of entry 4 is not in the ledger.
void Entries(ClosingFixture& x) {
  ClosingEntry accrual = TestEntry(3, 'R', 'M', "Accrued wages", {{"6000", 812.40}, {"2100", -812.40}});
  ClosingEntry reversal = accrual.ReversingCopy();
  reversal.MarkPosted("03/01/87");
  const ClosingEntry empty = TestEntry(2, 'C', 'A', "No lines", {});
  const ClosingEntry bad = TestEntry(4, 'C', 'A', "Bad", {{"9999", 1}, {"1000", -1}});
  x.Entries({{6, reversal}, {7, accrual}, {5, empty}, {9, bad}});
}

// The printed lines after the page header (company, title and page, a
// blank line) and the two heading lines, without the form feed at the end.
std::vector<std::string> Body(const ClosingFixture& x) {
  std::vector<std::string> lines = SplitLines(x.Printed());
  if (!lines.empty() && lines.back() == "\f") lines.pop_back();
  // Five lines are the three of the page header and the two headings; the size check keeps begin()
  // + 5 inside a shorter printout.
  return lines.size() < 5 ? std::vector<std::string>{} : std::vector<std::string>(lines.begin() + 5, lines.end());
}

// Once entries exist the report asks for ranges without end, so the added ESC is the way out and
// AbandonWork is the expected finish, not a failure.
std::string Report(ClosingFixture& x, const std::string& keys) {
  Frame& f = x.Start(keys + "<ESC>");
  EXPECT_THROW(PrintClosingEntryReport(f), AbandonWork);
  f.files.CloseDataFile(0);
  return x.Printed();
}

TEST(ClosingReportTest, OneEntryItsReversalThenItself) {
  ClosingFixture x;
  Entries(x);
  // Start 3 becomes record 6 and end 3 becomes record 7, which selects exactly the two halves of
  // entry 3.
  Report(x, "3<ENTER>3<ENTER>P<ENTER>");
  const std::vector<std::string> lines = SplitLines(x.Printed());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3],
            "  Entry Line     Description/Account Name         A/C #            Debit         Credit    Line   A/C #  "
            "     Amount");
  EXPECT_EQ(lines[4], "  " + std::string(125, '-'));
  const std::string rule = " " + std::string(125, '-');
  // Each half gives five lines: two heading lines, two account lines and the rule. The signs are
  // opposite, so the 812.40 of Wages stands under credit in the reversal and under debit in the
  // entry itself.
  const std::vector<std::string> expected = {
      " !  3R!    ! ** C/E 3:  Accrued wages    ** !           !                                !    ! Period : "
      "MONTHLY             !",
      " !  3R!    !                                !           !                                !    ! Status : "
      "Already posted.     !",
      " !  3R!   1! Wages                          ! 6000      !                        $812.40 !  1 !          "
      "                    !",
      " !  3R!   2! Accrued wages                  ! 2100      !        $812.40                 !  2 !          "
      "                    !",
      rule,
      " !  3 !    ! ** C/E 3:  Accrued wages    ** !           !                                !    ! Period : "
      "MONTHLY             !",
      " !  3 !    ! Auto-reversing Closing Entry   !           !                                !    ! Status : "
      "Not yet posted.     !",
      " !  3 !   1! Wages                          ! 6000      !        $812.40                 !  1 !          "
      "                    !",
      " !  3 !   2! Accrued wages                  ! 2100      !                        $812.40 !  2 !          "
      "                    !",
      rule,
  };
  EXPECT_EQ(Body(x), expected) << x.Printed();
}

TEST(ClosingReportTest, EveryEntryAndTheRangesRefused) {
  ClosingFixture x;
  Entries(x);  // 9 records
  // 101 and 5 (record 10, past the end) are refused; an ending entry past
  // the file prints to its end.
  Frame& f = x.Start("101<ENTER>5<ENTER><ENTER>50<ENTER>P<ENTER><ESC>");
  // The count is taken after Start and compared as a difference, so that just the bells of this
  // run are measured: one for each refused starting number.
  const int bells = x.lib->bellsRung();
  EXPECT_THROW(PrintClosingEntryReport(f), AbandonWork);
  f.files.CloseDataFile(0);
  EXPECT_EQ(x.lib->bellsRung() - bells, 2);
  const std::vector<std::string> body = Body(x);
  // Entry 2 has no lines: nothing of it; entry 4's unknown account.
  ASSERT_EQ(body.size(), 15u) << x.Printed();
  // Three blocks of five lines begin at 0, 5 and 10. The order is by record: 6, 7, then 9.
  EXPECT_EQ(body[0].substr(0, 6), " !  3R");
  EXPECT_EQ(body[5].substr(0, 6), " !  3 ");
  EXPECT_EQ(body[10].substr(0, 6), " !  4 ");
  EXPECT_EQ(body[11],
            " !  4 !    ! Closing Entry                  !           !                                !  "
            "  ! Status : Not yet posted.     !");
  // The cut at 72 characters stops right after the cents, before the place the mask keeps for a
  // minus sign.
  EXPECT_EQ(body[12].substr(0, 72), " !  4 !   1! >>> INVALID ACCOUNT NUMBER <<< ! 9999      !          $1.00");
  EXPECT_EQ(x.Printed().find("No lines"), std::string::npos);
}

TEST(ClosingReportTest, NoEntries) {
  ClosingFixture x;
  Frame& f = x.Start("<ENTER>");
  // With no entries the function returns normally after ENTER, so no exception is expected here.
  PrintClosingEntryReport(f);
  f.files.CloseDataFile(0);
  EXPECT_TRUE(x.Shows(">>> There are no closing entries on file for this client. <<<"));
  // Asking for the report must not create the closing file, unlike the set-up option, which opens
  // it with true.
  EXPECT_FALSE(x.Exists("CAB.GL7"));
  EXPECT_EQ(x.Printed(), "");
}

}  // namespace
}  // namespace qm
