// What the charts after a client's statements show, computed from the
// fiscal year's month ledgers, the statement and its budgets.  Pure
// computing, like the statement's figures: the caller reads the files
// (statement_chart_page.h) and hands them in.
//
// The months.  For each month of the fiscal year up to the statements'
// own, the period activity of the income-statement accounts as that
// month's own ledger holds them, summed by F/S section (fs_sections.h, each
// month placed by its own header's first income-statement line): income
// shown positive (it is credit-natured, so its activity is negated),
// expenses positive, and net income the income less the expenses.  The
// statements' own month is the ledger they were made from.  A month whose
// ledger is missing or damaged has no figures; what was wrong is named.
//
// The budgets.  Each income-statement line of the statement (of the report
// file, or of the standard statements) whose accounts have budget records:
// its budget to date (the budget file's fiscal months 1 to the current
// one, as AccountAmounts computes it) and its year to date, both shown
// positive the way its section reads (a line of income accounts negated,
// any other as the ledger keeps it), and the variance, actual less budget
// as shown: above plan is positive, for income and expenses alike.  Lines
// on a balance sheet, lines the statement leaves out of print and lines
// without accounts (totals, constants) have none.
#pragma once

#include <string>
#include <vector>

#include "formats/fs_sections.h"
#include "statements/month_ledgers.h"
#include "statements/statement.h"

namespace qm {

struct MonthFigures {
  std::string period;    // MMYY
  std::string fileName;  // the month's ledger, as named to the user
  bool present = false;  // false: no figures (see problem)
  std::string problem;   // why the ledger is absent
  bool active = false;   // an income-statement account moved this month
  double income = 0;
  double expenses = 0;
  double net() const { return income - expenses; }
};

struct BudgetFigures {
  std::string description;  // the line's, as the statement holds it (CP437)
  double budget = 0;        // to date
  double actual = 0;        // year to date
  double variance() const { return actual - budget; }
};

struct StatementCharts {
  std::vector<MonthFigures> months;  // the fiscal year's, first month first
  std::vector<BudgetFigures> budgets;
  // Something to draw: a month whose income-statement accounts moved, or
  // a line with a budget.
  bool HasMonths() const;
  bool HasBudgets() const { return !budgets.empty(); }
};

// One month's figures from its ledger.
MonthFigures FiguresOfMonth(const MonthLedger& ledger, const FsSectionRules& sections);

// The budget figures of the statement's lines.
std::vector<BudgetFigures> FiguresOfBudgets(const Statement& statement, const StatementSources& sources,
                                            const FsSectionRules& sections);

// Both: `months` the fiscal year's ledgers in order, the statements' own
// month last (as its sources hold it).
StatementCharts ComputeStatementCharts(const std::vector<MonthLedger>& months, const Statement& statement,
                                       const StatementSources& sources, const FsSectionRules& sections);

}  // namespace qm
