/*
 * Computes chart figures from data already read, touching no files. ComputeStatementCharts sends
 * each month's ledger through FiguresOfMonth and the statement's lines through FiguresOfBudgets.
 * Both use the section rules to tell income from the rest and turn its sign, so that credit
 * amounts chart as positive.
 */
#include "statements/statement_charts.h"

#include <algorithm>

#include "statements/statement_parts.h"

namespace qm {
namespace {

bool HasBudgetRecord(const std::vector<BudgetRecord>& budgets, const std::string& account) {
  // The binary search needs the budgets sorted by account number. Only the first match is looked
  // at, and a deletion marker there counts as no budget.
  const auto found = std::lower_bound(budgets.begin(), budgets.end(), account,
                                      [](const BudgetRecord& b, const auto& n) { return b.BudgetAccount() < n; });
  return found != budgets.end() && found->BudgetAccount() == account && !found->IsDeletionMarker();
}

// Whether the statement holding `page` is a balance sheet: its amounts
// are balances, which no budget plans.
bool OnBalanceSheetPage(const Statement& statement, int page) {
  // The first check whose page range holds the page decides; a page in no range is treated as not
  // a balance sheet.
  for (const StatementCheck& check : statement.checks)
    if (page >= check.firstPage && page <= check.lastPage) return check.balanceSheet;
  return false;
}

}  // namespace

bool StatementCharts::HasMonths() const {
  return std::any_of(months.begin(), months.end(), [](const MonthFigures& m) { return m.present && m.active; });
}

MonthFigures FiguresOfMonth(const MonthLedger& ledger, const FsSectionRules& sections) {
  MonthFigures m;
  m.period = ledger.period;
  m.fileName = ledger.fileName;
  m.present = ledger.present;
  m.problem = ledger.problem;
  if (!ledger.present) return m;
  const int firstIncome = ledger.header.FirstIncomeStatementLine();
  for (const AccountRecord& a : ledger.accounts) {
    const FsSection section = sections.SectionOf(a.FsLine(), firstIncome);
    if (IsBalanceSheetSection(section)) continue;
    const double activity = a.PeriodActivity();
    // Set account by account, so a month whose postings cancel out in the totals still counts as
    // active.
    if (!IsZero(activity)) m.active = true;
    // An activity of -500 on an income account adds 500 to income; a debit there lowers it.
    if (section == FsSection::kIncome)
      m.income -= activity;
    else
      m.expenses += activity;
  }
  return m;
}

std::vector<BudgetFigures> FiguresOfBudgets(const Statement& statement, const StatementSources& sources,
                                            const FsSectionRules& sections) {
  std::vector<BudgetFigures> out;
  if (!sources.budgets) return out;
  const int firstIncome = sources.header.FirstIncomeStatementLine();
  for (const ComputedLine& c : statement.lines) {
    if (!c.amountLine || c.totalLine || !c.printed || c.accounts.empty() || OnBalanceSheetPage(statement, c.page))
      continue;
    // One budgeted account is enough to chart the whole line, but a single account outside income
    // keeps the ledger's sign. An all-income line with budget -1000 and year to date -1200 becomes
    // 1000 and 1200, a variance of 200.
    bool budgeted = false;
    bool allIncome = true;
    for (const LineAccount& held : c.accounts) {
      const AccountRecord& a = sources.accounts[static_cast<size_t>(held.account)];
      budgeted = budgeted || HasBudgetRecord(*sources.budgets, a.AccountNumber());
      allIncome = allIncome && sections.SectionOf(a.FsLine(), firstIncome) == FsSection::kIncome;
    }
    if (!budgeted) continue;
    const double sign = allIncome ? -1 : 1;
    out.push_back({TrimBlanks(c.description), sign * c.amounts.budget, sign * c.amounts.yearToDate});
  }
  return out;
}

StatementCharts ComputeStatementCharts(const std::vector<MonthLedger>& months, const Statement& statement,
                                       const StatementSources& sources, const FsSectionRules& sections) {
  StatementCharts charts;
  for (const MonthLedger& m : months) charts.months.push_back(FiguresOfMonth(m, sections));
  charts.budgets = FiguresOfBudgets(statement, sources, sections);
  return charts;
}

}  // namespace qm
