// Last year beside this year: the second pair read from last year's ledger
// of the same month, on the history client's own ledgers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"
#include "records/picture.h"
#include "statements/history_fixture.h"
#include "statements/standard_statements.h"
#include "statements/statement_files.h"

namespace qm {
namespace {

constexpr const char* kData = "/h/C/QM/DATA";

class LastYearTest : public ::testing::Test {
 protected:
  LastYearTest() : drives_(env_, "/h"), files_(drives_, 0) { history::WriteHistoryClient(env_, kData); }

  StatementPlace Place(int k) const {
    StatementPlace place;
    place.dataPath = "C:\\QM\\DATA\\";
    place.systemPath = "C:\\QM\\";
    place.designation = history::kDesignation;
    place.period = history::Period(k);
    return place;
  }

  // The statements of month k with last year's ledger read for them.
  Statement Compute(int k, SecondPair pair, bool standard = false) {
    std::optional<LoadedSources> loaded = LoadStatementSources(files_, 1, Place(k));
    EXPECT_TRUE(loaded.has_value());
    sources_ = loaded->sources;
    LoadLastYear(files_, Place(k), sources_);
    if (standard) MakeStandardStatements(sources_, pair);
    StatementOptions options;
    options.second = pair;
    options.reportDate = PeriodEndText(history::Period(k));
    options.fiscalMonth = k % 12 + 1;
    return ComputeStatement(sources_, options);
  }

  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
  StatementSources sources_;
};

double Sum(int from, int to, int k, bool balances) { return history::FsLinesTotal(from, to, k, balances); }

const ComputedLine& Line(const Statement& st, int page, int line) {
  for (const ComputedLine& c : st.lines)
    if (c.page == page && c.line == line) return c;
  static const ComputedLine none;
  ADD_FAILURE() << "no line " << page << "-" << line;
  return none;
}

// The second pair of a report-file line: (page, line), its F/S lines, its
// "+/-" sign.
struct LineCase {
  int page, line, from, to;
  double sign;
};
const LineCase kIncomeLines[] = {
    {2, 3, 50, 50, -1},   // Sales
    {2, 4, 51, 51, -1},   // Service Revenue: opened this February, nothing last year
    {2, 7, 70, 79, +1},   // Operating Expenses: last year's Telephone on it too
    {2, 10, 50, 99, -1},  // Net Income
};

TEST_F(LastYearTest, LastYearsMonthItsYearToDateAndTheVarianceOnEveryLine) {
  struct Case {
    SecondPair pair;
    int k;  // the statements' month
  };
  const Case cases[] = {{SecondPair::kLastYearMonth, 14},  {SecondPair::kLastYearToDate, 14},
                        {SecondPair::kYearVariance, 14},   {SecondPair::kLastYearMonth, 23},
                        {SecondPair::kLastYearToDate, 13}, {SecondPair::kYearVariance, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SecondPairName(c.pair)) + " in " + history::Period(c.k));
    const Statement st = Compute(c.k, c.pair);
    EXPECT_FALSE(st.lastYearBlank);
    EXPECT_TRUE(st.ledgerNotes.empty()) << st.ledgerNotes[0];
    const int ly = c.k - 12;
    for (const LineCase& l : kIncomeLines) {
      SCOPED_TRACE("line " + std::to_string(l.page) + "-" + std::to_string(l.line));
      const ComputedLine& line = Line(st, l.page, l.line);
      const double month = l.sign * Sum(l.from, l.to, ly, false);
      const double lastYtd = l.sign * Sum(l.from, l.to, ly, true);
      const double ytd = l.sign * Sum(l.from, l.to, c.k, true);
      ASSERT_TRUE(line.column[3].has_value());
      EXPECT_NEAR(*line.column[1], l.sign * Sum(l.from, l.to, c.k, false), 0.005) << "this month stays";
      if (c.pair == SecondPair::kLastYearMonth) {
        EXPECT_NEAR(*line.column[3], month, 0.005);
      } else if (c.pair == SecondPair::kLastYearToDate) {
        EXPECT_NEAR(*line.column[3], lastYtd, 0.005);
      } else {
        EXPECT_NEAR(*line.column[3], ytd - lastYtd, 0.005);
        // The variance as a percentage of last year's; none against 0.
        if (std::fabs(lastYtd) > 0.005) {
          ASSERT_TRUE(line.column[4].has_value());
          EXPECT_NEAR(*line.column[4], (ytd - lastYtd) / std::fabs(lastYtd) * 100, 0.005);
        } else {
          EXPECT_FALSE(line.column[4].has_value());
        }
      }
    }
    // The balance sheet shows last year's balances whichever was chosen.
    const ComputedLine& assets = Line(st, 1, 2);
    EXPECT_EQ(assets.second, SecondPair::kLastYearMonth);
    EXPECT_NEAR(*assets.column[3], Sum(1, 19, ly, true), 0.005);
    EXPECT_NEAR(*Line(st, 1, 6).column[3], -Sum(50, 99, ly, true), 0.005) << "last year's income to date";
    EXPECT_TRUE(st.foots());
    EXPECT_TRUE(st.balances());
  }
}

// An account of last year that this year's chart lacks still counts on the
// line that held it, and the line's detail lists it.
TEST_F(LastYearTest, AnAccountOnlyLastYearCountsOnItsLineAndInTheDetail) {
  const Statement st = Compute(14, SecondPair::kLastYearMonth);
  const ComputedLine& expenses = Line(st, 2, 7);
  ASSERT_EQ(expenses.lastYearOnly.size(), 1u);
  EXPECT_EQ(TrimTrailingBlanks(
                sources_.lastYear->accounts[static_cast<size_t>(expenses.lastYearOnly[0].account)].AccountNumber()),
            "6100");
  EXPECT_NEAR(expenses.lastYearOnly[0].amounts.lastYearMonth, history::Activity("6100", 2), 0.005);
  ASSERT_EQ(expenses.accounts.size(), 1u) << "this year only Rent";
  EXPECT_NEAR(expenses.accounts[0].amounts.lastYearMonth, history::Activity("6000", 2), 0.005);
}

// The caption names last year's month, ends where the amounts below it end
// and fits the room the report's own caption had.
TEST_F(LastYearTest, CaptionsNameTheMonthAndYearWithinTheirColumn) {
  struct Case {
    SecondPair pair;
    const char* income;   // over the income statement's second pair
    const char* balance;  // over the balance sheet's
  };
  const Case cases[] = {
      {SecondPair::kLastYearMonth, "March 1985", "March 1985"},
      {SecondPair::kLastYearToDate, "YTD Mar 1985", "March 1985"},
      {SecondPair::kYearVariance, "Var. to 1985", "March 1985"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.income);
    const Statement st = Compute(14, c.pair);
    for (const StatementPage& page : st.pages) {
      const std::string caption = page.page == 1 ? c.balance : c.income;
      std::string captionRow, amountRow, amount;
      for (size_t r = 0; r < page.rows.size(); ++r) {
        if (page.rows[r].find(caption) != std::string::npos) captionRow = page.rows[r];
        if (page.rowLine[r] < 0) continue;
        const ComputedLine& line = st.lines[static_cast<size_t>(page.rowLine[r])];
        if (line.line != (page.page == 1 ? 2 : 3)) continue;
        amountRow = page.rows[r];
        amount = TrimBlanks(FormatPicture("#,###,###.##", std::fabs(*line.column[3])));
      }
      ASSERT_FALSE(captionRow.empty()) << "page " << page.page;
      ASSERT_FALSE(amountRow.empty());
      EXPECT_EQ(captionRow.find("Year to Date"), std::string::npos) << captionRow;
      // The caption ends where the second pair's amount does (the last of
      // the amounts on its row but a percentage).
      const size_t end = captionRow.find(caption) + std::string(caption).size();
      EXPECT_EQ(end, amountRow.rfind(amount) + amount.size()) << captionRow << "\n" << amountRow;
    }
  }
  // The standard statements caption their second pair the same way.
  const Statement standard = Compute(14, SecondPair::kLastYearToDate, true);
  bool income = false, balance = false;
  for (const StatementPage& page : standard.pages)
    for (const std::string& row : page.rows) {
      income |= row.find("Current Period") != std::string::npos && row.find("YTD Mar 1985") != std::string::npos;
      balance |= row.find("Current") != std::string::npos && row.find("March 1985") != std::string::npos &&
                 row.find("Prior Month") == std::string::npos;
    }
  EXPECT_TRUE(income);
  EXPECT_TRUE(balance);
}

// Last year's accounts are checked as this year's are: the standard
// statements give last year's F/S lines lines of their own when they know
// last year's ledger, and made without it they leave Telephone (on its F/S
// line only last year) out, which the checks name.
TEST_F(LastYearTest, LastYearsAccountsEachOnOneLine) {
  for (const bool lastYearKnown : {true, false}) {
    SCOPED_TRACE(lastYearKnown ? "standard statements made knowing last year" : "made without it");
    std::optional<LoadedSources> loaded = LoadStatementSources(files_, 1, Place(14));
    ASSERT_TRUE(loaded);
    StatementSources& s = loaded->sources;
    if (lastYearKnown) LoadLastYear(files_, Place(14), s);
    MakeStandardStatements(s, SecondPair::kLastYearToDate);
    if (!lastYearKnown) LoadLastYear(files_, Place(14), s);
    StatementOptions options;
    options.second = SecondPair::kLastYearToDate;
    const Statement st = ComputeStatement(s, options);
    EXPECT_EQ(st.lastYearFoots, lastYearKnown);
    const ComputedLine* net = nullptr;
    for (const ComputedLine& c : st.lines)
      if (c.description == "NET INCOME (LOSS)") net = &c;
    ASSERT_NE(net, nullptr);
    if (lastYearKnown) {
      EXPECT_TRUE(st.ledgerNotes.empty()) << st.ledgerNotes[0];
      EXPECT_NEAR(*net->column[3], -Sum(50, 99, 2, true), 0.005);
    } else {
      ASSERT_EQ(st.ledgerNotes.size(), 1u);
      EXPECT_EQ(st.ledgerNotes[0], "Last year's accounts on no line of STATEMENT OF INCOME: 6100 Telephone.");
    }
  }
}

// A last-year ledger that is missing or damaged: named in the checks, last
// year's columns blank on every line (never zeros), this year's as they
// are, and the file left as it was.
TEST_F(LastYearTest, AMissingOrDamagedLastYearLedgerIsNamedAndItsColumnsBlank) {
  const std::string path = std::string(kData) + "/" + history::LedgerName(2);
  struct Case {
    const char* what;
    std::function<void(MemFileEnv&)> harm;
    const char* named;  // in the note
  };
  const Case cases[] = {
      {"missing", [&](MemFileEnv& env) { env.Remove(path); }, "no ledger"},
      {"cut short",
       [&](MemFileEnv& env) {
         std::vector<uint8_t> bytes = env.Contents(path);
         bytes.resize(bytes.size() - 7);
         env.SetContents(path, bytes);
       },
       "record"},
      {"an amount of no ledger",
       [&](MemFileEnv& env) {
         std::vector<uint8_t> bytes = env.Contents(path);
         std::fill(bytes.begin() + 2 * kLedgerRecordLength + 60, bytes.begin() + 2 * kLedgerRecordLength + 68, 0xFF);
         env.SetContents(path, bytes);
       },
       "record 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history::WriteHistoryClient(env_, kData);
    c.harm(env_);
    const bool existed = env_.Exists(path);
    const std::vector<uint8_t> before = existed ? env_.Contents(path) : std::vector<uint8_t>{};
    for (const SecondPair pair : {SecondPair::kLastYearMonth, SecondPair::kYearVariance}) {
      const Statement st = Compute(14, pair);
      EXPECT_TRUE(st.lastYearBlank);
      ASSERT_EQ(st.ledgerNotes.size(), 1u);
      EXPECT_NE(st.ledgerNotes[0].find(history::LedgerName(2)), std::string::npos) << st.ledgerNotes[0];
      EXPECT_NE(st.ledgerNotes[0].find(c.named), std::string::npos) << st.ledgerNotes[0];
      // The check rows carry it whole, broken between words.
      const auto heading = std::find(st.checkRows.begin(), st.checkRows.end(), "Last year's ledger:");
      ASSERT_NE(heading, st.checkRows.end());
      std::string joined;
      for (auto row = heading + 1; row != st.checkRows.end() && !row->empty(); ++row) {
        EXPECT_LE(row->size(), 78u) << *row;
        joined += (joined.empty() ? "" : " ") + TrimBlanks(*row);
      }
      EXPECT_EQ(joined, st.ledgerNotes[0]);
      for (const ComputedLine& line : st.lines) {
        if (!line.amountLine && !line.totalLine) continue;
        EXPECT_FALSE(line.column[3].has_value()) << line.page << "-" << line.line;
        EXPECT_FALSE(line.column[4].has_value()) << line.page << "-" << line.line;
        EXPECT_TRUE(line.column[1].has_value());
      }
      EXPECT_NEAR(*Line(st, 2, 3).column[1], -history::Activity("4000", 14), 0.005);
    }
    EXPECT_EQ(env_.Exists(path), existed) << "no ledger made in its place";
    if (existed) {
      EXPECT_EQ(env_.Contents(path), before);
    }
  }
}

// Last year's ledger with its fiscal year ending in June: the same calendar
// month is compared, as that ledger holds it, and the checks say so.
TEST_F(LastYearTest, AFiscalYearEndChangedBetweenTheYearsIsSaid) {
  history::HistoryOptions options;
  options.lastYearFiscalYearEnd = 6;
  history::WriteHistoryClient(env_, kData, options);
  const Statement st = Compute(14, SecondPair::kLastYearToDate);
  ASSERT_EQ(st.ledgerNotes.size(), 1u);
  const std::string& note = st.ledgerNotes[0];
  for (const char* said : {"June", "December", "calendar month", "March 1985", "July 1984", "CHX0385.GL1"})
    EXPECT_NE(note.find(said), std::string::npos) << said << ": " << note;
  EXPECT_FALSE(st.lastYearBlank);
  EXPECT_NEAR(*Line(st, 2, 3).column[3], -history::Balance(history::Chart()[5], 2), 0.005);
}

}  // namespace
}  // namespace qm
