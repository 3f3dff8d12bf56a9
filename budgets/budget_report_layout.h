// What the two budget reports share: 131 print positions with the fiscal
// months in the column headings, six amount columns of 16 from position 35,
// and the two account-number questions that bound what is printed.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "formats/budget_file.h"
#include "frame/frame.h"

namespace qm {

inline constexpr int kBudgetReportWidth = 131;
inline constexpr int kBudgetReportColumns = 6;  // months on one row
inline constexpr int kBudgetQuestionRow = 4;
// An amount's place on the worksheet, and the heading's rule over a column.
inline constexpr const char* kBudgetBlankPlace = "---------------";

// The four column-heading lines for a fiscal year ending in the month given.
std::array<std::string, 4> BudgetReportHeadings(int fiscalYearEndMonth);
// The two amount rows of a budget (months 1-6 and 7-12), `lead` at their
// start: an amount in column k (1-6) starts at 19 + 16 * k.
std::string BudgetAmountRow(const std::string& lead, const std::array<double, kBudgetMonths>& amounts, int half);
// `text` written over `line` from `column` on, the line first padded with
// blanks to reach it.
void PutAt(std::string& line, int column, const std::string& text);

// Titles the screen and the report.
void StartBudgetReportScreen(Frame& f, const char* title);
// "*** What is the <which>Account number ?" at `row` and its answer; nullopt
// for one longer than an account number (the invalid-entry signal given).
std::optional<std::string> AskBudgetReportBound(Frame& f, const char* which, int row);
// Starts the printout with the fiscal months in the headings.
void BeginBudgetReport(Frame& f, int fiscalYearEndMonth);

}  // namespace qm
