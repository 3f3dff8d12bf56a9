/*
 * Turns a client's ledgers and computed statement into a page of up to two charts.
 * ReadStatementChartPage drives the work: it checks the period, reads the section rules, gathers
 * the year's ledgers, has ComputeStatementCharts work out the figures and hands them to
 * StatementChartPage, which builds only the charts that have data. Both charts track the lowest
 * and highest amounts they plot and pass them to MoneyTicks, so the axis covers every bar.
 */
#include "statements/statement_chart_page.h"

#include <algorithm>
#include <cmath>

#include "qmlib/os/cp437.h"
#include "statements/period_captions.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

constexpr int kAxisSteps = 6;        // at most as many steps along an axis
constexpr size_t kCategoryRoom = 8;  // "Mar 2026" under each month's bars

// MMYY of a month 01-12.
bool IsPeriod(std::string_view period) {
  // The length test guards the indexing below. Any two digits pass as the year, while 0026 and
  // 1326 fail on the month.
  if (period.size() != 4 || period.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int month = (period[0] - '0') * 10 + (period[1] - '0');
  return month >= 1 && month <= 12;
}

// An amount as the statements print it, without the blanks of its
// picture's width.
std::string MoneyLabel(double v) { return TrimBlanks(StatementMoney(v)); }

// 1, 2, 2.5 or 5 times a power of ten, at least a dollar.
double RoundStep(double range) {
  const double raw = range / kAxisSteps;
  // Negated so that NaN, like a range of up to six dollars, ends here with a step of 1 and never
  // reaches the logarithm.
  if (!(raw > 1)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 2.5, 5.0})
    if (raw <= m * power) return m * power;
  // A range of 50000 gives raw 8333.33 and power 1000; even 5 * 1000 is too small, so the step is
  // 10000.
  return 10 * power;
}

PdfColumnChart MonthChart(const StatementCharts& charts) {
  PdfColumnChart c;
  c.title = "Income and Expenses by Month";
  std::vector<std::string> periods;
  for (const MonthFigures& m : charts.months) periods.push_back(m.period);
  c.categories = MonthCaptions(periods, kCategoryRoom);
  c.bars = {{"Income", {}}, {"Expenses", {}}};
  c.line = PdfSeries{"Net Income", {}};
  double low = 0, high = 0;
  // Each month adds one value to drawn, both bars and the line, keeping them matched by index; an
  // absent month adds zeros marked as not drawn.
  for (const MonthFigures& m : charts.months) {
    c.drawn.push_back(m.present);
    c.bars[0].values.push_back(m.present ? m.income : 0);
    c.bars[1].values.push_back(m.present ? m.expenses : 0);
    c.line->values.push_back(m.present ? m.net() : 0);
    if (m.present) {
      low = std::min({low, m.income, m.expenses, m.net()});
      high = std::max({high, m.income, m.expenses, m.net()});
    } else {
      c.notes.push_back("No bar for " + MonthCaptionForms(m.period).front() + ": " + m.fileName + ", " + m.problem);
    }
  }
  c.ticks = MoneyTicks(low, high);
  return c;
}

PdfPairChart BudgetChart(const StatementCharts& charts) {
  PdfPairChart p;
  p.title = "Budget and Actual, Year to Date";
  p.first.name = "Budget";
  p.second.name = "Actual";
  p.remarkCaption = "Variance";
  double low = 0, high = 0;
  for (const BudgetFigures& b : charts.budgets) {
    p.items.push_back(Cp437ToUtf8(b.description));
    p.first.values.push_back(b.budget);
    p.second.values.push_back(b.actual);
    // The variance is text beside the pair, not a plotted value, so it stays out of the axis
    // range.
    p.remarks.push_back(MoneyLabel(b.variance()));
    low = std::min({low, b.budget, b.actual});
    high = std::max({high, b.budget, b.actual});
  }
  p.ticks = MoneyTicks(low, high);
  p.notes = {"Variance: actual less budget, income and expenses each shown positive."};
  return p;
}

}  // namespace

std::vector<PdfTick> MoneyTicks(double low, double high) {
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (!std::isfinite(low) || !std::isfinite(high)) return {};
  const double step = RoundStep(high - low);
  std::vector<PdfTick> ticks;
  // Rounding outward to whole steps keeps both ends on the axis: -3000 to 20000 gives step 5000,
  // first -1 and last 4, so ticks from -5000 to 20000. When all amounts are zero, first + 1 still
  // yields two ticks, 0 and 1.
  const long long first = static_cast<long long>(std::floor(low / step));
  const long long last = std::max(static_cast<long long>(std::ceil(high / step)), first + 1);
  for (long long k = first; k <= last; ++k) {
    const double v = static_cast<double>(k) * step;
    ticks.push_back({v, MoneyLabel(v)});
  }
  return ticks;
}

std::optional<PdfChartPage> StatementChartPage(const StatementCharts& charts, std::string_view company,
                                               std::string_view period) {
  if (!charts.HasMonths() && !charts.HasBudgets()) return std::nullopt;
  PdfChartPage page;
  page.heading = {Cp437ToUtf8(TrimTrailingBlanks(company)), "Charts of the Fiscal Year to " + PeriodEndText(period)};
  if (charts.HasMonths()) page.columns = MonthChart(charts);
  if (charts.HasBudgets()) page.pairs = BudgetChart(charts);
  return page;
}

std::vector<MonthLedger> FiscalYearLedgers(RecordFiles& files, const StatementPlace& place,
                                           const StatementSources& sources) {
  std::vector<MonthLedger> months;
  for (const std::string& period : FiscalYearPeriods(place.period, sources.header.FiscalYearEndMonth())) {
    if (period != place.period) {
      months.push_back(ReadMonthLedger(files, place, period));
      continue;
    }
    // This month is copied from the sources already in memory, so the chart rests on the same
    // accounts as the statements. The reference must not outlive this pass, since adding another
    // month may move the elements.
    MonthLedger& own = months.emplace_back();
    own.period = period;
    own.fileName = place.prefix + place.designation + period + ".GL1";
    own.present = true;
    own.header = sources.header;
    own.accounts = sources.accounts;
  }
  return months;
}

std::optional<PdfChartPage> ReadStatementChartPage(RecordFiles& files, const StatementPlace& place,
                                                   const StatementSources& sources, const Statement& statement) {
  if (!IsPeriod(place.period)) return std::nullopt;  // no months to chart
  const FsSectionRules sections = ReadFsSectionRules(files, place.systemPath);
  const StatementCharts charts =
      ComputeStatementCharts(FiscalYearLedgers(files, place, sources), statement, sources, sections);
  return StatementChartPage(charts, sources.header.CompanyName(), place.period);
}

}  // namespace qm
