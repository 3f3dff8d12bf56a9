// The batch listing in process: a small batch and ledger, the keys of one
// listing, and the exact lines printed or shown.
#include "batch/batch_listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "formats/ledger_test_util.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {
namespace {

constexpr const char* kPrintFile = "/h/PRN.TXT";
constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";
constexpr const char* kBatch = "/h/C/D/CAB.GL6";

// One batch line in plain values, in the order the tables below list them. A line that gives no
// posted flag is unposted.
struct Line {
  int source;
  std::string date;
  double reference;
  std::string description;
  std::string account;
  double amount;
  char posted = 'N';
};

// The image of a batch file: one record for each line, then one end record. Five lines make six
// records, and an empty list still makes one. Tests that need a single record also take it from
// here, at (line - 1) * kBatchRecordLength.
std::vector<uint8_t> BatchBytes(const std::vector<Line>& lines) {
  std::vector<uint8_t> out;
  for (const Line& l : lines) {
    BatchLine b = BatchLine::Blank();
    b.SetSource(l.source);
    b.SetEntryDate(l.date);
    b.SetReference(l.reference);
    b.SetDescription(l.description);
    b.SetLineAccount(l.account);
    b.SetAmount(l.amount);
    b.SetPosted(l.posted);
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  }
  // The end record is zeros except for its first two bytes, which hold the end marker.
  out.resize(out.size() + kBatchRecordLength, 0);
  out[out.size() - kBatchRecordLength] = out[out.size() - kBatchRecordLength + 1] = kEndMarkerByte;
  return out;
}

// A check (to an expense, its credit to cash), a line on an account the
// ledger lacks, a payroll memo line and a posted credit.
const std::vector<Line> kBatchLines = {
    {kSourceCheck, "03/02/87", 1001, " 12/Office Depot", "5000", 125.50},
    {kSourceCheck, "03/02/87", 0, " 12/Office Depot", "1000", -125.50},
    {kSourceJournal, "03/05/87", 0, "Accrued rent", "9999", 40.00},
    {kSourcePayroll, "03/06/87", 77, "7/Jane Roe           /10", "T", -30.00},
    {kSourceJournal, "03/05/87", 0, "Accrued rent", "2000", -100.00, 'Y'},
};

// Runs the listing against files in memory. The constructor supplies the ledger and the print
// path, each test stores its own batch, and Start gives the keys and the client.
class BatchListingTest : public InProcessFrameTest {
 protected:
  BatchListingTest() {
    session_.SetItem(20, 0, "0", 0);
    ::setenv("QM_PRINT", kPrintFile, 1);
    // Only 1000, 2000 and 5000 exist, so a batch line on 9999 or "T" finds no name in this ledger.
    env_.SetContents(kLedger,
                     LedgerBytes(MakeHeader("Acme Supply"),
                                 {{"1000", "Cash"}, {"2000", "Accounts Payable"}, {"5000", "Office Supplies"}}, 2));
  }
  // The variable belongs to the whole process, so it is removed before another test can pick up
  // this print path.
  ~BatchListingTest() override { ::unsetenv("QM_PRINT"); }

  // Client AB chosen, its files on C:\D\, with the keys given.
  Frame& Start(const std::string& keys) {
    // Counted in parsed keys, not in characters of the script, to match the terminal's key
    // position in AllKeysRead.
    keyCount_ = ParseKeyScript(keys).size();
    Frame& f = StartFrame(keys, false);
    f.Designation = "AB";
    f.CurrentPeriod = "0387";
    f.CompanyName = "Acme Supply";
    for (std::string& path : f.DataPath) path = "C:\\D\\";
    f.FirstIncomeStatementLine = 50;
    f.ClientState = 2;
    // A name's position is its source number: the expected lines show 1 as CK, 3 as PR and 5 as
    // JE. Inserting a name would shift those after it.
    f.SourceName = {"", "CK", "AR", "PR", "CR", "JE", "CE", " "};
    return f;
  }

  // False when the listing asked fewer questions than the script answers, which the printed lines
  // alone might not show.
  bool AllKeysRead() const { return terminal_->State().keyPosition == keyCount_; }

  // The printed lines below the page header (company, title and page, a
  // blank line).
  std::vector<std::string> PrintedBody() const {
    const std::vector<uint8_t> bytes = env_.Contents(kPrintFile);
    const std::vector<std::string> lines = SplitLines(std::string(bytes.begin(), bytes.end()));
    // Output of fewer than three lines comes back whole, because begin() + 3 would pass its end;
    // the failed comparison then shows what was printed.
    return lines.size() < 3 ? lines : std::vector<std::string>(lines.begin() + 3, lines.end());
  }

  // Both ends are included: rows 5 to 11 give seven strings.
  std::vector<std::string> ScreenRows(int first, int last) const {
    std::vector<std::string> rows;
    for (int r = first; r <= last; ++r) rows.push_back(lib_->screen().RowText(r));
    return rows;
  }

  size_t keyCount_ = 0;
};

const std::string kHeading =
    "Line Type   Date    Refer. Payee/Description         Account #        Amount                 Account Name"
    "       ";
const std::string kHeadingRule(113, '-');
const std::string kInvalid = ">>> INVALID ACCOUNT NUMBER <<<";
// Pads a name to the 30 characters the ledger stores: "Cash" gets 26 blanks. The name must not be
// longer than 30, since the subtraction is unsigned.
std::string Name(const std::string& name) { return name + std::string(30 - name.size(), ' '); }
const std::string kTotalRule = std::string(66, ' ') + "------------";
const std::string kTotalDoubleRule = std::string(66, ' ') + "============";

// The total is 125.50 - 125.50 + 40.00 - 100.00 = -60.00, printed as 60.00 Cr. Counting the
// payroll memo line would make it 90.00 Cr, and skipping the posted line would make it a debit of
// 40.00.
TEST_F(BatchListingTest, PrintedListingNamesEachAccountAndLeavesTheBatchAlone) {
  const std::vector<uint8_t> batch = BatchBytes(kBatchLines);
  env_.SetContents(kBatch, batch);
  // A printout, every line (posted ones too), from line 1, on the printer.
  ListBatch(Start("<ENTER>N<ENTER><ENTER>"));
  EXPECT_TRUE(AllKeysRead());
  const std::vector<std::string> expected = {
      kHeading,
      kHeadingRule,
      // The ledger's names are printed as stored, 30 characters.
      "   1 1 CK 03/02/87    1001  12/Office Depot         5000               $125.50    " + Name("Office Supplies"),
      "   2 1 CK 03/02/87          12/Office Depot         1000               $125.50 CR " + Name("Cash"),
      "   3 5 JE 03/05/87         Accrued rent             9999                $40.00    " + kInvalid,
      // The memo line is not in the total; "T" is no account of the ledger.
      "   4 3 PR 03/06/87      77 7/Jane Roe           /10 T         (         $30.00 )  " + kInvalid,
      "   5 5 JE 03/05/87         Accrued rent             2000               $100.00 CR " + Name("Accounts Payable"),
      kTotalRule,
      "                                              Batch Total :             $60.00 Cr",
      kTotalDoubleRule,
      "\f",
  };
  EXPECT_EQ(PrintedBody(), expected);
  // Compares the whole file, end record included, so a changed Posted flag or a resized batch
  // would fail here.
  EXPECT_EQ(env_.Contents(kBatch), batch);
}

// The reply Y skips every line, since all are posted. The headings and the total lines must still
// print, and the zero total carries blanks where "Cr" would stand.
TEST_F(BatchListingTest, OnlyUnpostedOfAPostedBatchPrintsHeadingsAndAZeroTotal) {
  std::vector<Line> posted = kBatchLines;
  for (Line& l : posted) l.posted = 'Y';
  env_.SetContents(kBatch, BatchBytes(posted));
  ListBatch(Start("<ENTER>Y<ENTER><ENTER>"));
  EXPECT_TRUE(AllKeysRead());
  const std::vector<std::string> expected = {
      kHeading,         kHeadingRule,
      kTotalRule,       "                                              Batch Total :               $.00  ",
      kTotalDoubleRule, "\f",
  };
  EXPECT_EQ(PrintedBody(), expected);
}

TEST_F(BatchListingTest, ScreenListingFromTheStartLine) {
  env_.SetContents(kBatch, BatchBytes({
                               {kSourceJournal, "03/02/87", 0, "Rent", "5000", 10.00},
                               {kSourceJournal, "03/02/87", 0, "Rent", "1000", -10.00},
                               {kSourcePayroll, "03/06/87", 77, "7/Jane Roe           /10", "T", -5.00},
                           }));
  const std::string line1 = "       1  03/02/87  Rent                      5000                $10.00";
  const std::string line2 = "       2  03/02/87  Rent                      1000                $10.00-";
  const std::string line3 = "       3  03/06/87  7/Jane Roe           /10  T         (          $5.00 )";
  // The 60 blanks are the listing's own 57, as in the posting test on the screen, plus the left
  // margin of 3 set below.
  const std::string rule = std::string(60, ' ') + "------------";
  const std::string doubleRule = std::string(60, ' ') + "============";
  const std::string zeroTotal = "                                           Batch Total :            $.00";
  struct Case {
    std::string startReply;
    std::vector<std::string> rows;  // from row 5
  };
  const std::vector<Case> cases = {
      // A start above the line count, or none, lists the whole batch.
      {"9", {line1, line2, line3, rule, zeroTotal, doubleRule}},
      {"", {line1, line2, line3, rule, zeroTotal, doubleRule}},
      {"2", {line2, line3, rule, std::string(43, ' ') + "Batch Total :          $10.00-", doubleRule}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start line " + c.startReply);
    // No printout, every line, the start line; ENTER at the end.
    Frame& f = Start("N<ENTER>N<ENTER>" + c.startReply + "<ENTER><ENTER>");
    // Set before ListBatch, which builds its rows with the margin in them.
    f.LeftMargin = 3;
    ListBatch(f);
    EXPECT_TRUE(AllKeysRead());
    EXPECT_EQ(ScreenRows(3, 4), (std::vector<std::string>{
                                    " Line    Date       Description             Account #      Amount",
                                    " ----  --------  ------------------------  ----------  --------------",
                                }));
    // The closing prompt comes straight after the double rule, so its row depends on how many
    // lines were listed: six rows and the prompt fill rows 5 to 11, five fill rows 5 to 10.
    std::vector<std::string> rows = c.rows;
    rows.push_back("Press ENTER to return to the menu :");
    EXPECT_EQ(ScreenRows(5, 5 + static_cast<int>(rows.size()) - 1), rows);
  }
}

// Makes the calls of a posting run by hand: set-up, one ListLine for each line with what the run
// left, the totals, then the end of the report.
TEST_F(BatchListingTest, PostingModePrintsWhatThePostingRunLeft) {
  env_.SetContents(kBatch, BatchBytes(kBatchLines));
  Frame& f = Start("<ENTER>");
  f.files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\D\\", "CAB.GL6", LockMode::kShared);
  // The ledger is open and holds both accounts used here, so the expected lines show that posting
  // mode prints the text it is given and not the ledger's name.
  f.files.OpenDataFile(1, kLedgerRecordLength, "C:\\D\\", "CAB0387.GL1", LockMode::kShared);
  ListingState s;
  s.ListMode = ListingMode::kPosting;
  // ListingState starts with ValidityOn at 0, under which ListLine lists nothing.
  s.ValidityOn = 1;
  SetUpListing(f, s);
  BatchLine rejected = BatchLine::From(BatchBytes(kBatchLines).data());
  rejected.SetPosted('R');
  // Account 5000 exists, but the run refused the line: its reason prints.
  ListLine(f, s, 1, rejected, ">>>     INVALID VENDOR     <<<");
  BatchLine accepted = BatchLine::From(BatchBytes(kBatchLines).data() + kBatchRecordLength);
  accepted.SetPosted('Y');
  // An empty name stays empty on paper, though account 1000 is Cash in the open ledger.
  ListLine(f, s, 2, accepted, "");
  // The refused 125.50 still counts and cancels the accepted -125.50. Without it the total would
  // be 125.50 Cr, not zero.
  ListTotals(f, s);
  // ListBatch closes its own report; a caller that lists line by line has to do it, and the
  // closing form feed is part of the expected output.
  f.EjectIfUsed();
  f.NoAbandon = 1;
  f.EndReport();
  EXPECT_TRUE(AllKeysRead());
  const std::vector<std::string> expected = {
      kHeading,
      kHeadingRule,
      "   1 1 CK 03/02/87    1001  12/Office Depot         5000               $125.50    "
      ">>>     INVALID VENDOR     <<<",
      "   2 1 CK 03/02/87          12/Office Depot         1000               $125.50 CR ",
      kTotalRule,
      "                                              Batch Total :               $.00  ",
      kTotalDoubleRule,
      "\f",
  };
  EXPECT_EQ(PrintedBody(), expected);
}

// Line numbers wider than the listing's "###" (a batch of 1,000 lines or
// more): the number widens its field, and the rest of the line moves right
// by as much, so no column runs into the one before it.
TEST_F(BatchListingTest, PrintedLineNumbersPast999KeepEveryColumnApart) {
  env_.SetContents(kBatch, BatchBytes(kBatchLines));
  Frame& f = Start("<ENTER>");
  // Only the batch is opened: the names come with each ListLine call, so no ledger is needed.
  f.files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\D\\", "CAB.GL6", LockMode::kShared);
  ListingState s;
  s.ListMode = ListingMode::kPosting;
  s.ValidityOn = 1;
  SetUpListing(f, s);
  // A check with its reference, and a journal line.
  BatchLine check = BatchLine::From(BatchBytes(kBatchLines).data());
  // The fifth record, the 100.00 credit to account 2000.
  BatchLine journal = BatchLine::From(BatchBytes(kBatchLines).data() + 4 * kBatchRecordLength);
  check.SetPosted('Y');
  journal.SetPosted('Y');
  // 999 is the last number that fits the field. 1004 pushes the rest of its line one column right,
  // 10045 two and 123456 three.
  ListLine(f, s, 999, check, "Office Supplies");
  ListLine(f, s, 1004, journal, "Accounts Payable");
  ListLine(f, s, 10045, check, "Office Supplies");
  ListLine(f, s, 123456, journal, "Accounts Payable");
  f.EjectIfUsed();
  f.NoAbandon = 1;
  f.EndReport();
  const std::vector<std::string> printed = PrintedBody();
  // An assertion that stops the test, because the iterators below would pass the end of a shorter
  // report.
  ASSERT_GE(printed.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(printed.begin() + 2, printed.begin() + 6),
            (std::vector<std::string>{
                " 999 1 CK 03/02/87    1001  12/Office Depot         5000               $125.50    Office Supplies",
                " 1004 5 JE 03/05/87         Accrued rent             2000               $100.00 CR Accounts Payable",
                " 10045 1 CK 03/02/87    1001  12/Office Depot         5000               $125.50    Office Supplies",
                " 123456 5 JE 03/05/87         Accrued rent             2000               $100.00 CR Accounts Payable",
            }));
}

TEST_F(BatchListingTest, PostingModeOnTheScreenShowsEachOutcome) {
  env_.SetContents(kBatch, BatchBytes(kBatchLines));
  Frame& f = Start("N<ENTER>");
  f.files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\D\\", "CAB.GL6", LockMode::kShared);
  ListingState s;
  s.ListMode = ListingMode::kPosting;
  s.ValidityOn = 1;
  SetUpListing(f, s);
  // Taken after the set-up, so that only bells rung by the lines and the totals are counted.
  const uint64_t bellsBefore = terminal_->bells();
  for (int r = 1; r <= 4; ++r) {
    BatchLine line = BatchLine::From(BatchBytes(kBatchLines).data() + (r - 1) * kBatchRecordLength);
    line.SetPosted(r == 3 ? 'R' : 'Y');
    ListLine(f, s, r, line, "");
  }
  // 125.50 - 125.50 + 40.00 gives 40.00: the refused line counts, the memo line does not, and the
  // fifth line was never listed.
  ListTotals(f, s);
  EXPECT_EQ(terminal_->bells() - bellsBefore, 1u);
  EXPECT_EQ(ScreenRows(5, 11), (std::vector<std::string>{
                                   "    1  03/02/87   12/Office Depot          5000               $125.50  Accepted",
                                   "    2  03/02/87   12/Office Depot          1000               $125.50- Accepted",
                                   "    3  03/05/87  Accrued rent              9999                $40.00  REJECTED",
                                   "    4  03/06/87  7/Jane Roe           /10  T         (         $30.00 )Accepted",
                                   std::string(57, ' ') + "------------",
                                   "                                        Batch Total :          $40.00",
                                   std::string(57, ' ') + "============",
                               }));
}

// The listing's computation of each line, before the screen or the
// printer: which lines are listed, what the posting run made of them, and
// the totals, for a plain and a posting listing.
TEST(ListedLineTest, WhichLinesTheirOutcomesAndTheTotals) {
  // Builds a batch of one line and reads its first record; the end record after it is ignored.
  const auto line = [](const Line& l) { return BatchLine::From(BatchBytes({l}).data()); };
  const Line debit{kSourceJournal, "03/05/87", 0, "Accrued rent", "5000", 0.30};
  const Line credit1{kSourceJournal, "03/05/87", 0, "Accrued rent", "2000", -0.10};
  const Line credit2{kSourceJournal, "03/05/87", 0, "Accrued rent", "2000", -0.20};
  const Line memo{kSourcePayroll, "03/06/87", 77, "7/Jane Roe           /10", "T", -30.00};
  // One cent out of balance, to show that rounding the total does not hide a real difference.
  const Line extra{kSourceJournal, "03/05/87", 0, "One side only", "5000", 0.01};
  using O = ListedOutcome;
  struct Case {
    std::string name;
    ListingMode mode;
    bool onlyUnposted;
    int validityOn;
    // A line's number is its place in this list plus one. Skipped lines keep their numbers, so
    // with the first of three posted the listed ones are 2 and 3.
    std::vector<std::pair<Line, char>> lines;  // and the Posted the line has
    std::vector<int> listed;                   // the line numbers listed
    std::vector<O> outcomes;
    // Counted in posting mode only: the plain case with an 'R' line lists it as unposted, with no
    // outcome and no rejection.
    int rejected;
    double total;
  };
  const std::vector<Case> cases = {
      {"empty batch", ListingMode::kPlain, false, 1, {}, {}, {}, 0, 0},
      // 0.30 - 0.10 - 0.20 is a hair below zero in binary: the total is 0.
      {"balanced, memo left out of the total",
       ListingMode::kPlain,
       false,
       1,
       {{debit, 'N'}, {credit1, 'N'}, {credit2, 'N'}, {memo, 'N'}},
       {1, 2, 3, 4},
       {O::kNone, O::kNone, O::kNone, O::kNone},
       0,
       0},
      {"out of balance",
       ListingMode::kPlain,
       false,
       1,
       {{debit, 'N'}, {credit1, 'N'}, {credit2, 'N'}, {extra, 'N'}},
       {1, 2, 3, 4},
       {O::kNone, O::kNone, O::kNone, O::kNone},
       0,
       0.01},
      {"only the unposted lines",
       ListingMode::kPlain,
       true,
       1,
       {{debit, 'Y'}, {credit1, 'N'}, {credit2, 'R'}},
       {2, 3},
       {O::kNone, O::kNone},
       0,
       -0.30},
      {"posting: rejected lines counted and in the total",
       ListingMode::kPosting,
       false,
       1,
       {{debit, 'Y'}, {credit1, 'R'}, {memo, 'Y'}, {credit2, 'R'}},
       {1, 2, 3, 4},
       {O::kAccepted, O::kRejected, O::kAccepted, O::kRejected},
       2,
       0},
      {"validity off lists nothing", ListingMode::kPlain, false, 0, {{debit, 'N'}}, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingState s;
    s.ListMode = c.mode;
    s.OnlyUnposted = c.onlyUnposted;
    s.ValidityOn = c.validityOn;
    std::vector<int> listed;
    std::vector<O> outcomes;
    for (size_t k = 0; k < c.lines.size(); ++k) {
      BatchLine b = line(c.lines[k].first);
      b.SetPosted(c.lines[k].second);
      const int lineNo = static_cast<int>(k) + 1;
      // The same state goes through every call of a case, so the totals build up line by line.
      const std::optional<ListedLine> l = TakeListedLine(s, lineNo, b, "Name from the run");
      if (!l) continue;
      listed.push_back(l->lineNo);
      outcomes.push_back(l->outcome);
      // The listed line refers to the caller's record and holds no copy, so the record must
      // outlive it.
      EXPECT_EQ(&l->line, &b);
      // The run's name only in posting mode: the plain listing looks its own up.
      EXPECT_EQ(l->accountName, c.mode == ListingMode::kPosting ? "Name from the run" : "");
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(s.totals.linesListed, static_cast<int>(c.listed.size()));
    EXPECT_EQ(s.totals.rejected, c.rejected);
    EXPECT_DOUBLE_EQ(s.totals.Total(), c.total);
    // A zero total is a true zero, never a credit of 0.
    EXPECT_FALSE(c.total == 0 && std::signbit(s.totals.Total()));
  }
}

}  // namespace
}  // namespace qm
