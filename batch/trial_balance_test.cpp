// The trial balance in process: a small chart, the keys of one choice, and
// the exact lines printed or shown.
#include "batch/trial_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "formats/ledger_test_util.h"
#include "frame/file_slots.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {
namespace {

// Runs the trial balance against a ledger held in memory and compares whole lines of output.
// WriteChart turns a list of accounts into the ledger file, Client starts a frame with the client
// already set up, and Run types the keys and expects the option to end by ESC. Results come back
// by two routes: Printed reads the print file that QM_PRINT names, and ScreenShowing searches the
// log of screens. One test skips both and checks the computed report itself, so a wrong figure can
// be told from a wrong layout.
constexpr const char* kPrintFile = "/h/PRN.TXT";
constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";

// One row of a test chart. Status comes last and defaults to 1, so a row names it just when the
// account is to be an unused slot.
struct ChartAccount {
  std::string number;
  std::string name;
  // The statement line as two characters, right-aligned. Client sets the first income-statement
  // line to 50, so " 1", "10" and "30" count as balance sheet, "50" and "60" as income.
  std::string fsLine;
  double balance;
  double period;
  // The walk through the ledger passes over a status of 0 or less, whatever amounts the record
  // holds.
  int status = 1;
};

// A balanced chart (balances and period activity both sum to 0) whose
// income-statement lines start at 50.  Record 4, in the middle, is an empty
// slot that still holds amounts.
const std::vector<ChartAccount> kChart = {
    {"1000", "Cash", " 1", 1500.30, 200.10},     {"2000", "Accounts Payable", "10", -700.10, -50.00},
    {"2500", "Dormant", " 1", 999.99, 99.99, 0}, {"3000", "Capital", "30", -500.20, 0},
    {"4000", "Sales", "50", -900.00, -300.30},   {"5000", "Rent", "60", 600.00, 150.20},
};

class TrialBalanceTest : public InProcessFrameTest {
 protected:
  TrialBalanceTest() {
    env_.MakeDirectories("/h/C/D");
    session_.SetItem(20, 0, "0", 0);
    ::setenv("QM_PRINT", kPrintFile, 1);
    WriteChart(kChart);
  }
  // The environment belongs to the whole process, so the setting would otherwise reach tests that
  // run later in it.
  ~TrialBalanceTest() override { ::unsetenv("QM_PRINT"); }

  // The ledger of `chart`, an empty slot at its end.
  void WriteChart(const std::vector<ChartAccount>& chart) {
    // The header alone is made here. The accounts are appended one by one because their period
    // activity and status have to be set after MakeAccount.
    std::vector<uint8_t> bytes = LedgerBytes(MakeHeader("Acme Supply"), {}, 0);
    for (const ChartAccount& c : chart) {
      AccountRecord a = MakeAccount({c.number, c.name, c.balance, c.fsLine});
      a.SetPeriodActivity(c.period);
      a.SetStatus(c.status);
      bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
    }
    // With kChart the accounts fill records 2 to 7 and this slot is record 8, so the walk must
    // skip a slot at the end as well as the one in the middle. An empty chart still has this one
    // record to skip.
    const AccountRecord empty = AccountRecord::EmptySlot();
    bytes.insert(bytes.end(), empty.bytes.begin(), empty.bytes.end());
    env_.SetContents(kLedger, bytes);
  }

  // Client AB chosen, its ledger for 03/87 on C:\D\ (`keys` typed).
  Frame& Client(const std::string& keys) {
    Frame& f = StartFrame(keys);
    f.Designation = "AB";
    f.CurrentPeriod = "0387";
    f.CompanyName = "Acme Supply";
    // The ledger's name comes with a slot that picks its path; giving the same directory to each
    // slot finds the file whichever is picked.
    for (std::string& path : f.DataPath) path = "C:\\D\\";
    f.FirstIncomeStatementLine = 50;
    f.ClientState = 2;
    return f;
  }

  // Runs the option with `keys`, which must end at the choice list with ESC.
  void Run(const std::string& keys) {
    Frame& f = Client(keys);
    // TrialBalance loops back to its choice list after each report and has no normal return, so
    // the exception raised by ESC is the expected way out.
    EXPECT_THROW(TrialBalance(f), AbandonWork);
    // Each key of the script must have been used. A smaller position means the option was left
    // early, before the keys meant for it were read.
    EXPECT_EQ(terminal_->State().keyPosition, ParseKeyScript(keys).size());
  }

  std::vector<std::string> Printed() const {
    const std::vector<uint8_t> bytes = env_.Contents(kPrintFile);
    return SplitLines(std::string(bytes.begin(), bytes.end()));
  }

  // The rows of the screen written at the key wait that showed `text`.
  std::vector<std::string> ScreenShowing(const std::string& text) const {
    std::vector<std::string> rows;
    // Set once the text is seen, but the rows after it are still gathered: the screen is complete
    // when the next marker line comes.
    bool wanted = false;
    for (const std::string& line : SplitLines(Installation::Slurp(dir_ / "screens"))) {
      if (line.rfind("--- screen", 0) == 0) {
        // The first screen with the text wins; without a match the rows are dropped and gathering
        // starts again for the next screen.
        if (wanted) return rows;
        rows.clear();
        continue;
      }
      rows.push_back(line);
      if (line.find(text) != std::string::npos) wanted = true;
    }
    // The last screen has no marker after it, so a match there is returned here. No match gives an
    // empty list, which the callers' size checks turn into a failure.
    return wanted ? rows : std::vector<std::string>{};
  }
};

// Written out again because the program's own headings are private to its source file; a change to
// their text or columns there must fail here.
const std::string kHeading = " Account #           Account Name                     Debit          Credit  ";
const std::string kRule = "----------     ------------------------------     ------------   ------------";

std::string Trimmed(std::string text) {
  // For a text of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The value before it is printed: the accounts in use in ledger order, and
// totals in whole cents, on either basis and for charts in and out of
// balance.
TEST_F(TrialBalanceTest, TheValueHoldsTheAccountsInUseAndTheTotals) {
  std::vector<ChartAccount> outOfBalance = kChart;
  // Balances now sum to 0.01, while the period activity still sums to zero.
  outOfBalance[0].balance += 0.01;  // cash a cent too high
  // Sales activity goes from -300.30 to -325.30, so the period's grand total is -25.00 and its
  // profit -325.30 + 150.20 = -175.10.
  outOfBalance[4].period -= 25;     // a sale posted to one side only
  struct Case {
    std::string name;
    std::vector<ChartAccount> chart;
    TrialBalanceBasis basis;
    std::vector<double> amounts;  // of the accounts listed: 1000 2000 3000 4000 5000
    TrialBalanceTotals totals;
  };
  // Totals stand in the order grand, balance sheet, year's income, period's profit. For the
  // balanced chart 1500.30 - 700.10 - 500.20 gives 300.00 and -900.00 + 600.00 gives -300.00. The
  // last two are the same on either basis. Counting the unused 2500 would put the balance sheet
  // 999.99 too high.
  const std::vector<Case> cases = {
      {"balanced, year to date",
       kChart,
       TrialBalanceBasis::kBalance,
       {1500.30, -700.10, -500.20, -900.00, 600.00},
       {0, 300.00, -300.00, -150.10}},
      {"balanced, the period",
       kChart,
       TrialBalanceBasis::kPeriodActivity,
       {200.10, -50.00, 0, -300.30, 150.20},
       {0, 150.10, -300.00, -150.10}},
      {"out of balance, year to date",
       outOfBalance,
       TrialBalanceBasis::kBalance,
       {1500.31, -700.10, -500.20, -900.00, 600.00},
       {0.01, 300.01, -300.00, -175.10}},
      {"out of balance, the period",
       outOfBalance,
       TrialBalanceBasis::kPeriodActivity,
       {200.10, -50.00, 0, -325.30, 150.20},
       {-25.00, 150.10, -300.00, -175.10}},
      {"no accounts", {}, TrialBalanceBasis::kBalance, {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteChart(c.chart);
    Frame& f = Client("");
    // ComputeTrialBalance reads whatever is open as kLedgerFile and opens nothing itself; in the
    // menu option TrialBalance does this first.
    f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, "C:\\D\\", "CAB0387.GL1", LockMode::kShared);
    const TrialBalanceReport report = ComputeTrialBalance(f, c.basis);
    // Must stop the test on a mismatch, since the loop below indexes the expected amounts by the
    // report's lines.
    ASSERT_EQ(report.lines.size(), c.amounts.size());
    const std::vector<std::string> numbers = {"1000", "2000", "3000", "4000", "5000"};
    for (size_t k = 0; k < report.lines.size(); ++k) {
      EXPECT_EQ(Trimmed(report.lines[k].number), numbers[k]);
      // Single amounts are compared with a tolerance, as they are not rounded after reading; the
      // totals below are rounded to whole cents and can be compared more tightly.
      EXPECT_NEAR(report.lines[k].amount, c.amounts[k], 1e-9) << numbers[k];
    }
    if (!report.lines.empty()) {
      EXPECT_EQ(Trimmed(report.lines[1].name), "Accounts Payable");
    }
    EXPECT_DOUBLE_EQ(report.totals.grand, c.totals.grand);
    EXPECT_DOUBLE_EQ(report.totals.balanceSheet, c.totals.balanceSheet);
    EXPECT_DOUBLE_EQ(report.totals.yearIncome, c.totals.yearIncome);
    EXPECT_DOUBLE_EQ(report.totals.periodProfit, c.totals.periodProfit);
    // A balanced chart's grand total is a true zero, never a credit of 0.
    EXPECT_EQ(report.Balances(), c.totals.grand == 0);
    // Comparing with 0 accepts a negative zero too, so the sign bit is tested separately.
    EXPECT_FALSE(report.Balances() && std::signbit(report.totals.grand));
    f.files.CloseDataFile(0);
  }
}

TEST_F(TrialBalanceTest, PrintedTotalsOfABalancedChart) {
  struct Case {
    std::string choice;
    std::string title;
    std::vector<std::string> body;  // the lines below the page header
  };
  // Even choices print balances and odd ones the period's activity; 3 and 4 are the plain reports
  // to the printer. The three blank lines come before the totals, and the form feed from the page
  // eject ends the body.
  const std::vector<Case> cases = {
      {"4",
       "Y-T-D Trial Balance",
       {
           kHeading,
           kRule,
           "1000           Cash                                  $1,500.30 ",
           "2000           Accounts Payable                                       $700.10-",
           "3000           Capital                                                $500.20-",
           "4000           Sales                                                  $900.00-",
           "5000           Rent                                    $600.00 ",
           " ",
           " ",
           " ",
           "               Grand Total                                $.00 ",
           "               Balance Sheet Total                     $300.00 ",
           "               Y-T-D Income                                           $300.00-",
           "               Current Period Profit                                  $150.10-",
           "\f",
       }},
      // The month's activity: a zero amount stands in the debit column, and
      // the grand total (a binary sum a hair below zero) is a zero debit.
      {"3",
       "Period Trial Balance",
       {
           kHeading,
           kRule,
           "1000           Cash                                    $200.10 ",
           "2000           Accounts Payable                                        $50.00-",
           "3000           Capital                                    $.00 ",
           "4000           Sales                                                  $300.30-",
           "5000           Rent                                    $150.20 ",
           " ",
           " ",
           " ",
           "               Grand Total                                $.00 ",
           "               Balance Sheet Total                     $150.10 ",
           "               Y-T-D Income                                           $300.00-",
           "               Current Period Profit                                  $150.10-",
           "\f",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Emptied for each case, so that the lines read back belong to this printout alone.
    env_.SetContents(kPrintFile, {});
    // ESC answers the choice list that comes up again after the report.
    Run(c.choice + "<ENTER><ESC>");
    const std::vector<std::string> lines = Printed();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[1].find(c.title), std::string::npos) << lines[1];
    // The first three lines are the page header, with the title on the second. Comparing through
    // to the end also catches extra lines after the totals.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.body);
  }
}

TEST_F(TrialBalanceTest, WorkingVariantsPrintTheAdjustmentColumnsBesideTheHeadings) {
  struct Case {
    std::string choice;
    std::string title;
    size_t titleColumn;  // centred in the page width
    std::string heading1, heading2;
    std::string firstAccount;
  };
  const std::string working1 = "    Dr.Adjust.   Cr.Adjust.     Ending Balance/Notes ";
  const std::string working2 = "   ------------ ------------   ----------------------";
  // The page width is 78 for the plain report, counting the carriage return before the 77
  // characters of the rule, and 131 with the 53 of the working columns. A 28-character title
  // therefore starts at (131 - 28) / 2 = 51, and a 19-character one at (78 - 19) / 2 = 29, rounded
  // down.
  const std::vector<Case> cases = {
      {"5", "Period Working Trial Balance", (131 - 28) / 2, kHeading + working1, kRule + working2,
       "1000           Cash                                    $200.10 "},
      {"6", "Y-T-D Working Trial Balance", (131 - 27) / 2, kHeading + working1, kRule + working2,
       "1000           Cash                                  $1,500.30 "},
      {"4", "Y-T-D Trial Balance", (78 - 19) / 2, kHeading, kRule,
       "1000           Cash                                  $1,500.30 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    env_.SetContents(kPrintFile, {});
    Run(c.choice + "<ENTER><ESC>");
    const std::vector<std::string> lines = Printed();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1].find(c.title), c.titleColumn) << lines[1];
    EXPECT_EQ(lines[3], c.heading1);
    EXPECT_EQ(lines[4], c.heading2);
    EXPECT_EQ(lines[5], c.firstAccount);
  }
}

TEST_F(TrialBalanceTest, NothingChosenShowsTheYearToDateOnTheScreen) {
  // The first ENTER chooses nothing and so takes choice 2, the second answers the prompt under the
  // report, and ESC leaves the list when it returns.
  Run("<ENTER><ENTER><ESC>");
  const std::vector<std::string> list = ScreenShowing("Which Trial Balance do you want");
  const std::string all = [&] {
    std::string joined;
    for (const std::string& row : list) joined += row + "\n";
    return joined;
  }();
  for (const char* choice : {"Period (to screen)", "Y-T-D (to screen - default)", "Period (to printer)",
                             "Y-T-D (to printer)", "Period Working Trial Balance", "Y-T-D Working Trial Balance"})
    EXPECT_NE(all.find(choice), std::string::npos) << choice;

  const std::vector<std::string> screen = ScreenShowing("SubMenu");
  ASSERT_GE(screen.size(), 17u);
  // These are the printed figures without the blank that follows a debit on paper, as the logged
  // rows carry no trailing blanks. Rules stand above and below the totals in place of the blank
  // lines and the form feed.
  const std::vector<std::string> expected = {
      "              ***** Y-T-D Trial Balance *****",
      "",
      "              Press <F3> to halt printing",
      " Account #           Account Name                     Debit          Credit",
      kRule,
      "1000           Cash                                  $1,500.30",
      "2000           Accounts Payable                                       $700.10-",
      "3000           Capital                                                $500.20-",
      "4000           Sales                                                  $900.00-",
      "5000           Rent                                    $600.00",
      std::string(78, '-'),
      "               Grand Total                                $.00",
      "               Balance Sheet Total                     $300.00",
      "               Y-T-D Income                                           $300.00-",
      "               Current Period Profit                                  $150.10-",
      std::string(78, '-'),
      "Press ENTER to return to the SubMenu :",
  };
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 17), expected);
  // A report shown on the screen must send nothing to the printer.
  EXPECT_TRUE(env_.Contents(kPrintFile).empty());
}

// The screen's headings begin at its edge: with a left margin the lines
// under them keep the same columns, each name and amount over its underline
// (the title lines alone move with the margin).
TEST_F(TrialBalanceTest, ScreenLinesStandUnderTheirHeadingsWithALeftMargin) {
  const std::string keys = "<ENTER><ENTER><ESC>";
  // Run would start the frame and the option in one go; the margin has to be set between the two.
  Frame& f = Client(keys);
  f.LeftMargin = 3;
  EXPECT_THROW(TrialBalance(f), AbandonWork);
  const std::vector<std::string> screen = ScreenShowing("SubMenu");
  ASSERT_GE(screen.size(), 7u);
  // The title starts at column 3 + 14 = 17.
  EXPECT_EQ(screen[0], "                 ***** Y-T-D Trial Balance *****");
  EXPECT_EQ(std::vector<std::string>(screen.begin() + 4, screen.begin() + 7),
            (std::vector<std::string>{
                kRule,
                "1000           Cash                                  $1,500.30",
                "2000           Accounts Payable                                       $700.10-",
            }));
}

}  // namespace
}  // namespace qm
