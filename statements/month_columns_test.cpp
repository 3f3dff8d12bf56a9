// The twelve-month income statement on the history client's own ledgers:
// each month's column from that month's ledger, the year to date beside
// them, and the months that cannot be read or do not add up named.
#include "statements/month_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"
#include "statements/history_fixture.h"
#include "statements/standard_statements.h"

namespace qm {
namespace {

constexpr const char* kData = "/h/C/QM/DATA";

class MonthColumnsTest : public ::testing::Test {
 protected:
  MonthColumnsTest() : drives_(env_, "/h"), files_(drives_, 0) { history::WriteHistoryClient(env_, kData); }

  std::string Path(int k) const { return std::string(kData) + "/" + history::LedgerName(k); }

  // The twelve-month statement for month k.
  TwelveMonthStatement Compute(int k, bool suppressZeroLines = false) {
    StatementPlace place;
    place.dataPath = "C:\\QM\\DATA\\";
    place.systemPath = "C:\\QM\\";
    place.designation = history::kDesignation;
    place.period = history::Period(k);
    std::optional<LoadedSources> loaded = LoadStatementSources(files_, 1, place);
    EXPECT_TRUE(loaded.has_value());
    if (!loaded->hasReportFile) MakeStandardStatements(loaded->sources, SecondPair::kYearToDate);
    TwelveMonthOptions options;
    options.period = place.period;
    options.ledgerName = history::LedgerName(k);
    options.suppressZeroLines = suppressZeroLines;
    options.reportDate = PeriodEndText(place.period);
    return ComputeTwelveMonthStatement(
        loaded->sources, ReadEarlierMonths(files_, place, loaded->sources.header.FiscalYearEndMonth()), options);
  }

  // Rewrites month k's ledger with `change` applied to its account records.
  void ChangeLedger(int k, const std::function<void(std::vector<AccountRecord>&)>& change) {
    const std::vector<uint8_t> bytes = env_.Contents(Path(k));
    std::vector<AccountRecord> accounts;
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= bytes.size(); at += kLedgerRecordLength)
      accounts.push_back(AccountRecord::From(bytes.data() + at));
    change(accounts);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + kLedgerRecordLength);
    for (const AccountRecord& a : accounts) out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    env_.SetContents(Path(k), out);
  }

  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

const MonthLine& Line(const TwelveMonthStatement& st, int page, int line) {
  for (const MonthLine& m : st.lines)
    if (m.page == page && m.line == line) return m;
  static const MonthLine none;
  ADD_FAILURE() << "no line " << page << "-" << line;
  return none;
}

bool HasRow(const TwelveMonthStatement& st, const std::string& row) {
  return std::find(st.checkRows.begin(), st.checkRows.end(), row) != st.checkRows.end();
}

// The income statement's lines: (page, line), the F/S lines they add up
// (a subtotal or total its lines above), the "+/-" sign.
struct LineCase {
  int page, line, from, to;
  double sign;
};
const LineCase kIncomeLines[] = {
    {2, 3, 50, 50, -1},   // Sales
    {2, 4, 51, 51, -1},   // Service Revenue, opened in February 1986
    {2, 5, 50, 51, -1},   // Total Revenue
    {2, 7, 70, 79, +1},   // Operating Expenses
    {2, 8, 60, 79, +1},   // Total Expenses
    {2, 10, 50, 99, -1},  // Net Income
};

TEST_F(MonthColumnsTest, EachMonthFromItsOwnLedgerAndTheYearToDateBeside) {
  for (const int k : {12, 14, 23}) {
    SCOPED_TRACE("to " + history::Period(k));
    const TwelveMonthStatement st = Compute(k);
    const int yearStart = k / 12 * 12;
    ASSERT_EQ(st.months.size(), static_cast<size_t>(k - yearStart + 1));
    EXPECT_TRUE(st.complete());
    EXPECT_TRUE(st.foots);
    for (const LineCase& l : kIncomeLines) {
      SCOPED_TRACE("line " + std::to_string(l.page) + "-" + std::to_string(l.line));
      const MonthLine& m = Line(st, l.page, l.line);
      ASSERT_EQ(m.months.size(), st.months.size());
      for (size_t j = 0; j < m.months.size(); ++j) {
        ASSERT_TRUE(m.months[j].has_value()) << j;
        EXPECT_NEAR(*m.months[j], l.sign * history::FsLinesTotal(l.from, l.to, yearStart + static_cast<int>(j), false),
                    0.005)
            << st.months[j].period;
      }
      ASSERT_TRUE(m.yearToDate.has_value());
      EXPECT_NEAR(*m.yearToDate, l.sign * history::FsLinesTotal(l.from, l.to, k, true), 0.005);
    }
    EXPECT_TRUE(HasRow(st, "  Every account with a balance or period activity is on one line in every month."));
    for (const std::string& row : st.checkRows) EXPECT_EQ(row.find("add up"), std::string::npos) << row;

    // Only the income statement, wide enough for every column, captioned
    // by month in one form.
    ASSERT_EQ(st.pages.size(), 1u);
    EXPECT_EQ(st.pages[0].page, 2);
    const std::string* captions = nullptr;
    for (const std::string& row : st.pages[0].rows) {
      EXPECT_LE(row.size(), static_cast<size_t>(st.pages[0].width)) << row;
      EXPECT_EQ(row.find("Year to Date      %"), std::string::npos) << "the one-month caption stays out";
      if (row.find("Year to Date") != std::string::npos) captions = &row;
    }
    ASSERT_NE(captions, nullptr);
    size_t at = 0;
    for (const MonthColumn& m : st.months) {
      EXPECT_EQ(m.caption.substr(m.caption.size() - 4), "19" + m.period.substr(2)) << m.caption;
      const size_t found = captions->find(m.caption, at);
      ASSERT_NE(found, std::string::npos) << m.caption << " in\n" << *captions;
      at = found + m.caption.size();
    }
    EXPECT_GT(captions->find("Year to Date"), at) << "the year to date last";
    if (k == 23) {
      EXPECT_GT(st.pages[0].width, 180) << "twelve months and the year";
    }
  }
}

TEST_F(MonthColumnsTest, TheStandardIncomeStatementForAClientWithoutAReportFile) {
  env_.Remove(std::string(kData) + "/CHX.GL5");
  const TwelveMonthStatement st = Compute(14);
  ASSERT_TRUE(st.hasIncomeStatement);
  const MonthLine* net = nullptr;
  for (const MonthLine& m : st.lines)
    if (m.description == "NET INCOME (LOSS)") net = &m;
  ASSERT_NE(net, nullptr);
  for (size_t j = 0; j < 3; ++j)
    EXPECT_NEAR(*net->months[j], -history::FsLinesTotal(50, 99, 12 + static_cast<int>(j), false), 0.005);
  for (const StatementPage& page : st.pages)
    for (const std::string& row : page.rows) EXPECT_EQ(row.find("BALANCE SHEET"), std::string::npos);
}

// A month whose ledger is missing or damaged: named, its column blank on
// every line (nothing counted for it), the others and the year to date as
// they are.
TEST_F(MonthColumnsTest, AMonthMissingOrDamagedIsNamedAndItsColumnBlank) {
  struct Case {
    const char* what;
    std::function<void()> harm;
    const char* said;
  };
  const Case cases[] = {
      {"missing", [&] { env_.Remove(Path(13)); }, "no ledger"},
      {"cut short",
       [&] {
         std::vector<uint8_t> bytes = env_.Contents(Path(13));
         bytes.resize(bytes.size() - 100);
         env_.SetContents(Path(13), bytes);
       },
       "record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history::WriteHistoryClient(env_, kData);
    c.harm();
    const TwelveMonthStatement st = Compute(14);
    EXPECT_FALSE(st.complete());
    ASSERT_EQ(st.months.size(), 3u);
    EXPECT_FALSE(st.months[1].present);
    bool named = false;
    for (const std::string& row : st.checkRows)
      named |= row.find("February 1986 (CHX0286.GL1): ") == 2 && row.find(c.said) != std::string::npos &&
               row.find("its column is blank") != std::string::npos;
    EXPECT_TRUE(named);
    for (const LineCase& l : kIncomeLines) {
      const MonthLine& m = Line(st, l.page, l.line);
      EXPECT_FALSE(m.months[1].has_value());
      EXPECT_NEAR(*m.months[0], l.sign * history::FsLinesTotal(l.from, l.to, 12, false), 0.005);
      EXPECT_NEAR(*m.yearToDate, l.sign * history::FsLinesTotal(l.from, l.to, 14, true), 0.005);
    }
    for (const std::string& row : st.checkRows) EXPECT_EQ(row.find("add up"), std::string::npos) << row;
  }
}

// Charts that differ between the months: an account of one month on no
// line is named for that month alone, and a month changed after the next
// started no longer adds up to the year to date.
TEST_F(MonthColumnsTest, AChartDifferingBetweenMonthsIsCheckedMonthByMonth) {
  ChangeLedger(13, [](std::vector<AccountRecord>& accounts) {
    AccountRecord interest = accounts.front();
    interest.SetAccountNumber("7000");
    interest.SetAccountName("Interest Expense");
    interest.SetFsLineText("80");
    interest.SetPeriodActivity(25);
    interest.SetBalance(25);
    // After the last account, before the empty slots.
    const auto slot = std::find_if(accounts.begin(), accounts.end(), [](const AccountRecord& a) { return !a.InUse(); });
    accounts.insert(slot, interest);
  });
  const TwelveMonthStatement extra = Compute(14);
  EXPECT_FALSE(extra.foots);
  const auto feb = std::find(extra.checkRows.begin(), extra.checkRows.end(), "  February 1986 (CHX0286.GL1):");
  ASSERT_NE(feb, extra.checkRows.end());
  ASSERT_LT(feb + 2, extra.checkRows.end());
  EXPECT_EQ(*(feb + 1), "    Accounts on no line of the statement:");
  EXPECT_NE((feb + 2)->find("7000"), std::string::npos);
  for (const std::string& row : extra.checkRows) EXPECT_EQ(row.find("January 1986 ("), std::string::npos) << row;

  history::WriteHistoryClient(env_, kData);
  ChangeLedger(13, [](std::vector<AccountRecord>& accounts) {
    for (AccountRecord& a : accounts)
      if (TrimTrailingBlanks(a.AccountNumber()) == "4000") a.SetPeriodActivity(a.PeriodActivity() - 100);
  });
  const TwelveMonthStatement changed = Compute(14);
  std::vector<std::string> sums;
  for (const std::string& row : changed.checkRows)
    if (row.find("add up") != std::string::npos) sums.push_back(row);
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums[0].find("  Page 2 line 3 Sales: the months add up to "), 0u) << sums[0];
}

// Lines all zero in every month are left out when asked, and the rest
// move up.
TEST_F(MonthColumnsTest, ZeroLinesLeftOutWhenAsked) {
  // In January 1986 Service Revenue is not yet in the chart: 0 all along.
  auto rowsWith = [](const TwelveMonthStatement& st, const char* text) {
    int n = 0;
    for (const StatementPage& page : st.pages)
      for (const std::string& row : page.rows) n += row.find(text) != std::string::npos;
    return n;
  };
  EXPECT_EQ(rowsWith(Compute(12), "Service Revenue"), 1);
  const TwelveMonthStatement left = Compute(12, true);
  EXPECT_EQ(rowsWith(left, "Service Revenue"), 0);
  EXPECT_EQ(rowsWith(left, "Net Income"), 1);
  EXPECT_EQ(Compute(12).pages[0].rows.size(), left.pages[0].rows.size() + 1);
}

}  // namespace
}  // namespace qm
