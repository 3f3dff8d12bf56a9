/*
 * Checks the statement computation against figures worked out by hand on a chart of eight
 * accounts. Sources() turns the two literal tables into the records ComputeStatement takes, a test
 * alters its copy of them, and At, Col and ExpectColumns read the computed lines back by page and
 * line number. The printed rows and the check rows are compared as text. The tables are constants
 * and each test works on copies, so no test depends on another. Several tests reach into the
 * tables by index, so a row inserted in the middle of kChart or kReport shifts what they edit.
 */
#include "statements/statement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "statements/standard_statements.h"

namespace qm {
namespace {

// One account of the chart. Debits are positive and credits negative, so Sales holds -4000 where
// the statement prints 4,000.00. The balance includes the month's activity, which makes the prior
// month's balance the difference of the two: 5000 - 100 = 4900 for Cash.
struct Acct {
  const char* number;
  const char* name;
  int fs;
  double activity;
  double balance;
};

// A small chart in balance (balances and activities both sum to 0), first
// income-statement line 50.
const Acct kChart[] = {
    {"1000", "Cash", 1, 100, 5000},    {"1100", "Receivables", 3, -50, 2000}, {"2000", "Payables", 20, -30, -1500},
    {"3000", "Capital", 40, 0, -5000}, {"4000", "Sales", 50, -1000, -4000},   {"5000", "Cost of Sales", 60, 600, 2400},
    {"6000", "Rent", 70, 200, 800},    {"6100", "Telephone", 71, 180, 300},
};

// One report line in literal form, which Make turns into a record. The level is the line type, and
// what data, field and sign mean depends on it, so read a row of kReport by its level first.
struct L {
  int page;
  int line;
  int level;
  const char* description;
  // Text ends at a "*", and "^" in a heading gives way to the report date. Range, account and
  // Pointer lines hold F/S line or account numbers here instead.
  const char* data;
  // The field record's number on a line with amounts, the page width on a heading, and the
  // starting column on a Text line: 34 puts the text after 33 blanks.
  int field;
  // '-' prints the amount negated, so that credits read as positive figures. On a heading 'Y' puts
  // the company name on top and 'N' leaves it off; on a kLineTotalLine 'S' rules with dashes and
  // 'G' with equals signs.
  char sign;
  // The number of the percentage base. A Pointer line sets that base from its accounts, the other
  // lines are divided by it, and 0 asks for no percentage.
  int percent;
  // The typed-in amounts of a Constant line, a1 for the first pair of columns and a2 for the
  // second; other line types leave both at 0.
  double a1 = 0;
  double a2 = 0;
};

// Every line type: a balance sheet on page 1, an income statement on page 2
// whose second percentage base is set by a Pointer below the lines using it.
const std::vector<L> kReport = {
    {1, 0, kLineHeading, "BALANCE SHEET*", "As of ^", 80, 'Y', 0},
    {1, 1, kLineFsRange, "Current Assets", "1-19", 1, '+', 0},
    {1, 2, kLineSubtotal, "Total Assets", "", 1, '+', 0},
    {1, 3, kLineAccount, "", "2000", 1, '-', 0},
    {1, 4, kLineAccountRanges, "Capital", "3000-3999*", 1, '-', 0},
    {1, 5, kLineFsRange, "Net Income", "50-99", 1, '-', 0},
    {1, 6, kLineSubtotal, "Total Liabilities and Equity", "", 1, '-', 0},
    {1, 7, kLineTotal, "Difference", "", 1, '+', 0},
    {2, 0, kLineHeading, "INCOME STATEMENT*", "*", 80, 'N', 0},
    {2, 1, kLinePointer, "", "50", 0, '-', 1},
    {2, 2, kLineText, "", "Month         %    Year         %*", 34, ' ', 0},
    {2, 3, kLineFsRange, "", "50", 2, '-', 1},
    {2, 4, kLineFsRange, "Cost", "60", 2, '+', 1},
    {2, 5, kLineTotalLine, "", "", 2, 'S', 0},
    {2, 6, kLineSubtotal, "Gross Profit", "", 2, '-', 1},
    {2, 7, kLineFsRange, "Rent", "70", 2, '+', 2},
    {2, 8, kLineFsRange, "Telephone", "71", 2, '+', 2},
    {2, 9, kLineSubtotal, "Expenses", "", 2, '+', 1},
    {2, 10, kLineTotal, "Net Income", "", 2, '-', 1},
    {2, 11, kLinePointer, "", "70-71", 0, '+', 2},
    {2, 12, kLineConstant, "Other", "", 2, '+', 0, 10, 50},
    {2, 13, kLineGrandTotal, "Grand", "", 2, '-', 0},
    {2, 14, kLineSuperTotal, "Super", "", 2, '+', 0},
    {2, 15, kLineTotalLine, "", "", 2, 'G', 0},
};

ReportLineRecord Make(const L& l) {
  ReportLineRecord r = ReportLineRecord::Blank(l.page, l.line, l.level);
  r.SetText(report_fields::kDescription, l.description);
  r.SetText(report_fields::kData, l.data);
  r.SetByte(report_fields::kFieldNo, l.field);
  r.SetText(report_fields::kSign, std::string(1, l.sign));
  r.SetByte(report_fields::kPercent, l.percent);
  r.SetAmount(report_fields::kAmount1, l.a1);
  r.SetAmount(report_fields::kAmount2, l.a2);
  return r;
}

// Slot 0 of both arrays is filler, so that the indices match the column numbers 1 to 4 used by the
// checks. Tabs count from 1: a picture at tab 40 starts after 39 characters. A column with tab 0
// and an empty picture does not print.
FieldRecord MakeField(int desc, std::array<int, 5> tabs, std::array<const char*, 5> pictures) {
  FieldRecord f = FieldRecord::Blank();
  f.SetDescTab(desc);
  for (int c = 1; c <= 4; ++c) {
    f.SetTab(c, tabs[static_cast<size_t>(c)]);
    f.SetFormat(c, pictures[static_cast<size_t>(c)]);
  }
  return f;
}

AccountRecord MakeAccount(const Acct& a) {
  AccountRecord r;
  r.SetStatus(1);
  r.SetAccountNumber(a.number);
  r.SetAccountName(a.name);
  // The record takes the F/S line as text, hence the conversion of the table's number.
  r.SetFsLineText(std::to_string(a.fs));
  r.SetPeriodActivity(a.activity);
  r.SetBalance(a.balance);
  return r;
}

// Returns a full set of inputs by value, so a test can change accounts, header or layouts for
// itself alone. Budgets, typed inputs and F/S line names are left unset for the tests that need
// them to fill in.
StatementSources Sources(const std::vector<L>& report = kReport) {
  StatementSources s;
  s.header.SetCompanyName("Test Company*");
  s.header.SetFirstIncomeStatementLine("50");
  s.header.bytes[43] = 12;  // fiscal year ends in December
  for (const Acct& a : kChart) s.accounts.push_back(MakeAccount(a));
  for (const L& l : report) s.lines.push_back(Make(l));
  // Record 1 prints a single amount, for the balance sheet; record 2 prints two amounts, each with
  // its percentage. Each picture is followed by a place for a trailing minus: the 11 characters at
  // tab 30 end in column 40, the sign takes 41, and the next picture starts at 44.
  s.fields = {MakeField(1, {0, 40, 0, 0, 0}, {"", "#####,###.##", "", "", ""}),
              MakeField(1, {0, 30, 44, 52, 66}, {"", "####,###.##", "###.#", "####,###.##", "###.#"})};
  return s;
}

// Fiscal month 3 fits the December year-end that Sources() puts in the header. The budget tests
// count on it, because a budget to date then covers January to March.
StatementOptions Options(SecondPair pair = SecondPair::kYearToDate, bool suppress = false) {
  StatementOptions o;
  o.second = pair;
  o.suppressZeroLines = suppress;
  o.reportDate = "March 31, 2026";
  o.fiscalMonth = 3;
  return o;
}

// Finds the first line with this page and line number; a later record with the same number is not
// reached. A miss is recorded as a failure without stopping the test, and the static object keeps
// the returned reference valid.
const ComputedLine& At(const Statement& st, int page, int line) {
  for (const ComputedLine& c : st.lines)
    if (c.page == page && c.line == line) return c;
  static ComputedLine none;
  ADD_FAILURE() << "no line " << page << "-" << line;
  return none;
}

// An empty result means that the column does not print, which is not the same as a printed 0.
// Columns 1 and 2 are the first pair's amount and percentage, 3 and 4 the second pair's.
std::optional<double> Col(const Statement& st, int page, int line, int column) {
  return At(st, page, line).column[static_cast<size_t>(column)];
}

// An expected nullopt demands an empty column, so a percentage that appears where none belongs
// fails as surely as a wrong one.
void ExpectColumns(const Statement& st, int page, int line, std::optional<double> c1, std::optional<double> c2,
                   std::optional<double> c3, std::optional<double> c4) {
  SCOPED_TRACE("line " + std::to_string(page) + "-" + std::to_string(line));
  const std::optional<double> want[5] = {std::nullopt, c1, c2, c3, c4};
  for (int c = 1; c <= 4; ++c) {
    const std::optional<double> got = Col(st, page, line, c);
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next line. It
    // also keeps the comparison below from dereferencing an empty expectation.
    ASSERT_EQ(got.has_value(), want[c].has_value()) << "column " << c;
    if (got) {
      EXPECT_NEAR(*got, *want[c], 0.05) << "column " << c;
    }
  }
}

// Follows the running totals down both pages. Amounts are added up with their ledger sign and
// negated only for print. On page 2 the Subtotal holds -1000 + 600 = -400 and prints 400; cleared,
// it gathers 200 + 180 = 380 for Expenses, while the Total has run on to -400 + 380 = -20 and
// prints 20.
TEST(StatementTest, EveryLineTypeAgainstHandComputedFigures) {
  const Statement st = ComputeStatement(Sources(), Options());
  // Balance sheet: income-statement accounts carried at their balance.
  ExpectColumns(st, 1, 1, 7000, std::nullopt, 7000, std::nullopt);
  ExpectColumns(st, 1, 2, 7000, std::nullopt, 7000, std::nullopt);
  EXPECT_EQ(At(st, 1, 3).description, "Payables") << "an Account line takes the ledger name";
  ExpectColumns(st, 1, 3, 1500, std::nullopt, 1500, std::nullopt);
  ExpectColumns(st, 1, 4, 5000, std::nullopt, 5000, std::nullopt);
  ExpectColumns(st, 1, 5, 500, std::nullopt, 500, std::nullopt);
  // The Subtotal cleared level 1, so this one holds the liabilities and
  // equity; the Total's level 2 was never cleared and holds both sides.
  ExpectColumns(st, 1, 6, 7000, std::nullopt, 7000, std::nullopt);
  ExpectColumns(st, 1, 7, 0, std::nullopt, 0, std::nullopt);

  // Income statement: the month and the year, percentages of sales (base 1)
  // and of the expenses (base 2, set by the Pointer further down).
  EXPECT_EQ(At(st, 2, 3).description, "") << "no F/S line file names in this fixture";
  ExpectColumns(st, 2, 3, 1000, 100, 4000, 100);
  ExpectColumns(st, 2, 4, 600, 60, 2400, 60);
  ExpectColumns(st, 2, 6, 400, 40, 1600, 40);  // sales + cost, printed negated
  // Base 2 is 200 + 180 = 380 for the month and 800 + 300 = 1100 for the year, so Rent is 52.6 %
  // of the one and 72.7 % of the other.
  ExpectColumns(st, 2, 7, 200, 200.0 / 380 * 100, 800, 800.0 / 1100 * 100);
  ExpectColumns(st, 2, 8, 180, 180.0 / 380 * 100, 300, 300.0 / 1100 * 100);
  // Back to base 1, the sales: 380 of 1000 and 1100 of 4000.
  ExpectColumns(st, 2, 9, 380, 38, 1100, 27.5);
  ExpectColumns(st, 2, 10, 20, 2, 500, 12.5);
  ExpectColumns(st, 2, 12, 10, std::nullopt, 50, std::nullopt);
  // Level 3 and 4 ran on from page 1, where the amounts summed to 0.
  ExpectColumns(st, 2, 13, 10, std::nullopt, 450, std::nullopt);
  // Both upper levels hold -20 + 10 = -10 for the month and -500 + 50 = -450 for the year. Grand
  // prints them negated, Super with the sign they have.
  ExpectColumns(st, 2, 14, -10, std::nullopt, -450, std::nullopt);
  EXPECT_FALSE(At(st, 2, 1).printed) << "a Pointer without a field record is not printed";

  EXPECT_TRUE(st.foots());
  EXPECT_TRUE(st.balances());
  // The message is evaluated only when the check fails, so problems[0] is never read from an empty
  // list.
  EXPECT_TRUE(st.problems.empty()) << st.problems[0].text;
  ASSERT_EQ(st.checks.size(), 2u);
  EXPECT_TRUE(st.checks[0].balanceSheet);
  EXPECT_FALSE(st.checks[1].balanceSheet);
  EXPECT_EQ(st.checks[1].title, "INCOME STATEMENT");
}

// Compares whole rows with their blanks, so a shift by a single column fails. Headings are centred
// in the page width: (80 - 12) / 2 = 34 blanks before the company name, and 33.5 rounds down to 33
// for BALANCE SHEET.
TEST(StatementTest, PagesPrintThroughTheFieldRecordsWithTrailingMinus) {
  const Statement st = ComputeStatement(Sources(), Options());
  ASSERT_EQ(st.pages.size(), 2u);
  const StatementPage& bs = st.pages[0];
  EXPECT_EQ(bs.width, 80);
  EXPECT_EQ(bs.rows[0], std::string(34, ' ') + "Test Company");
  EXPECT_EQ(bs.rows[1], std::string(33, ' ') + "BALANCE SHEET");
  EXPECT_EQ(bs.rows[2], std::string(30, ' ') + "As of March 31, 2026");
  // Three head rows, two blank, then body line n on body row n.
  EXPECT_EQ(bs.rows[5], "Current Assets" + std::string(25, ' ') + "    7,000.00");
  const StatementPage& is = st.pages[1];
  // "*" alone is an empty heading line; no company name.
  EXPECT_EQ(is.rows[0], std::string(32, ' ') + "INCOME STATEMENT");
  EXPECT_EQ(is.rows[1], "");
  const int body = 4;  // heading, empty heading line, two blank rows
  EXPECT_EQ(is.rows[body + 1], std::string(33, ' ') + "Month         %    Year         %");
  // The first picture starts after 29 characters and 1,000.00 fills 8 of its 11 places, which
  // gives the 32 blanks.
  EXPECT_EQ(is.rows[body + 2], std::string(32, ' ') + "1,000.00   100.0      4,000.00   100.0");
  // A rule is one character longer than its picture, to cover the sign place too: 12 dashes under
  // an 11-character amount, 6 under a 5-character percentage.
  EXPECT_EQ(is.rows[body + 4], std::string(29, ' ') + "------------  ------  ------------  ------");
  EXPECT_EQ(is.rows[body + 13], "Super" + std::string(24, ' ') + "      10.00-" + std::string(15, ' ') + "450.00-");
  EXPECT_EQ(is.rows[body + 14], std::string(29, ' ') + "============  ======  ============  ======");
  // Sales is entry 11 of kReport; the two headings before it are not among the computed lines,
  // which leaves 9.
  EXPECT_EQ(is.rowLine[static_cast<size_t>(body + 2)], 9) << "the row knows its computed line";
}

// Runs the same sources through the choices of the second pair. Columns 1 and 2 must stay at the
// month's figures in each case, and only columns 3 and 4 may change.
TEST(StatementTest, SecondPairChoices) {
  StatementSources s = Sources();
  BudgetRecord sales = BudgetRecord::New("4000", "Sales", "50");
  BudgetRecord cost = BudgetRecord::New("5000", "Cost of Sales", "60");
  for (int m = 1; m <= 12; ++m) {
    sales.SetMonthBudget(m, -300);
    // Three months count: 3 * 200 = 600 for cost and 3 * -300 = -900 for sales. The odd 999 would
    // show up in column 3 if the sum ran past the fiscal month.
    cost.SetMonthBudget(m, m == 4 ? 999 : 200);  // April lies past March
  }
  s.budgets = std::vector<BudgetRecord>{sales, cost};
  struct Case {
    SecondPair pair;
    bool priorMonthSwitch;
    double salesSecond;  // column 3 of the sales line
    std::optional<double> salesPercent;
    double costSecond;
    std::optional<double> costPercent;
    double cashSecond;  // column 3 of the current assets
  };
  const Case cases[] = {
      {SecondPair::kYearToDate, false, 4000, 100, 2400, 60, 7000},
      {SecondPair::kYearToDate, true, 4000, 100, 2400, 60, 6950},  // 5000-100 + 2000+50
      {SecondPair::kPriorMonth, false, 3000, 100, 1800, 60, 6950},
      // Budgets are for the income statement: the balance sheet shows the
      // prior month's balances beside its current ones.
      {SecondPair::kBudget, false, 900, 100, 600, 600.0 / 900 * 100, 6950},
      // Year less budget: sales -4000 - -900 printed negated, 3100 over a
      // budget of 900; cost 2400 - 600.
      {SecondPair::kVariance, false, 3100, 3100.0 / 900 * 100, 1800, 300, 6950},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SecondPairName(c.pair)) + (c.priorMonthSwitch ? " with the prior-month switch" : ""));
    // Set anew in each round, because the sources are shared by the cases and a switch turned on
    // by one would carry over to the next.
    s.header.SetPriorMonthBalances(c.priorMonthSwitch);
    const Statement st = ComputeStatement(s, Options(c.pair));
    ExpectColumns(st, 2, 3, 1000, 100, c.salesSecond, c.salesPercent);
    ExpectColumns(st, 2, 4, 600, 60, c.costSecond, c.costPercent);
    EXPECT_NEAR(*Col(st, 1, 1, 3), c.cashSecond, 0.005);
    EXPECT_FALSE(Col(st, 1, 1, 4)) << "no variance percentage on a balance sheet";
    // The year's income on the balance sheet through the prior month: its
    // balance less the month's income of 20, printed negated.
    if (c.pair != SecondPair::kYearToDate) {
      EXPECT_NEAR(*Col(st, 1, 5, 3), 480, 0.005);
    }
    EXPECT_TRUE(st.problems.empty());
  }
  // Without a budget file the statement is still computed: the budget column is 0 and a single
  // problem gives the reason.
  s.budgets.reset();
  const Statement none = ComputeStatement(s, Options(SecondPair::kBudget));
  ASSERT_EQ(none.problems.size(), 1u);
  EXPECT_NE(none.problems[0].text.find("no budget file"), std::string::npos);
  EXPECT_NEAR(*Col(none, 2, 3, 3), 0, 0.005);
}

// A Text line's "Year to Date" is the caption of the second pair its
// statement shows, ending in the same column.
TEST(StatementTest, SecondPairCaptionFollowsTheChoice) {
  std::vector<L> report = kReport;
  // Entry 10 is the income statement's caption line. The blanks before the second caption make up
  // for its length: 8 before the 12 characters of "Year to Date", 2 before the 18 of "Variance to
  // Budget", 20 either way.
  report[10].data = "Current Month        Year to Date*";
  report[2].level = kLineText;  // a caption on the balance sheet too
  report[2].data = "Current        Year to Date*";
  report[2].field = 30;
  struct Case {
    SecondPair pair;
    const char* income;
    const char* balance;
  } cases[] = {
      {SecondPair::kYearToDate, "Current Month        Year to Date", "Current        Year to Date"},
      {SecondPair::kPriorMonth, "Current Month         Prior Month", "Current         Prior Month"},
      {SecondPair::kBudget, "Current Month      Budget to Date", "Current         Prior Month"},
      {SecondPair::kVariance, "Current Month  Variance to Budget", "Current         Prior Month"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SecondPairName(c.pair));
    StatementSources s = Sources(report);
    // A budget file without records, as opposed to an unset one, which is reported as a problem.
    s.budgets = std::vector<BudgetRecord>{};
    const Statement st = ComputeStatement(s, Options(c.pair));
    EXPECT_EQ(st.pages[1].rows[5], std::string(33, ' ') + c.income);
    EXPECT_EQ(st.pages[0].rows[6], std::string(29, ' ') + c.balance);
  }
}

// A value that fills its column to the last place never touches the next
// one: the columns right of it move over on that page.
TEST(StatementTest, AValueNeverRunsIntoTheNextColumn) {
  StatementSources s = Sources();
  // Column 2 starts right after column 1's sign place.
  s.fields[1] = MakeField(1, {0, 30, 42, 52, 66}, {"", "####,###.##", "###.#", "####,###.##", "###.#"});
  s.accounts[5].SetPeriodActivity(-600);  // cost of sales: a credit, so its amount prints with its sign
  // Sales of 600 make the base as large as the cost, so -600 / 600 gives "100.0-", a percentage
  // that fills its picture and its sign place.
  s.accounts[4].SetPeriodActivity(-600);
  s.accounts[0].SetPeriodActivity(-300);
  const Statement st = ComputeStatement(s, Options());
  const int body = 4;
  // Cost 600- is -100 % of sales: "600.00-" and "100.0-" keep a blank.
  const std::string& cost = st.pages[1].rows[body + 3];
  EXPECT_NE(cost.find("600.00- 100.0-"), std::string::npos) << cost;
  EXPECT_NE(st.pages[1].rows[body + 4].find("------------ ------"), std::string::npos) << "the rules move too";
  // Every line of the page moved its second column the same way.
  const std::string& sales = st.pages[1].rows[body + 2];
  EXPECT_EQ(sales.find("100.0"), cost.find("100.0")) << sales << "\n" << cost;
}

// A zero through a "$" picture keeps its digit, as the detail's "0.00".
TEST(StatementTest, AZeroTotalReadsLikeTheDetailsZero) {
  StatementSources s = Sources({{1, 1, kLineConstant, "Nothing", "", 1, '+', 0, 0, 0}});
  s.fields[0] = MakeField(1, {0, 30, 0, 0, 0}, {"", "$#,###,###.##", "", "", ""});
  const Statement st = ComputeStatement(s, Options());
  // The picture at tab 30 is 13 characters long and ends at character 29 + 13 = 42, where the 7
  // letters, 30 blanks and "$0.00" end as well. The "$" moves up to the digit.
  EXPECT_EQ(st.pages[0].rows.back(), "Nothing" + std::string(30, ' ') + "$0.00");
}

TEST(StatementTest, CoverageAndBalanceChecksCatchAnAccountLeftOutAndOneCountedTwice) {
  std::vector<L> report = kReport;
  report.erase(report.begin() + 3);  // the Account line of 2000
  const Statement left = ComputeStatement(Sources(report), Options());
  ASSERT_EQ(left.checks[0].missing.size(), 1u);
  // Accounts are named by their index in the chart: 2 is Payables. Its 1500 is also what the 7000
  // of assets exceed the remaining 5500 by.
  EXPECT_EQ(left.checks[0].missing[0], 2);
  EXPECT_FALSE(left.foots());
  EXPECT_NEAR(left.checks[0].outOfBalance, 1500, 0.005);
  EXPECT_FALSE(left.balances());
  EXPECT_TRUE(left.checks[1].foots()) << "the income statement does not miss a balance-sheet account";

  report = kReport;
  // Entry 8 is the heading of page 2, so the new line becomes the last one of page 1 and prints
  // Cash a second time.
  report.insert(report.begin() + 8, {1, 8, kLineAccount, "", "1000", 1, '+', 0});
  const Statement twice = ComputeStatement(Sources(report), Options());
  ASSERT_EQ(twice.checks[0].twice.size(), 1u);
  // A pair of chart index and number of lines: Cash, index 0, stands on 2.
  EXPECT_EQ(twice.checks[0].twice[0], std::make_pair(0, 2));
  EXPECT_NEAR(twice.checks[0].outOfBalance, 5000, 0.005);
  bool listed = false;
  for (const std::string& row : twice.checkRows) listed |= row.find("1000") != std::string::npos;
  EXPECT_TRUE(listed);
  bool out = false;
  for (const std::string& row : twice.checkRows)
    out |= row.find("OUT OF BALANCE") != std::string::npos && row.find(" $5,000.00") != std::string::npos;
  EXPECT_TRUE(out);
}

// A line left out takes its row with it instead of leaving a blank one, so the page gets shorter
// by one row for each zero line.
TEST(StatementTest, ZeroLinesLeftOutAndTheRestMoveUp) {
  StatementSources s = Sources();
  AccountRecord empty = MakeAccount({"1200", "Prepaid", 2, 0, 0});
  // Index 2 is the place after 1100, which keeps the accounts in number order.
  s.accounts.insert(s.accounts.begin() + 2, empty);
  s.lines.insert(s.lines.begin() + 2, Make({1, 1, kLineFsRange, "Prepaid", "2", 1, '+', 0}));
  // The page now has two line-1 records: Current Assets and Prepaid (zero).
  const Statement kept = ComputeStatement(s, Options());
  const Statement left = ComputeStatement(s, Options(SecondPair::kYearToDate, true));
  EXPECT_EQ(kept.pages[0].rows.size(), left.pages[0].rows.size() + 2) << "Prepaid and the zero Total";
  EXPECT_FALSE(At(left, 1, 1).printed && At(left, 1, 1).description == "Prepaid");
  for (const std::string& row : left.pages[0].rows) EXPECT_EQ(row.find("Prepaid"), std::string::npos);
  // The Total of 0 is left out as well.
  for (const std::string& row : left.pages[0].rows) EXPECT_EQ(row.find("Difference"), std::string::npos);
}

TEST(StatementTest, InputLinesTakeTheTypedAmounts) {
  std::vector<L> report = kReport;
  report[20].level = kLineInput;
  StatementSources s = Sources(report);
  // The inputs run parallel to the line records, so entry 20 belongs to record 20. The entries
  // that stay empty belong to lines that take no typed amount.
  s.inputs.resize(s.lines.size());
  s.inputs[20] = std::make_pair(110.0, 150.0);
  const Statement st = ComputeStatement(s, Options());
  ExpectColumns(st, 2, 12, 110, std::nullopt, 150, std::nullopt);
  // The typed amounts enter the totals as the Constant's did: -20 + 110 = 90 and -500 + 150 =
  // -350.
  ExpectColumns(st, 2, 14, 90, std::nullopt, -350, std::nullopt);
}

// Appends six lines, each wrong in a different way. A bad line must not stop the computation: it
// is listed with its page and line number, and the rest of the statement is still there.
TEST(StatementTest, BadInputPrintsWhatItCanAndListsEachProblem) {
  std::vector<L> report = kReport;
  report.push_back({2, 16, 14, "Odd", "", 2, '+', 0});
  report.push_back({2, 17, kLineFsRange, "Broken", "5x-7", 2, '+', 0});
  report.push_back({2, 18, kLineFsRange, "No layout", "60", 9, '+', 0});
  report.push_back({2, 19, kLineFsRange, "No base", "60", 2, '+', 7});
  report.push_back({2, 20, kLineAccountRanges, "Bad list", "1000-,2000", 2, '+', 0});
  report.push_back({2, 21, kLineAccount, "", "9999", 2, '+', 0});
  const Statement st = ComputeStatement(Sources(report), Options());
  std::vector<std::string> want = {"Page 2 line 16: unknown line type 14",
                                   "Page 2 line 17: the F/S line range \"5x-7\" does not parse",
                                   "Page 2 line 18: field record 9 is not in the field file (it holds 2)",
                                   "Page 2 line 19: percentage base 7 is set by no Pointer line",
                                   "Page 2 line 20: the account ranges \"1000-,2000\" do not parse",
                                   "Page 2 line 21: account 9999 is not in the chart"};
  std::vector<std::string> got;
  for (const StatementProblem& p : st.problems)
    got.push_back("Page " + std::to_string(p.page) + " line " + std::to_string(p.line) + ": " + p.text);
  // Both lists are sorted, so the test does not fix the order in which problems are found.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // What parses still prints: the line without a layout shows its text.
  bool shown = false;
  for (const std::string& row : st.pages[1].rows) shown |= row == "No layout";
  EXPECT_TRUE(shown);
  EXPECT_NE(std::find(st.checkRows.begin(), st.checkRows.end(), "  Page 2 line 21: account 9999 is not in the chart"),
            st.checkRows.end());
}

// F/S line numbers have at most two digits, so 100 is refused. A range written backwards is
// refused as well, not turned round, and one bad or empty item spoils a whole list of account
// ranges.
TEST(StatementTest, RangeParsing) {
  EXPECT_EQ(ParseFsRange("12"), std::make_pair(12, 12));
  EXPECT_EQ(ParseFsRange(" 1-19 *note"), std::make_pair(1, 19));
  for (const char* bad : {"", "a", "5-", "-5", "20-10", "100", "1-2-3"})
    EXPECT_EQ(ParseFsRange(bad), std::nullopt) << bad;
  const auto ranges = ParseAccountRanges("1000-1099, 1200-1250,3000");
  ASSERT_TRUE(ranges);
  ASSERT_EQ(ranges->size(), 3u);
  // Both ends are padded with blanks to the 10 characters of an account number, so they compare
  // byte by byte with the chart. An 11-character number cannot fit, which is why the last of the
  // bad lists fails.
  EXPECT_EQ((*ranges)[1], std::make_pair(std::string("1200      "), std::string("1250      ")));
  EXPECT_EQ((*ranges)[2].first, (*ranges)[2].second);
  for (const char* bad : {"", ",1000", "1000,,2000", "2000-1000", "1-2-3", "12345678901"})
    EXPECT_EQ(ParseAccountRanges(bad), std::nullopt) << bad;
  EXPECT_EQ(FiscalMonthOf(3, 12), 3);
  // The month after the year-end is month 1 and the year-end month itself is 12.
  EXPECT_EQ(FiscalMonthOf(7, 6), 1);
  EXPECT_EQ(FiscalMonthOf(6, 6), 12);
  // With a year-end month of 0, January still comes out as month 1, as it does for December.
  EXPECT_EQ(FiscalMonthOf(1, 0), 1);
}

// Account ranges follow the chart's byte order: "1000-1099" holds 10500.
TEST(StatementTest, AccountRangesInChartOrder) {
  StatementSources s = Sources({{1, 1, kLineAccountRanges, "Range", "1000-", 1, '+', 0},
                                {1, 2, kLineAccountRanges, "Range", "1000-1099", 1, '+', 0}});
  // 5 characters and 35 blanks put the end of the range at offset 40, so the parser has to read
  // across the gap to find it.
  s.lines[0].SetText(report_fields::kData, std::string("1000-") + std::string(35, ' ') + "1099");
  // Goes between 1000 and 1100 to keep byte order. Against 1099 the third character decides, 5
  // below 9, so the range takes in its 25 and comes to 5025.
  s.accounts.insert(s.accounts.begin() + 1, MakeAccount({"10500", "Petty Cash", 1, 0, 25}));
  const Statement st = ComputeStatement(s, Options());
  EXPECT_TRUE(st.problems.empty()) << "a range carried over into the second half of the data";
  EXPECT_NEAR(*Col(st, 1, 1, 1), 5025, 0.005);
  EXPECT_NEAR(*Col(st, 1, 2, 1), 5025, 0.005);
}

// MakeStandardStatements builds its report lines into the sources, and ComputeStatement then
// treats them like a report file's. The figures must be the same in all four combinations; names
// and the number of pages may differ.
TEST(StatementTest, StandardStatementsWithAndWithoutFsLineNames) {
  for (const bool named : {true, false}) {
    for (const bool twoPages : {false, true}) {
      SCOPED_TRACE(std::string(named ? "named" : "unnamed") + (twoPages ? ", two pages" : ""));
      StatementSources s = Sources();
      if (named) {
        s.fsLineNames[1] = "Cash in Bank";
        s.fsLineNames[50] = "Sales";
      }
      s.header.SetTwoPageBalanceSheet(twoPages);
      MakeStandardStatements(s, SecondPair::kYearToDate);
      const Statement st = ComputeStatement(s, Options());
      EXPECT_TRUE(st.problems.empty()) << st.problems[0].text;
      EXPECT_TRUE(st.foots());
      EXPECT_TRUE(st.balances());
      ASSERT_EQ(st.pages.size(), twoPages ? 3u : 2u);
      ASSERT_EQ(st.checks.size(), 2u) << "one balance sheet, one income statement";
      // Keeps the first amount by description; where a text occurs twice, the later line wins.
      // That amount is the balance on the balance sheet and the month on the income statement,
      // hence 7000 beside a net income of 20.
      std::map<std::string, double> printed;
      for (const ComputedLine& c : st.lines)
        if (c.column[1]) printed[c.description] = *c.column[1];
      EXPECT_NEAR(printed.at("TOTAL ASSETS"), 7000, 0.005);
      EXPECT_NEAR(printed.at("Total Liabilities"), 1500, 0.005);
      // Capital of 5000 and the year's income of 500, which has not been closed into it yet.
      EXPECT_NEAR(printed.at("Total Equity"), 5500, 0.005);
      EXPECT_NEAR(printed.at("TOTAL LIABILITIES AND EQUITY"), 7000, 0.005);
      EXPECT_NEAR(printed.at("Net Income (Loss) - Current Year"), 500, 0.005);
      EXPECT_NEAR(printed.at("Total Income"), 1000, 0.005);
      EXPECT_NEAR(printed.at("Total Expenses"), 980, 0.005);
      EXPECT_NEAR(printed.at("NET INCOME (LOSS)"), 20, 0.005);
      EXPECT_EQ(printed.count(named ? "Cash in Bank" : "F/S Line 1"), 1u);
      EXPECT_EQ(printed.count(named ? "Sales" : "F/S Line 50"), 1u);
      EXPECT_EQ(printed.count("F/S Line 2"), 0u) << "lines without accounts are left out";
      // Each statement's pages are headed with its title under the company.
      for (const StatementPage& page : st.pages) {
        ASSERT_GE(page.rows.size(), 2u);
        // The income statement is the last page, so a lower page number means the balance sheet,
        // whether that takes one page or two.
        EXPECT_EQ(TrimBlanks(page.rows[1]), page.page < st.pages.back().page ? "BALANCE SHEET" : "STATEMENT OF INCOME");
      }
      EXPECT_EQ(st.checks[0].title, "BALANCE SHEET");
    }
  }
}

// The income statement's captions keep a blank between them whatever the
// second pair is called: "Variance to Budget" once ran into the first
// pair's "%" ("%Variance to Budget").
// A ledger that keeps prior-month balances: its standard balance sheet's
// second pair is the prior month's and says so, the year to date chosen.
TEST(StatementTest, APriorMonthBalanceSheetIsCaptionedSo) {
  StatementSources s = Sources();
  s.header.SetPriorMonthBalances(true);
  MakeStandardStatements(s, SecondPair::kYearToDate);
  const Statement st = ComputeStatement(s, Options(SecondPair::kYearToDate));
  bool captioned = false;
  for (const std::string& row : st.pages[0].rows) {
    EXPECT_EQ(row.find("Year to Date"), std::string::npos) << row;
    captioned = captioned || row.find("Prior Month") != std::string::npos;
  }
  EXPECT_TRUE(captioned);
}

TEST(StatementTest, StandardCaptionsNeverRunTogether) {
  for (const SecondPair pair :
       {SecondPair::kYearToDate, SecondPair::kPriorMonth, SecondPair::kBudget, SecondPair::kVariance}) {
    StatementSources s = Sources();
    MakeStandardStatements(s, pair);
    const Statement st = ComputeStatement(s, Options(pair));
    // Without this flag the test would also pass if no row held the captions.
    bool found = false;
    for (const StatementPage& page : st.pages)
      for (const std::string& row : page.rows)
        if (row.find("Current Period") != std::string::npos) {
          found = true;
          // The four letters checked are the initials of Variance, Budget, Prior and Year, the
          // words the second pair's captions start with.
          EXPECT_EQ(row.find("%V"), std::string::npos) << row;
          EXPECT_EQ(row.find("%B"), std::string::npos) << row;
          EXPECT_EQ(row.find("%P"), std::string::npos) << row;
          EXPECT_EQ(row.find("%Y"), std::string::npos) << row;
        }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace qm
