// The two budget reports, 131 print positions wide with the fiscal months
// in the column headings:
//   - the budget maintenance report: the budgets of a range of accounts,
//     each account on two rows of six months, and the column totals;
//   - the budget set-up report: a worksheet of the ledger's accounts of a
//     range with empty places for the twelve months, filled in by hand
//     before the budgets are typed in.
#pragma once

#include <array>
#include <string>

#include "formats/budget_file.h"
#include "frame/frame.h"

namespace qm {

inline constexpr int kBudgetReportWidth = 131;

// The four column-heading lines for a fiscal year ending in the month given.
std::array<std::string, 4> BudgetReportHeadings(int fiscalYearEndMonth);
// The two amount rows of a budget (months 1-6 and 7-12), `lead` at their
// start: an amount in column k (1-6) starts at 19 + 16 * k.
std::string BudgetAmountRow(const std::string& lead, const std::array<double, kBudgetMonths>& amounts, int half);

// Menu option "Print Budget Maintenance Report".
void PrintBudgetMaintenanceReport(Frame& f);
// Menu option "Print Budget Set-Up Report".
void PrintBudgetSetUpReport(Frame& f);

}  // namespace qm
