// Budget maintenance in process: a Frame over an in-memory installation,
// the keys of one visit to the option, and the budget file's records and
// the screens checked afterwards.
#include "budgets/budget_maintenance.h"

#include <gtest/gtest.h>

#include "formats/budget_file.h"
#include "formats/ledger_test_util.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/screen/keys.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";
constexpr const char* kBudgets = "/h/C/D/CAB.GL9";

// The chart: cash on the balance sheet, four income-statement accounts.
const std::vector<TestAccount> kChart = {
    {"1000", "Cash", 5000, " 1"},         {"4000", "Sales", -3000, "50"}, {"4500", "Service Revenue", -1500, "50"},
    {"5000", "Cost of Sales", 900, "60"}, {"6000", "Rent", 300, "70"},
};

BudgetRecord Budget(const std::string& account, const std::string& name = "Old name", double each = 0) {
  BudgetRecord b = BudgetRecord::New(account, name, "99");
  for (int m = 1; m <= kBudgetMonths; ++m) b.SetMonthBudget(m, each == 0 ? 0 : each * m);
  return b;
}

std::vector<uint8_t> FileOf(const std::vector<BudgetRecord>& budgets) {
  std::vector<uint8_t> out;
  for (const BudgetRecord& b : budgets) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  return out;
}

class BudgetMaintenanceTest : public InProcessFrameTest {
 protected:
  BudgetMaintenanceTest() { WriteLedger(12); }

  void WriteLedger(int fiscalYearEnd) {
    LedgerHeader header = MakeHeader("Acme Supply");
    header.SetFiscalYearEndMonth(fiscalYearEnd);
    env_.SetContents(kLedger, LedgerBytes(header, kChart, 2));
  }

  // Runs the option with `keys`, which must end by leaving it with ESC
  // (or, with `leaves` false, by its own return).
  void Run(const std::string& keys, const std::string& date = "03/15/87", bool leaves = true) {
    Frame& f = StartFrame(keys);
    f.Designation = "AB";
    f.CompanyName = "Acme Supply";
    f.CurrentPeriod = "0387";
    f.SystemDate = date;
    f.FirstIncomeStatementLine = 50;
    f.ClientState = 2;
    for (std::string& path : f.DataPath) path = "C:\\D\\";
    if (leaves) {
      EXPECT_THROW(MaintainBudgets(f), AbandonWork);
    } else {
      MaintainBudgets(f);
    }
    EXPECT_EQ(terminal_->State().keyPosition, ParseKeyScript(keys).size()) << "keys left over";
  }

  std::vector<BudgetRecord> File() const {
    std::vector<BudgetRecord> out;
    const std::vector<uint8_t> bytes = env_.Contents(kBudgets);
    for (size_t at = 0; at + kBudgetRecordLength <= bytes.size(); at += kBudgetRecordLength)
      out.push_back(BudgetRecord::From(bytes.data() + at));
    return out;
  }
  std::vector<std::string> Accounts() const {
    std::vector<std::string> accounts;
    for (const BudgetRecord& b : File()) accounts.push_back(b.IsDeletionMarker() ? "marker" : b.BudgetAccount());
    return accounts;
  }
  std::string Screens() const { return Installation::Slurp(dir_ / "screens"); }
  bool Shows(const std::string& text) const { return Screens().find(text) != std::string::npos; }
  std::string Row(int row) const { return lib_->screen().RowText(row); }
};

std::vector<double> Months(const BudgetRecord& b) {
  std::vector<double> months;
  for (int m = 1; m <= kBudgetMonths; ++m) months.push_back(b.MonthBudget(m));
  return months;
}

TEST_F(BudgetMaintenanceTest, SettingUpSortsInAndTakesCents) {
  Run("1<ENTER>"
      // 4000: 250 is 2.50 and 2.50 is 0.025; F2 ends the months
      "4000<ENTER>250<ENTER>2.50<ENTER><F2><ENTER>"
      // 5000, then 4500, every month left 0
      "5000<ENTER><F2><ENTER>"
      "4500<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER>"
      // set up already; longer than an account number; not in the ledger
      "4000<ENTER>12345678901<ENTER>4100<ENTER><ESC>"
      "<ENTER><ESC>");
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"4000      ", "4500      ", "5000      "}));
  const BudgetRecord sales = File()[0];
  std::vector<double> expected(12, 0);
  expected[0] = 2.5;
  expected[1] = 0.025;
  EXPECT_EQ(Months(sales), expected);
  EXPECT_EQ(sales.BudgetName(), PadText("Sales", 30));
  EXPECT_EQ(sales.BudgetFsLine(), "50");
  // Created as zero bytes: the reserved word and the unused tail.
  EXPECT_EQ(sales.bytes[0], 0);
  EXPECT_EQ(sales.bytes[1], 0);
  for (int k = 140; k < kBudgetRecordLength; ++k) EXPECT_EQ(sales.bytes[static_cast<size_t>(k)], 0);
  EXPECT_EQ(Months(File()[1]), std::vector<double>(12, 0));

  EXPECT_TRUE(Shows(">>> This budget is already set up. <<<"));
  EXPECT_TRUE(Shows(">>> Invalid entry - please try again <<<"));
  EXPECT_TRUE(Shows("General Ledger Account Lookup"));
  EXPECT_TRUE(Shows("Press F2 to skip to validation :"));
  EXPECT_TRUE(Shows("                  Set Up Budgets (if not previously set up)"));
}

TEST_F(BudgetMaintenanceTest, TheFormShowsTheFiscalMonths) {
  struct Case {
    int yearEnd;
    const char* first;
    const char* seventh;
    const char* last;
  };
  for (const Case& c : std::vector<Case>{{6, "July     ", "January  ", "June     "},
                                         {0, "January  ", "July     ", "December "},
                                         {13, "January  ", "July     ", "December "},
                                         {12, "January  ", "July     ", "December "}}) {
    SCOPED_TRACE(c.yearEnd);
    WriteLedger(c.yearEnd);
    env_.SetContents(kBudgets, FileOf({Budget("4000", "Sales", 1)}));
    Run("2<ENTER>4000<ENTER><ENTER><ENTER><ESC>");
    // The screen of the change prompt, still showing the budget.
    const std::vector<std::string> screens = [&] {
      std::vector<std::string> all;
      std::string current;
      for (const std::string& line : SplitLines(Screens())) {
        if (line.rfind("--- screen", 0) == 0) {
          all.push_back(current);
          current.clear();
        } else {
          current += line + "\n";
        }
      }
      all.push_back(current);
      return all;
    }();
    std::string form;
    for (const std::string& s : screens)
      if (s.find("*** Press ENTER to validate") != std::string::npos) form = s;
    const std::vector<std::string> rows = SplitLines(form);
    ASSERT_GE(rows.size(), 20u);
    EXPECT_EQ(rows[2], "Account number: 4000");
    EXPECT_EQ(rows[4], "  ) Description : Sales");
    EXPECT_EQ(rows[6],
              std::string(" 1) ") + c.first + " :           $1.00          7) " + c.seventh + " :           $7.00");
    EXPECT_EQ(rows[16].substr(40), std::string("12) ") + c.last + " :          $12.00");
    EXPECT_EQ(rows[18], "13) Zero all fields (F1)");
    EXPECT_EQ(rows[19], "14) Replicate last entry into subsequent months (F2)");
  }
}

TEST_F(BudgetMaintenanceTest, ChangingReplicatesAndRefreshesTheName) {
  env_.SetContents(kBudgets, FileOf({Budget("4000", "Old name", 1), Budget("4500", "Old name", 1),
                                     Budget("5000", "Old name", 1), Budget("6000", "Old name", 1)}));
  Run("<ENTER>"  // the default: change
                 // 4000: replicate before any change does nothing; month 4 is 1500.00
                 // and goes into months 5-12
      "4000<ENTER><F2>4<ENTER>150000<ENTER>14<ENTER><ENTER>"
      // F2 is the next account (4500): zero all, then month 12 typed and
      // replicated (nothing after it)
      "<F2><F1>12<ENTER>5<ENTER><F2><ENTER>"
      // F1 re-edits the last account; a refused number, one too large and an
      // exponent are asked again; ENTER keeps the old value
      "<F1>1<ENTER>12x<ENTER>100000000000000<ENTER>1E5<ENTER><ENTER><ENTER>"
      // an account without a budget, then 15 at the prompt is refused
      "4100<ENTER>5000<ENTER>15<ENTER><ENTER>"
      "<ENTER><ESC>");
  const std::vector<BudgetRecord> file = File();
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(Months(file[0]), (std::vector<double>{1, 2, 3, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500}));
  std::vector<double> last(12, 0);
  last[11] = 0.05;
  EXPECT_EQ(Months(file[1]), last);
  EXPECT_EQ(Months(file[2]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // Shown for changing, the name and F/S line come from the ledger again.
  EXPECT_EQ(file[0].BudgetName(), PadText("Sales", 30));
  EXPECT_EQ(file[0].BudgetFsLine(), "50");
  EXPECT_EQ(file[2].BudgetName(), PadText("Cost of Sales", 30));
  EXPECT_EQ(file[3].BudgetName(), PadText("Old name", 30)) << "not changed";

  EXPECT_TRUE(Shows("14) Replicate last entry  4 into subsequent months (F2)"));
  EXPECT_TRUE(Shows(">>> Entry must be numeric - please try again <<<"));
  EXPECT_TRUE(Shows(">>> Entry out of range - please try again <<<"));
  EXPECT_TRUE(Shows("                    >>> No matches found for 4100       <<<"));
  EXPECT_TRUE(Shows("The last account edited was 4500"));
  EXPECT_TRUE(Shows("The next account available for edit is 5000"));
  EXPECT_TRUE(Shows("Suggest near match on last input: 4000"));
}

TEST_F(BudgetMaintenanceTest, DeletingMovesTheRestUp) {
  const std::vector<BudgetRecord> three = {Budget("4000", "A", 1), Budget("4100", "Gone", 2), Budget("5000", "C", 3)};
  env_.SetContents(kBudgets, FileOf(three));
  Run("3<ENTER>"
      "4000<ENTER>Y<ENTER>"
      // 4100 has left the ledger: F1 asks again; then it is deleted anyway
      "4100<ENTER><ESC><F1>4100<ENTER><ESC><ENTER>Y<ENTER>"
      // N deletes nothing; an account without a budget is asked again
      "5000<ENTER>N<ENTER>4000<ENTER>"
      "<ENTER><ESC>");
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"5000      ", "marker", "marker"}));
  EXPECT_EQ(File()[0].bytes, three[2].bytes);
  EXPECT_TRUE(Shows("Press ENTER to continue or F1 to try again :"));
  EXPECT_TRUE(Shows("  ) Description : >>> Not Set Up <<<"));
  EXPECT_TRUE(Shows("*** Do you want to DELETE this budget ?"));
  EXPECT_TRUE(Shows(">>> No matches found for 4000       <<<"));
}

TEST_F(BudgetMaintenanceTest, SettingUpEveryIncomeStatementAccount) {
  // 4500 has a budget already; 1000 is a balance-sheet account.
  env_.SetContents(kBudgets, FileOf({Budget("4500", "Kept", 7)}));
  // In March with the year ending in December, three months have passed.
  Run("4<ENTER>Y<ENTER><ESC>");
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"4000      ", "4500      ", "5000      ", "6000      "}));
  const std::vector<BudgetRecord> once = File();
  EXPECT_EQ(Months(once[0]), std::vector<double>(12, -1000));
  EXPECT_EQ(Months(once[2]), std::vector<double>(12, 300));
  EXPECT_EQ(Months(once[3]), std::vector<double>(12, 100));
  EXPECT_EQ(once[1].BudgetName(), PadText("Kept", 30));
  EXPECT_EQ(once[3].BudgetFsLine(), "70");
  EXPECT_TRUE(Shows("Do use want to use the Y-T-D average as an initial value ?"));

  // A second time adds nothing.
  Run("4<ENTER><ENTER><ESC>");
  EXPECT_EQ(env_.Contents(kBudgets), FileOf(once));

  // Without the average every month is 0; in July with the year ending in
  // June one month has passed.
  env_.SetContents(kBudgets, {});
  Run("4<ENTER>n<ENTER><ESC>");
  EXPECT_EQ(Months(File()[0]), std::vector<double>(12, 0));
  WriteLedger(6);
  env_.SetContents(kBudgets, {});
  Run("4<ENTER><ENTER><ESC>", "07/10/87");
  EXPECT_EQ(Months(File()[0]), std::vector<double>(12, -3000));
}

TEST(ElapsedFiscalMonthsTest, FromTheSystemDate) {
  EXPECT_EQ(ElapsedFiscalMonths("03/15/87", 12), 3);
  EXPECT_EQ(ElapsedFiscalMonths("07/01/87", 6), 1);
  EXPECT_EQ(ElapsedFiscalMonths("06/30/87", 6), 12);
  EXPECT_EQ(ElapsedFiscalMonths("01/02/88", 6), 7);
  EXPECT_EQ(ElapsedFiscalMonths("12/31/87", 12), 12);
  EXPECT_EQ(ElapsedFiscalMonths("03/15/87", 0), 3) << "a year-end outside 1-12 is December";
}

TEST(AmountReplyTest, NumbersAsTheFieldsTakeThem) {
  for (const char* good : {"250", "2.50", "-250", "250-", ".5", "+3", " 12 "}) EXPECT_TRUE(IsAmountReply(good)) << good;
  for (const char* bad : {"", "-", ".", "12x", "1E5", "1D2", "5%", "1,000", "1.2.3", "--5", "-5-", "$5"})
    EXPECT_FALSE(IsAmountReply(bad)) << bad;
  // The largest amount the field shows in its picture.
  EXPECT_EQ(FormatPicture("$$##,###,###.##-", kLargestBudgetAmount), "$999,999,999.99 ");
  EXPECT_EQ(FormatPicture("$$##,###,###.##-", -kLargestBudgetAmount), "$999,999,999.99-");
}

// A number below 1 at the sub-menu goes back to the program's menu (the
// option returns with no key left over): "0" was an invalid entry and "-1"
// read as 1 and asked for an account to set up.
TEST_F(BudgetMaintenanceTest, ANumberBelowOneAtTheChoiceLeavesIt) {
  for (const char* typed : {"0", "-1", "-"}) {
    SCOPED_TRACE(typed);
    Run(std::string(typed) + "<ENTER>", "03/15/87", false);
    EXPECT_FALSE(Shows("Invalid entry"));
    EXPECT_TRUE(env_.Contents(kBudgets).empty());
  }
}

TEST_F(BudgetMaintenanceTest, ADamagedFileIsNeverUsed) {
  std::vector<uint8_t> cut = FileOf({Budget("4000"), Budget("5000")});
  cut.resize(cut.size() - 10);
  const std::vector<uint8_t> disordered = FileOf({Budget("5000"), Budget("4000")});
  for (const std::vector<uint8_t>& bytes : {cut, disordered}) {
    env_.SetContents(kBudgets, bytes);
    Run("<ENTER>", "03/15/87", false);
    EXPECT_EQ(env_.Contents(kBudgets), bytes);
    EXPECT_TRUE(Shows("The budget file CAB.GL9 is damaged:"));
  }
  EXPECT_TRUE(Shows("is not a whole number of 156-byte records"));
  EXPECT_TRUE(Shows("its records are out of order (record 2 does not sort after record 1)"));
}

}  // namespace
}  // namespace qm
