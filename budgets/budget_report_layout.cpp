/*
 * Builds the headings, amount rows and account questions of the budget reports. Everything is laid
 * on one grid: 35 positions, then six columns of 16, which makes the report width of 131. The
 * column formula, the heading padding and the rule must therefore change together.
 */
#include "budgets/budget_report_layout.h"

#include "records/picture.h"

namespace qm {
namespace {

int AmountColumn(int k) { return 19 + 16 * k; }

}  // namespace

std::array<std::string, 4> BudgetReportHeadings(int fiscalYearEndMonth) {
  std::array<std::string, 4> h;
  for (int half = 0; half < 2; ++half) {
    h[static_cast<size_t>(half)] = std::string(35, ' ');
    for (int k = 1; k <= kBudgetReportColumns; ++k)
      h[static_cast<size_t>(half)] +=
          std::string(7, ' ') + FiscalMonthName(fiscalYearEndMonth, half * kBudgetReportColumns + k);
  }
  h[2] = std::string(35, '-');
  for (int k = 1; k <= kBudgetReportColumns; ++k) h[2] += std::string(" ") + kBudgetBlankPlace;
  return h;
}

// Half 1 with k = 1 reads index 1 * 6 + 1 - 1 = 6, the seventh month, and puts it at column 35. A
// lead running past that column is overwritten.
std::string BudgetAmountRow(const std::string& lead, const std::array<double, kBudgetMonths>& amounts, int half) {
  std::string line = lead;
  for (int k = 1; k <= kBudgetReportColumns; ++k)
    PutAt(line, AmountColumn(k),
          FormatPicture(Frame::MoneyFormat, amounts[static_cast<size_t>(half * kBudgetReportColumns + k - 1)]));
  return line;
}

void PutAt(std::string& line, int column, const std::string& text) {
  const size_t at = static_cast<size_t>(column);
  // Padding comes first because replace throws when its start lies beyond the end of the string.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

void StartBudgetReportScreen(Frame& f, const char* title) {
  f.ReportTitle = title;
  f.ChoiceQuestion = title;
  f.ClearScreen();
  f.ShowTitle();
}

std::optional<std::string> AskBudgetReportBound(Frame& f, const char* which, int row) {
  f.LocateAt(row, 0);
  f.ClearToEndOfLine();
  f.Print(std::string("*** What is the ") + which + "Account number ? ");
  const Reply reply = f.InputLine();
  if (reply.text.size() > static_cast<size_t>(kBudgetAccountLength)) {
    f.InvalidEntry(0);
    return std::nullopt;
  }
  return reply.text;
}

void BeginBudgetReport(Frame& f, int fiscalYearEndMonth) {
  const std::array<std::string, 4> headings = BudgetReportHeadings(fiscalYearEndMonth);
  // The lines go to slots 1 to 4; slot 0 is left alone.
  for (size_t k = 0; k < headings.size(); ++k) f.ReportHeading[k + 1] = headings[k];
  f.ReportWidth = kBudgetReportWidth;
  f.BeginReport();
}

}  // namespace qm
