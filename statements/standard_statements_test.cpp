// The standard statements' sections: from the installation's section rules,
// any set of F/S lines each, the balance sheet balancing and the income
// statement's percentages of the total income whatever the rules.
#include "statements/standard_statements.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

struct Acct {
  const char* number;
  int fs;
  double activity;
  double balance;
};

// In balance (balances and activities each sum to 0), first
// income-statement line 50.  Capital on line 35 and the loan on line 45
// sit where the rule has liabilities and equity the other way round.
const Acct kChart[] = {
    {"1000", 1, 100, 5000},   {"1100", 3, -50, 2000},  {"2000", 20, -30, -1500},
    {"3000", 35, 0, -4000},   {"3500", 45, 0, -1000},  {"4000", 50, -1000, -4000},
    {"4500", 72, -100, -500}, {"5000", 60, 600, 2400}, {"6000", 70, 480, 1600},
};

StatementSources Chart() {
  StatementSources s;
  s.header.SetCompanyName("Test Company*");
  s.header.SetFirstIncomeStatementLine("50");
  for (const Acct& a : kChart) {
    AccountRecord r;
    r.SetStatus(1);
    r.SetAccountNumber(a.number);
    r.SetAccountName(std::string("Account ") + a.number);
    r.SetFsLineText(std::to_string(a.fs));
    r.SetPeriodActivity(a.activity);
    r.SetBalance(a.balance);
    s.accounts.push_back(r);
  }
  for (const auto& [fs, name] : std::map<int, const char*>{{1, "Cash"},
                                                           {3, "Receivables"},
                                                           {20, "Payables"},
                                                           {35, "Capital"},
                                                           {45, "Loan"},
                                                           {50, "Sales"},
                                                           {60, "Cost of Sales"},
                                                           {70, "Rent"},
                                                           {72, "Other Income"}})
    s.fsLineNames[static_cast<size_t>(fs)] = name;
  return s;
}

StatementOptions Options() {
  StatementOptions o;
  o.reportDate = "March 31, 2026";
  o.fiscalMonth = 3;
  return o;
}

// What a standard statement printed: each line's printed amounts (current
// and second pair, and their percentages) by description, and the
// section heading each line stands under.
struct Printed {
  std::map<std::string, std::array<double, 4>> amounts;
  std::map<std::string, std::string> under;
  Statement statement;
};

Printed Print(const std::string& rules, SecondPair pair = SecondPair::kYearToDate) {
  StatementSources s = Chart();
  MakeStandardStatements(s, pair, ParseFsSectionRules(rules));
  StatementOptions o = Options();
  o.second = pair;
  Printed p;
  p.statement = ComputeStatement(s, o);
  std::string heading;
  for (const ComputedLine& c : p.statement.lines) {
    const ReportLineRecord& r = s.lines[static_cast<size_t>(c.index)];
    if (c.level == kLineText) heading = TrimBlanks(r.Data());
    if (!c.column[1]) continue;
    p.amounts[c.description] = {*c.column[1], c.column[2].value_or(0), *c.column[3], c.column[4].value_or(0)};
    p.under[c.description] = heading;
  }
  return p;
}

TEST(StandardStatements, SectionsFromTheRules) {
  struct Case {
    const char* rules;
    // Where Capital (line 35) and the loan (line 45) print.
    const char* capitalUnder;
    const char* loanUnder;
    double liabilities, equity;
  } cases[] = {
      {"", "Liabilities", "Equity", 5500, 1500},
      // Equity on 30-39, liabilities on 20-29 and 40-49.
      {"20-29 Liabilities\n30-39 Equity\n40-49 Liabilities\n", "Equity", "Liabilities", 2500, 4500},
      {"30-39 Equity\n40 Liabilities\n41-49 Liabilities\n", "Equity", "Liabilities", 2500, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    const Printed p = Print(c.rules);
    EXPECT_TRUE(p.statement.problems.empty()) << p.statement.problems[0].text;
    EXPECT_TRUE(p.statement.foots());
    EXPECT_TRUE(p.statement.balances());
    EXPECT_EQ(p.under.at("Capital"), c.capitalUnder);
    EXPECT_EQ(p.under.at("Loan"), c.loanUnder);
    EXPECT_EQ(p.under.at("Payables"), "Liabilities");
    EXPECT_NEAR(p.amounts.at("Total Liabilities")[0], c.liabilities, 0.005);
    EXPECT_NEAR(p.amounts.at("Total Equity")[0], c.equity, 0.005);
    EXPECT_NEAR(p.amounts.at("TOTAL ASSETS")[0], 7000, 0.005);
    EXPECT_NEAR(p.amounts.at("TOTAL LIABILITIES AND EQUITY")[0], 7000, 0.005);
    EXPECT_NEAR(p.amounts.at("Net Income (Loss) - Current Year")[0], 500, 0.005);
  }
}

// A rules file restating the rule line by line (as `gltool sections`
// prints it) makes the very pages the rule alone makes.
TEST(StandardStatements, TheRuleWrittenOutPrintsAsTheRule) {
  for (const SecondPair pair : {SecondPair::kYearToDate, SecondPair::kVariance}) {
    const Printed rule = Print("", pair);
    const Printed written = Print(FsSectionRulesText(ParseFsSectionRules(""), 50), pair);
    ASSERT_EQ(written.statement.pages.size(), rule.statement.pages.size());
    for (size_t k = 0; k < rule.statement.pages.size(); ++k)
      EXPECT_EQ(written.statement.pages[k].rows, rule.statement.pages[k].rows);
  }
}

// Income on lines 50-59 and 72 (apart, with expenses between): every
// income-statement percentage is of the total income, 4,000 + 500.
TEST(StandardStatements, PercentagesOfTheTotalIncomeWhereverItsLinesLie) {
  const Printed p = Print("70-71 Expenses\n72 Income\n");
  EXPECT_EQ(p.under.at("Other Income"), "INCOME");
  EXPECT_NEAR(p.amounts.at("Total Income")[2], 4500, 0.005);
  EXPECT_NEAR(p.amounts.at("Total Income")[3], 100, 0.05);
  EXPECT_NEAR(p.amounts.at("Total Income")[1], 100, 0.05) << "current: 1,000 + 100 of 1,100";
  EXPECT_NEAR(p.amounts.at("Rent")[3], 1600.0 / 4500 * 100, 0.05);
  EXPECT_NEAR(p.amounts.at("NET INCOME (LOSS)")[2], 500, 0.005);
  EXPECT_TRUE(p.statement.foots());
  EXPECT_TRUE(p.statement.balances());
}

// Where the rules and the ledger header disagree, the rules decide where a
// line prints and how its accounts read; the balance sheet still balances.
TEST(StandardStatements, TheRulesWinOverTheHeadersFirstIncomeLine) {
  // Line 72 (the header's income statement) on the balance sheet, line 45
  // (the header's balance sheet) in the expenses.
  const Printed p = Print("72 Liabilities\n45 Expenses\n");
  EXPECT_TRUE(p.statement.foots()) << "each account on one line of its own statement";
  EXPECT_TRUE(p.statement.balances());
  EXPECT_EQ(p.under.at("Other Income"), "Liabilities");
  EXPECT_NEAR(p.amounts.at("Other Income")[0], 500, 0.005) << "its balance, not its activity";
  EXPECT_EQ(p.under.at("Loan"), "EXPENSES");
  EXPECT_NEAR(p.amounts.at("Loan")[0], 0, 0.005) << "the period's activity";
  EXPECT_NEAR(p.amounts.at("Loan")[2], -1000, 0.005) << "the balance to date";
  // Net income: sales 4,000 less cost 2,400, rent 1,600 and the loan's
  // -1,000; other income is a liability now.
  EXPECT_NEAR(p.amounts.at("Net Income (Loss) - Current Year")[0], 1000, 0.005);
  EXPECT_NEAR(p.amounts.at("NET INCOME (LOSS)")[2], 1000, 0.005);
  EXPECT_NEAR(p.amounts.at("TOTAL LIABILITIES AND EQUITY")[0], 7000, 0.005);
}

// A report line may name sections for its F/S range; a misspelt one is a
// problem of the report, not an empty line.
TEST(StandardStatements, AnFsRangeNamingSections) {
  struct Case {
    const char* data;
    double amount;  // the line's current amount, signed
    bool parses;
  } cases[] = {
      {"Liabilities", -3000, true}, {" Income , Expenses ", 80, true}, {"Liabilites", 0, false}, {"Income,", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    StatementSources s = Chart();
    s.sections = ParseFsSectionRules("30-39 Equity\n40-49 Liabilities\n72 Liabilities\n");
    ReportLineRecord r = ReportLineRecord::Blank(1, 1, kLineFsRange);
    r.SetText(report_fields::kData, c.data);
    s.lines = {r};
    const Statement st = ComputeStatement(s, Options());
    ASSERT_EQ(st.lines.size(), 1u);
    EXPECT_EQ(st.problems.empty(), c.parses);
    EXPECT_NEAR(st.lines[0].amounts.current, c.amount, 0.005);
  }
}

}  // namespace
}  // namespace qm
