// "Print Budget Maintenance Report": the budgets of a range of accounts,
// each account on two rows of six months, and the column totals.  The
// report is computed first, a value a test can read, then printed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/budget_file.h"
#include "formats/ledger_file.h"
#include "frame/frame.h"

namespace qm {

// One budget as the report prints it.
struct BudgetReportEntry {
  std::string account;  // as stored, 10 characters
  std::string name;     // the ledger account's name, ">>> Not Set Up <<<" when it has none
  std::array<double, kBudgetMonths> amounts{};
};

struct BudgetMaintenanceReport {
  std::vector<BudgetReportEntry> budgets;
  std::array<double, kBudgetMonths> totals{};  // each month summed over `budgets`
};

// The budgets of records first..last of the budget file, named from the
// ledger.  Deletion markers and accounts beginning with a letter stay out:
// their numbers sort above "99999".
BudgetMaintenanceReport ComputeBudgetMaintenanceReport(BudgetFile& budgets, LedgerFile& ledger, int first, int last);

// Prints the report begun with BeginBudgetReport: each budget with the page
// check before it, the rule and the totals.
void WriteBudgetMaintenanceReport(Frame& f, const BudgetMaintenanceReport& report);

// Menu option "Print Budget Maintenance Report".
void PrintBudgetMaintenanceReport(Frame& f);

}  // namespace qm
