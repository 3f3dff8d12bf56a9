// The charts' figures from a small client on disk: a ledger for each month
// of the fiscal year so far (some missing or damaged), the budget file or
// none, and the standard statements made of them.
#include "statements/statement_charts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "formats/ledger_test_util.h"
#include "qmlib/os/mem_file_env.h"
#include "statements/file_slots.h"
#include "statements/standard_statements.h"
#include "statements/statement_chart_page.h"
#include "statements/statement_files.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

// The chart of accounts, and each account's activity in fiscal month m
// (January 1986 is month 1; the year ends in December).  Cash takes the
// other side of every posting, so each month's ledger is in balance.
struct ChartAccount {
  const char* number;
  const char* fsLine;
  double (*activity)(int m);
};
const ChartAccount kChart[] = {
    {"1000", " 1", nullptr},
    {"3000", "40", [](int) { return 0.0; }},
    {"4000", "50", [](int m) { return -1000.0 * m; }},  // sales
    {"4100", "51", [](int m) { return -100.0 * m; }},   // service revenue, no budget
    {"5000", "60", [](int m) { return 600.0 * m; }},    // cost of sales, no budget
    {"6000", "70", [](int) { return 400.0; }},          // rent
};
double Income(int m) { return 1100.0 * m; }
double Expenses(int m) { return 600.0 * m + 400; }
// The budgets, as entered (income negative, as the ledger keeps it).
constexpr double kSalesBudget = -1200, kRentBudget = 350;

std::string Period(int m) { return "0" + std::to_string(m) + "86"; }

// Month m's ledger; `scale` 0 leaves every account unmoved.
std::vector<uint8_t> Ledger(int m, double scale) {
  LedgerHeader header = MakeHeader("Acme Supply");
  header.SetLastRecordInUse(static_cast<int>(std::size(kChart)) + 1);
  std::vector<uint8_t> out(header.bytes.begin(), header.bytes.end());
  double others = 0, othersToDate = 0;
  for (const ChartAccount& a : kChart)
    if (a.activity != nullptr) {
      others += scale * a.activity(m);
      for (int k = 1; k <= m; ++k) othersToDate += scale * a.activity(k);
    }
  for (const ChartAccount& a : kChart) {
    double activity = -others, balance = 5000 - othersToDate;
    if (a.activity != nullptr) {
      activity = scale * a.activity(m);
      balance = 0;
      for (int k = 1; k <= m; ++k) balance += scale * a.activity(k);
      if (std::string(a.number) == "3000") balance = -5000;
    }
    AccountRecord r = MakeAccount({a.number, "", balance, a.fsLine});
    r.SetPeriodActivity(activity);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  const AccountRecord slot = AccountRecord::EmptySlot();
  out.insert(out.end(), slot.bytes.begin(), slot.bytes.end());
  return out;
}

std::vector<uint8_t> BudgetFile() {
  std::vector<uint8_t> out;
  for (const auto& [account, monthly] : {std::pair{"4000", kSalesBudget}, std::pair{"6000", kRentBudget}}) {
    BudgetRecord b = BudgetRecord::New(account, "", "");
    for (int m = 1; m <= kBudgetMonths; ++m) b.SetMonthBudget(m, monthly);
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  }
  return out;
}

struct Case {
  const char* name;
  int month;             // the statements' fiscal month
  std::set<int> onDisk;  // the earlier months with a ledger
  int damaged = 0;       // one of them cut short (0: none)
  bool budgets = true;   // a budget file
  double scale = 1;      // 0: nothing posted to any account
};

const Case kCases[] = {
    {"FirstMonthOneBar", 1, {}},
    {"EveryMonth", 3, {1, 2}},
    {"MissingMonth", 3, {1}},
    {"DamagedMonth", 3, {1, 2}, 2},
    {"NoBudgets", 2, {1}, 0, false},
    {"NothingPostedStillShowsTheBudgets", 2, {1}, 0, true, 0},
    {"NoIncomeStatementDataNoPage", 1, {}, 0, false, 0},
};

class StatementChartsTest : public ::testing::TestWithParam<Case> {};

TEST_P(StatementChartsTest, MonthsBudgetsAndThePage) {
  const Case& c = GetParam();
  MemFileEnv env;
  env.MakeDirectories("/h/C/QM/DATA");
  for (int m = 1; m <= c.month; ++m) {
    if (m < c.month && !c.onDisk.count(m)) continue;
    std::vector<uint8_t> bytes = Ledger(m, c.scale);
    if (m == c.damaged) bytes.resize(bytes.size() - 9);
    env.SetContents("/h/C/QM/DATA/CAB" + Period(m) + ".GL1", bytes);
  }
  if (c.budgets) env.SetContents("/h/C/QM/DATA/CAB.GL9", BudgetFile());
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  const StatementPlace place{"C:\\QM\\DATA\\", "C:\\QM\\", "C", "AB", Period(c.month)};
  std::optional<LoadedSources> loaded = LoadStatementSources(files, kStatementFile, place);
  ASSERT_TRUE(loaded);
  MakeStandardStatements(loaded->sources, SecondPair::kYearToDate);
  StatementOptions options;
  options.fiscalMonth = c.month;
  const Statement statement = ComputeStatement(loaded->sources, options);

  const StatementCharts charts =
      ComputeStatementCharts(FiscalYearLedgers(files, place, loaded->sources), statement, loaded->sources, {});
  ASSERT_EQ(charts.months.size(), static_cast<size_t>(c.month));
  for (int m = 1; m <= c.month; ++m) {
    const MonthFigures& f = charts.months[static_cast<size_t>(m - 1)];
    EXPECT_EQ(f.period, Period(m));
    const bool present = m == c.month || (c.onDisk.count(m) && m != c.damaged);
    ASSERT_EQ(f.present, present) << m;
    if (present) {
      EXPECT_DOUBLE_EQ(f.income, c.scale * Income(m)) << m;
      EXPECT_DOUBLE_EQ(f.expenses, c.scale * Expenses(m)) << m;
      EXPECT_DOUBLE_EQ(f.net(), c.scale * (Income(m) - Expenses(m))) << m;
    } else {
      EXPECT_EQ(f.fileName, "CAB" + Period(m) + ".GL1");
      EXPECT_EQ(f.problem == "no ledger", m != c.damaged) << f.problem;
    }
  }

  if (c.budgets) {
    // The two budgeted lines of the income statement, year to date.
    ASSERT_EQ(charts.budgets.size(), 2u);
    double salesToDate = 0;
    for (int m = 1; m <= c.month; ++m) salesToDate -= c.scale * kChart[2].activity(m);
    EXPECT_EQ(charts.budgets[0].description, "F/S Line 50");
    EXPECT_DOUBLE_EQ(charts.budgets[0].budget, -kSalesBudget * c.month);
    EXPECT_DOUBLE_EQ(charts.budgets[0].actual, salesToDate);
    EXPECT_EQ(charts.budgets[1].description, "F/S Line 70");
    EXPECT_DOUBLE_EQ(charts.budgets[1].budget, kRentBudget * c.month);
    EXPECT_DOUBLE_EQ(charts.budgets[1].variance(), c.scale * 400 * c.month - kRentBudget * c.month);
  } else {
    EXPECT_TRUE(charts.budgets.empty());
  }

  // Read whole: the same page; without a month to read to, none.
  EXPECT_EQ(ReadStatementChartPage(files, place, loaded->sources, statement).has_value(), c.scale != 0 || c.budgets);
  for (const char* notAPeriod : {"", "1386", "03-6"}) {
    StatementPlace odd = place;
    odd.period = notAPeriod;
    EXPECT_FALSE(ReadStatementChartPage(files, odd, loaded->sources, statement)) << notAPeriod;
  }

  const std::optional<PdfChartPage> page = StatementChartPage(charts, "Acme Supply", place.period);
  ASSERT_EQ(page.has_value(), c.scale != 0 || c.budgets);
  if (!page) return;
  EXPECT_EQ(page->columns.has_value(), c.scale != 0);
  EXPECT_EQ(page->pairs.has_value(), c.budgets);
  if (page->columns) {
    const PdfColumnChart& months = *page->columns;
    ASSERT_EQ(months.categories.size(), static_cast<size_t>(c.month));
    const char* const captions[] = {"Jan 1986", "Feb 1986", "Mar 1986"};
    for (int m = 1; m <= c.month; ++m) EXPECT_EQ(months.categories[static_cast<size_t>(m - 1)], captions[m - 1]);
    size_t absent = 0;
    for (int m = 1; m <= c.month; ++m)
      if (!charts.months[static_cast<size_t>(m - 1)].present) {
        ASSERT_LT(absent, months.notes.size());
        EXPECT_NE(months.notes[absent].find("CAB" + Period(m) + ".GL1"), std::string::npos) << months.notes[absent];
        ++absent;
      }
    EXPECT_EQ(months.notes.size(), absent);
    for (size_t k = 0; k < charts.months.size(); ++k) EXPECT_EQ(months.drawn[k], charts.months[k].present);
  }
  if (page->pairs) {
    // Each variance beside its pair in the statements' money picture.
    for (size_t k = 0; k < charts.budgets.size(); ++k)
      EXPECT_EQ(page->pairs->remarks[k], TrimBlanks(StatementMoney(charts.budgets[k].variance())));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementChartsTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The value axis: round steps through 0 covering the amounts, labelled as
// the statements print money (a trailing minus, "$0.00" at 0).
TEST(StatementCharts, TheMoneyAxisTakesRoundStepsThroughZero) {
  struct Range {
    double low, high;
  };
  for (const Range r : {Range{0, 14000}, Range{-1234.5, 15000}, Range{-80, -20}, Range{0, 0.4}, Range{0, 0}}) {
    const std::vector<PdfTick> ticks = MoneyTicks(r.low, r.high);
    ASSERT_GE(ticks.size(), 2u) << r.low;
    ASSERT_LE(ticks.size(), 12u) << r.low;
    EXPECT_LE(ticks.front().value, std::min(r.low, 0.0));
    EXPECT_GE(ticks.back().value, std::max(r.high, 0.0));
    const double step = ticks[1].value - ticks[0].value;
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 2.5 || mantissa == 5) << step;
    bool zero = false;
    for (const PdfTick& t : ticks) {
      EXPECT_DOUBLE_EQ(t.value - ticks.front().value, step * std::round((t.value - ticks.front().value) / step));
      if (t.value == 0) {
        zero = true;
        EXPECT_EQ(t.label, "$0.00");
      }
    }
    EXPECT_TRUE(zero) << r.low;
  }
  const std::vector<PdfTick> ticks = MoneyTicks(-1234.5, 15000);
  EXPECT_EQ(ticks.front().label, "$5,000.00-");
  EXPECT_EQ(ticks.back().label, "$15,000.00");
}

}  // namespace
}  // namespace qm
