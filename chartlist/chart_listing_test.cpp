// The chart listing's lines as values: an account line and the total line,
// column by column, against F/S line names read from a file.
#include "chartlist/chart_listing.h"

#include <gtest/gtest.h>

#include "chartlist/fs_line_test_file.h"
#include "formats/ledger_test_util.h"

namespace qm {
namespace {

// The names the listing reads from `lines` as the client's F/S line file.
FsLineTexts ClientLines(const FsLineNames& lines) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  env.SetContents("/h/C/D/CABLN.GL3", FsLineFileBytes(lines));
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  return LoadFsLineTexts(files, 1, {"C:\\D\\", "CABLN.GL3", "C:\\D\\", "CLN.GL3"});
}

TEST(ChartListingTest, AnAccountLineColumnByColumn) {
  const FsLineTexts lines = ClientLines({{1, "Cash and Equivalents"}, {30, "Current Liabilities"}});
  struct Case {
    TestAccount account;
    char sdCode;
    const char* lastEntry;
    bool withBalances;
    std::string expected;
  } cases[] = {
      {{"2000", "Accounts Payable", -1000.50, "30"},
       'S',
       "03/10/87",
       true,
       "2000        Accounts Payable               03/10/87  30 Current Liabilities             S       $1,000.50-"},
      {{"1000", "Cash", 1234.56, " 1"},
       'D',
       "03/02/87",
       true,
       "1000        Cash                           03/02/87   1 Cash and Equivalents            D       $1,234.56 "},
      // Without balances the amount is one blank.
      {{"1000", "Cash", 1234.56, " 1"},
       'D',
       "03/02/87",
       false,
       "1000        Cash                           03/02/87   1 Cash and Equivalents            D  "},
      // A line the file does not name, and a blank F/S line with no entry
      // date yet.
      {{"1200", "Accounts Receivable", 100, "12"},
       'D',
       "02/27/87",
       true,
       "1200        Accounts Receivable            02/27/87  12 (No F/S Line in client file)    D         $100.00 "},
      {{"3000", "Retained Earnings", -334.06, "  "},
       ' ',
       "",
       true,
       "3000        Retained Earnings                                                                     $334.06-"},
  };
  for (const Case& c : cases) {
    AccountRecord account = MakeAccount(c.account);
    account.SetSdCode(c.sdCode);
    account.SetLastEntryDate(c.lastEntry);
    EXPECT_EQ(ChartAccountLine(account, lines, c.withBalances), c.expected) << c.account.number;
  }
}

TEST(ChartListingTest, TheTotalLineStandsUnderTheAmounts) {
  const struct {
    double total;
    std::string expected;
  } cases[] = {
      {0, "            TOTAL                                                                                    $.00 "},
      {600.60,
       "            TOTAL                                                                                 $600.60 "},
      {-1234567.89,
       "            TOTAL                                                                           $1,234,567.89-"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartTotalLine(c.total), c.expected) << c.total;
}

}  // namespace
}  // namespace qm
