// The budget reports in process: a small ledger and budget file, the keys
// of one report, and the exact lines printed.
#include "budgets/budget_maintenance_report.h"
#include "budgets/budget_setup_report.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "budgets/budget_files.h"
#include "budgets/file_slots.h"
#include "formats/budget_file.h"
#include "formats/ledger_test_util.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/screen/keys.h"

namespace qm {
namespace {

// Checks both budget reports against a small ledger and budget file kept in the fixture's file
// environment. The fixture writes the ledger, a test adds its budget file, and Run feeds scripted
// keys to a menu option and makes sure that they were used up. The printout goes to a file, which
// PrintedBody reads back without the page header for comparison with lines built by At, Amounts
// and With. Two tests leave out the questions and call the compute functions directly on the
// opened files, so that ranges and totals are compared as values.
constexpr const char* kPrintFile = "/h/PRN.TXT";
constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";
constexpr const char* kBudgets = "/h/C/D/CAB.GL9";

// The twelve months rise evenly from `first`: Budget("4000", 100, 10) holds 100 in month 1 and 100
// + 10 * 11 = 210 in month 12.
BudgetRecord Budget(const std::string& account, double first, double step) {
  BudgetRecord b = BudgetRecord::New(account, "Stored name", "50");
  for (int m = 1; m <= kBudgetMonths; ++m) b.SetMonthBudget(m, first + step * (m - 1));
  return b;
}

// A deleted budget that still holds 5 in each month. The amounts are not zero so that a report
// which counted the marker would show it in the totals.
BudgetRecord Marker() {
  BudgetRecord b = Budget("9000", 5, 0);
  b.SetBudgetAccount(kDeletedBudgetAccount);
  return b;
}

// The records are joined in the order given, with no header before them and no sorting, so the
// first budget is record 1 and a test can also write a file that is out of order.
std::vector<uint8_t> FileOf(const std::vector<BudgetRecord>& budgets) {
  std::vector<uint8_t> out;
  for (const BudgetRecord& b : budgets) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  return out;
}

// `text` at `column` of a line of blanks.
std::string At(std::string line, int column, const std::string& text) {
  // Only a shorter line is padded. One that already reaches past `column` is not cut, and the text
  // then lands after its end.
  if (line.size() < static_cast<size_t>(column)) line.resize(static_cast<size_t>(column), ' ');
  return line + text;
}

// A line of six amounts in the report's columns (each 16 wide from 35).
std::string Amounts(const std::string& lead, const std::vector<std::string>& six) {
  // Six columns of 16 from column 35 end at 35 + 96 = 131, the report width. An amount may have at
  // most 16 characters, as the unsigned subtraction below would wrap for a longer one. The amounts
  // passed in end in a blank or a minus, which keeps the digits of both signs aligned.
  std::string line = At(lead, 35, "");
  for (const std::string& a : six) line += std::string(16 - a.size(), ' ') + a;
  return line;
}

const std::string kRule(131, '=');

// Takes off trailing blanks only, the padding of a fixed-width field; blanks at the front still
// count in a comparison.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class BudgetReportTest : public InProcessFrameTest {
 protected:
  BudgetReportTest() {
    session_.SetItem(20, 0, "0", 0);
    ::setenv("QM_PRINT", kPrintFile, 1);
    // The year end in June is what makes the heading lines start with July.
    LedgerHeader header = MakeHeader("Acme Supply");
    header.SetFiscalYearEndMonth(6);
    // Accounts 4600 and A100 are left out here on purpose of the tests that budget them: 4600 is
    // then listed as not set up. The header is record 1, so the accounts are records 2 to 6.
    env_.SetContents(kLedger, LedgerBytes(header,
                                          {{"1000", "Cash", 0, " 1"},
                                           {"4000", "Sales", 0, "50"},
                                           {"4010", "Sales - Parts", 0, "50"},
                                           {"4500", "Service Revenue", 0, "50"},
                                           {"5000", "Cost of Sales", 0, "60"}},
                                          2));
  }
  // The environment variable belongs to the whole process, so it is taken back before another test
  // runs.
  ~BudgetReportTest() override { ::unsetenv("QM_PRINT"); }

  void Run(void (*report)(Frame&), const std::string& keys) {
    Frame& f = ClientFrame(keys);
    report(f);
    // Compares the keys consumed with the keys in the script. A question that was not asked leaves
    // keys over and fails here, even if the printed lines happen to be right.
    EXPECT_EQ(terminal_->State().keyPosition, ParseKeyScript(keys).size()) << "keys left over";
  }

  // A frame with client AB of the ledger above chosen, typing `keys`.
  Frame& ClientFrame(const std::string& keys) {
    Frame& f = StartFrame(keys);
    // The designation and the period below both appear in the ledger's name, CAB0387.GL1, so they
    // have to agree with kLedger or the ledger written by the constructor is not found.
    f.Designation = "AB";
    f.CompanyName = "Acme Supply";
    f.CurrentPeriod = "0387";
    f.SystemDate = "03/15/87";
    f.FirstIncomeStatementLine = 50;
    f.ClientState = 2;
    // All the data paths name the same directory, so ledger and budget file are found there
    // whichever path a program picks for them.
    for (std::string& path : f.DataPath) path = "C:\\D\\";
    return f;
  }

  // The printed lines below the page header (company, title and page, a
  // blank line).
  std::vector<std::string> PrintedBody() {
    // No print file counts as nothing printed, which lets a test expect an empty body when a
    // report stops before printing.
    if (!env_.Exists(kPrintFile)) return {};
    const std::vector<uint8_t> bytes = env_.Contents(kPrintFile);
    const std::vector<std::string> lines = SplitLines(std::string(bytes.begin(), bytes.end()));
    // A printout shorter than the page header is returned whole; skipping three lines would step
    // past its end.
    return lines.size() < 3 ? lines : std::vector<std::string>(lines.begin() + 3, lines.end());
  }
  void ClearPrinted() {
    // Called between reports within one test, so that lines of an earlier report cannot satisfy a
    // later check.
    if (env_.Exists(kPrintFile)) env_.Remove(kPrintFile);
  }
  bool Shows(const std::string& text) const {
    return Installation::Slurp(dir_ / "screens").find(text) != std::string::npos;
  }
};

// With the year ending in June the first heading runs July to December.
const std::vector<std::string> kHeadings = {
    std::string(35, ' ') + "       July     " + "       August   " + "       September" + "       October  " +
        "       November " + "       December ",
    std::string(35, ' ') + "       January  " + "       February " + "       March    " + "       April    " +
        "       May      " + "       June     ",
    std::string(35, '-') + " ---------------" + " ---------------" + " ---------------" + " ---------------" +
        " ---------------" + " ---------------",
};

// The lines are taken by value, so extending kHeadings here leaves the constant as it was.
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST_F(BudgetReportTest, MaintenanceReportWithTotals) {
  // 4600 has left the ledger; A100 sorts above "99999"; a marker at the end.
  env_.SetContents(kBudgets,
                   FileOf({Budget("4000", 100, 10), Budget("4600", -0.5, 0), Budget("A100", 7, 0), Marker()}));
  // The two empty replies leave both bounds open, and P with ENTER sends the report to the
  // printer.
  Run(PrintBudgetMaintenanceReport, "<ENTER><ENTER>P<ENTER>");
  // The totals cover just the two listed budgets: month 1 is 100 - 0.50 = 99.50 and month 12 is
  // 210 - 0.50 = 209.50. Neither the 7 of A100 nor the 5 of the marker is in them.
  const std::vector<std::string> expected = With(
      kHeadings,
      {
          "4000      ",
          Amounts(PadText(" Sales", 31), {"$100.00 ", "$110.00 ", "$120.00 ", "$130.00 ", "$140.00 ", "$150.00 "}),
          Amounts("", {"$160.00 ", "$170.00 ", "$180.00 ", "$190.00 ", "$200.00 ", "$210.00 "}),
          "",
          "4600      ",
          Amounts(" >>> Not Set Up <<<", {"$.50-", "$.50-", "$.50-", "$.50-", "$.50-", "$.50-"}),
          Amounts("", {"$.50-", "$.50-", "$.50-", "$.50-", "$.50-", "$.50-"}),
          "",
          kRule,
          Amounts(At("", 15, "*** TOTALS :"), {"$99.50 ", "$109.50 ", "$119.50 ", "$129.50 ", "$139.50 ", "$149.50 "}),
          Amounts("", {"$159.50 ", "$169.50 ", "$179.50 ", "$189.50 ", "$199.50 ", "$209.50 "}),
          "\f",
      });
  EXPECT_EQ(PrintedBody(), expected);
}

TEST_F(BudgetReportTest, MaintenanceReportRanges) {
  env_.SetContents(kBudgets, FileOf({Budget("4000", 1, 0), Budget("4500", 2, 0), Budget("5000", 3, 0)}));
  struct Case {
    std::string keys;
    std::vector<std::string> accounts;
  };
  // Each script holds the replies to the range questions, including those typed again after a
  // refusal. The refused account has eleven characters, one more than an account number can hold.
  for (const Case& c : std::vector<Case>{
           {"4100<ENTER>4999<ENTER>", {"4500      "}},                        // between budgets: the ones inside
           {"4500<ENTER>5000<ENTER>", {"4500      ", "5000      "}},          // found: from and to them
           {"<ENTER>1<ENTER>", {"4000      ", "4500      ", "5000      "}},   // before every budget: to the end
           {"5000<ENTER>4000<ENTER>4000<ENTER>4000<ENTER>", {"4000      "}},  // backwards: asked again
           {"12345678901<ENTER>4000<ENTER>4000<ENTER>", {"4000      "}},      // too long: asked again
       }) {
    SCOPED_TRACE(c.keys);
    ClearPrinted();
    Run(PrintBudgetMaintenanceReport, c.keys + "P<ENTER>");
    std::vector<std::string> accounts;
    // An account heading is the number padded to ten characters, and no other printed line has
    // that length: amount rows, headings and rules are 131 wide, the separator is empty and the
    // form feed is one character.
    for (const std::string& line : PrintedBody())
      if (line.size() == 10) accounts.push_back(line);
    EXPECT_EQ(accounts, c.accounts);
  }
}

TEST_F(BudgetReportTest, OnlyMarkersPrintHeadingsAndZeroTotals) {
  // The file has records, so the report runs instead of stopping with the message for a missing or
  // empty file. Counting the two markers would give totals of $10.00.
  env_.SetContents(kBudgets, FileOf({Marker(), Marker()}));
  Run(PrintBudgetMaintenanceReport, "<ENTER><ENTER>P<ENTER>");
  const std::vector<std::string> zeros(6, "$.00 ");
  EXPECT_EQ(PrintedBody(),
            With(kHeadings, {kRule, Amounts(At("", 15, "*** TOTALS :"), zeros), Amounts("", zeros), "\f"}));
}

TEST_F(BudgetReportTest, NoBudgetFileNoReport) {
  // The first pass has no budget file and the second an empty one; both must give the same
  // message. The single ENTER answers that message, so the key check in Run also proves that no
  // range was asked for.
  for (bool empty : {false, true}) {
    if (empty) env_.SetContents(kBudgets, {});
    Run(PrintBudgetMaintenanceReport, "<ENTER>");
    EXPECT_TRUE(Shows("No budgets have been set up for this company."));
    EXPECT_TRUE(Shows("Press ENTER to continue :"));
    EXPECT_TRUE(PrintedBody().empty());
    EXPECT_EQ(env_.Exists(kBudgets), empty) << "no budget file is created";
  }
}

TEST_F(BudgetReportTest, SetUpReportIsAWorksheetOfTheRange) {
  std::string places;
  // The places are runs of 15 dashes at columns 36, 52 and so on to 116, one short of the 16-wide
  // column, so a blank separates them and the last ends at 131.
  for (int k = 1; k <= 6; ++k) places = At(places, 20 + 16 * k, std::string(15, '-'));
  // An account takes four lines: its number, its name over the first six places, the other six
  // places and a rule.
  const auto account = [&](const std::string& number, const std::string& name) {
    return std::vector<std::string>{PadText(number, 10), At(PadText(" " + name, 31), 36, places.substr(36)), places,
                                    kRule};
  };
  // The lower bound "4" leaves out 1000, and the empty upper bound runs the worksheet to the end
  // of the ledger.
  Run(PrintBudgetSetUpReport, "4<ENTER><ENTER>P<ENTER>");
  std::vector<std::string> expected = kHeadings;
  for (const auto& [number, name] : std::vector<std::pair<std::string, std::string>>{
           {"4000", "Sales"}, {"4010", "Sales - Parts"}, {"4500", "Service Revenue"}, {"5000", "Cost of Sales"}})
    expected = With(expected, account(number, name));
  expected.push_back("\f");
  EXPECT_EQ(PrintedBody(), expected);

  // An upper bound of one digit stops before that digit's accounts; one
  // below the lower bound is asked again.
  ClearPrinted();
  // The reply 0 sorts below the lower bound 1, so just the upper bound is asked for again, and 4
  // is then accepted.
  Run(PrintBudgetSetUpReport, "1<ENTER>0<ENTER>4<ENTER>P<ENTER>");
  EXPECT_EQ(PrintedBody(), With(With(kHeadings, account("1000", "Cash")), {"\f"}));
  ClearPrinted();
  Run(PrintBudgetSetUpReport, "4010<ENTER>4500<ENTER>P<ENTER>");
  EXPECT_EQ(PrintedBody(), With(With(kHeadings, account("4010", "Sales - Parts")), {"\f"}))
      << "4500 padded sorts above the bound 4500";
}

// The maintenance report as a value: the budgets of a range of records,
// named from the ledger, and the months' totals over what is listed.
TEST_F(BudgetReportTest, TheMaintenanceReportsBudgetsAndTotals) {
  // 4600 has left the ledger; A100 sorts above "99999"; a marker at the end.
  env_.SetContents(kBudgets, FileOf({Budget("4000", 100, 10), Budget("4600", -0.5, 0), Budget("5000", 1, 1),
                                     Budget("A100", 7, 0), Marker()}));
  // No keys are scripted, as the compute functions ask nothing; the frame only supplies the client
  // and its open files.
  Frame& f = ClientFrame("");
  OpenLedgerForBudgets(f);
  ASSERT_EQ(OpenBudgetFile(f, false, LockMode::kShared), BudgetFileState::kOpen);
  BudgetFile budgets(f.files, kBudgetFile);
  LedgerFile ledger(f.files, kLedgerFile);
  // `first` and `last` are record numbers in the budget file, counted from 1 and both included,
  // not account numbers.
  struct Case {
    int first, last;
    std::vector<std::pair<std::string, std::string>> listed;  // account, name
    double firstMonth, lastMonth;                             // the totals of months 1 and 12
  };
  // For records 1 to 5, month 1 adds up to 100 - 0.5 + 1 = 100.5 and month 12 to 210 - 0.5 + 12 =
  // 221.5.
  for (const Case& c : std::vector<Case>{
           {1, 5, {{"4000", "Sales"}, {"4600", ">>> Not Set Up <<<"}, {"5000", "Cost of Sales"}}, 100.5, 221.5},
           {2, 3, {{"4600", ">>> Not Set Up <<<"}, {"5000", "Cost of Sales"}}, 0.5, 11.5},
           {1, 1, {{"4000", "Sales"}}, 100, 210},
           {4, 5, {}, 0, 0},  // a letter and a marker only: nothing listed, zero totals
       }) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    const BudgetMaintenanceReport report = ComputeBudgetMaintenanceReport(budgets, ledger, c.first, c.last);
    std::vector<std::pair<std::string, std::string>> listed;
    for (const BudgetReportEntry& entry : report.budgets)
      listed.emplace_back(Trimmed(entry.account), Trimmed(entry.name));
    EXPECT_EQ(listed, c.listed);
    EXPECT_DOUBLE_EQ(report.totals[0], c.firstMonth);
    EXPECT_DOUBLE_EQ(report.totals[11], c.lastMonth);
  }
  const BudgetMaintenanceReport all = ComputeBudgetMaintenanceReport(budgets, ledger, 1, 1);
  // Stops the test before the loop below indexes an entry that may not be there.
  ASSERT_EQ(all.budgets.size(), 1u);
  for (int m = 1; m <= kBudgetMonths; ++m)
    EXPECT_DOUBLE_EQ(all.budgets[0].amounts[static_cast<size_t>(m - 1)], 90 + 10 * m);
}

// The set-up worksheet as a value: the ledger's accounts between the bounds,
// compared padded to ten characters.
TEST_F(BudgetReportTest, TheSetUpReportsAccountsBetweenTheBounds) {
  Frame& f = ClientFrame("");
  OpenLedgerForBudgets(f);
  LedgerFile ledger(f.files, kLedgerFile);
  const int lastRecord = f.files.RecordCount(kLedgerFile);
  // The same bound of z's that the menu option puts in for an empty reply, so these cases cover
  // the open range as well.
  const std::string top(kBudgetAccountLength, 'z');
  struct Case {
    std::string lower, upper;
    std::vector<std::string> numbers;
  };
  for (const Case& c : std::vector<Case>{
           {"", top, {"1000", "4000", "4010", "4500", "5000"}},
           {"4", top, {"4000", "4010", "4500", "5000"}},
           {"1", "4", {"1000"}},        // "4000      " sorts above "4"
           {"4010", "4500", {"4010"}},  // and "4500      " above "4500"
           {"4500", "4500", {}},        // so the bound itself is never listed
           {"4001", "4999", {"4010", "4500"}},
           {"6", top, {}},
       }) {
    SCOPED_TRACE(c.lower + ".." + c.upper);
    std::vector<std::string> numbers;
    for (const SetUpAccount& a : ComputeBudgetSetUpReport(ledger, lastRecord, c.lower, c.upper))
      numbers.push_back(Trimmed(a.number));
    EXPECT_EQ(numbers, c.numbers);
  }
  // "4010" padded with blanks still sorts below "4011", because the fourth character decides
  // before the padding is reached.
  const std::vector<SetUpAccount> sales = ComputeBudgetSetUpReport(ledger, lastRecord, "4010", "4011");
  ASSERT_EQ(sales.size(), 1u);
  // Compared without trimming, since the number has to keep its padding to ten characters.
  EXPECT_EQ(sales[0].number, "4010      ");
  EXPECT_EQ(Trimmed(sales[0].name), "Sales - Parts");
}

TEST_F(BudgetReportTest, ADamagedFileIsNotReported) {
  // The accounts stand in descending order, which is the damage here. The report must stop at the
  // message, print nothing and leave the bytes of the file as they were.
  std::vector<uint8_t> bytes = FileOf({Budget("5000", 1, 0), Budget("4000", 1, 0)});
  env_.SetContents(kBudgets, bytes);
  Run(PrintBudgetMaintenanceReport, "<ENTER>");
  EXPECT_TRUE(Shows("The budget file CAB.GL9 is damaged:"));
  EXPECT_TRUE(PrintedBody().empty());
  EXPECT_EQ(env_.Contents(kBudgets), bytes);
}

}  // namespace
}  // namespace qm
