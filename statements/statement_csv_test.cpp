/*
 * Checks the CSV text against the printed pages of the same computed statement, so that the two
 * cannot drift apart. Small in-memory sources, or a client written to a memory file system, are
 * computed into a statement; ReadCsv parses the CSV made from it, and PrintedFigures reads the
 * numbers back out of the matching printed row. The CSV must be made with the sources the
 * statement was computed from, because its lines are looked up there by index. Other tests pin
 * exact headers, names, quoting and rounded values worked out from SmallClient's amounts, so a
 * change to those amounts changes their expected texts.
 */
#include "statements/statement_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"
#include "statements/history_fixture.h"
#include "statements/standard_statements.h"

namespace qm {
namespace {

// RFC 4180 as a spreadsheet reads it: quoted fields may hold commas,
// doubled quotes and line breaks; records end with CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // There is always an open record with an open field, so characters can be appended at once.
  // "a,b" and CR LF give {"a","b"} and then a fresh {""}.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character, since adding a field or record can move the strings it refers
    // to.
    std::string& field = records.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Only CR and LF together end a record; either one alone falls through as text, so rows
      // ended by a bare LF would run together and fail the tests.
      records.emplace_back(1);
      ++i;
    } else {
      field += c;
    }
  }
  // The final CR LF has opened a record that holds nothing. Dropping it keeps the record count
  // equal to the rows written; a last row without a line end is kept.
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

// The figures of a printed row after its description: "1,234.50-" reads
// -1234.50, "$5,000.00" 5000.
std::vector<double> PrintedFigures(const std::string& row, const std::string& description) {
  std::vector<double> figures;
  // Figures are read from behind the description, so digits within it are not taken for amounts. A
  // row without the description gives no figures.
  size_t at = description.empty() ? 0 : row.find(description);
  if (at == std::string::npos) return figures;
  at += description.size();
  while ((at = row.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = std::min(row.find(' ', at), row.size());
    std::string token;
    for (const char c : row.substr(at, end - at))
      if (c != ',' && c != '$') token += c;
    const bool negative = !token.empty() && token.back() == '-';
    if (negative) token.pop_back();
    char* stop = nullptr;
    const double v = std::strtod(token.c_str(), &stop);
    // A word counts only if strtod reads all of it, which passes over "%" or a rule of dashes. The
    // test for an empty token is needed as well: a lone "$" is stripped to nothing, and strtod
    // stops at the end of that too.
    if (!token.empty() && *stop == '\0') figures.push_back(negative ? -v : v);
    at = end;
  }
  return figures;
}

AccountRecord Account(const char* number, const char* name, int fs, double activity, double balance) {
  AccountRecord r;
  r.SetStatus(1);
  r.SetAccountNumber(number);
  r.SetAccountName(name);
  r.SetFsLineText(std::to_string(fs));
  r.SetPeriodActivity(activity);
  r.SetBalance(balance);
  return r;
}

// A chart in balance whose figures round in both directions and print
// with trailing signs; F/S line 3's name holds a comma and quotes.
StatementSources SmallClient(bool priorMonthBalances) {
  StatementSources s;
  s.header.SetCompanyName("Fixture Co*");
  s.header.SetFirstIncomeStatementLine("50");
  s.header.bytes[43] = 12;
  if (priorMonthBalances) s.header.SetPriorMonthBalances(true);
  // The balances add to 0, so a change to one needs an opposite change in another. 2000.125 and
  // -1000.555 lie on half a cent and show how a value is rounded at two decimals.
  s.accounts = {Account("1000", "Cash", 1, 100.004, 5234.567),     Account("1100", "Notes", 3, -50, 2000.125),
                Account("2000", "Payables", 20, -30, -1500.5),     Account("3000", "Capital", 40, 0, -5001),
                Account("4000", "Sales", 50, -1000.555, -4000.20), Account("5000", "Cost of Sales", 60, 1300, 2400.333),
                Account("6000", "Rent", 70, 200, 866.675)};
  s.fsLineNames[1] = "Cash in Bank";
  s.fsLineNames[3] = "Smith, \"Jr\" Notes";
  s.fsLineNames[20] = "Payables";
  s.fsLineNames[40] = "Capital";
  s.fsLineNames[50] = "Revenue";
  s.fsLineNames[60] = "Cost of Sales";
  s.fsLineNames[70] = "Rent";
  return s;
}

// The standard-statement tests pass the same second pair here as to MakeStandardStatements.
Statement Compute(StatementSources& s, SecondPair second) {
  StatementOptions o;
  o.second = second;
  o.reportDate = "March 31, 2026";
  o.fiscalMonth = 3;
  return ComputeStatement(s, o);
}

// Every printed row of the statement whose description a CSV row names.
std::vector<std::string> PrintedRowsOf(const Statement& st, const std::string& description) {
  // Matches the text anywhere in a row, over the pages of all statements in order. The caller
  // compares the first match, so a fixture name must not turn up earlier inside another row that
  // has figures.
  std::vector<std::string> rows;
  for (const StatementPage& page : st.pages)
    for (const std::string& row : page.rows)
      if (!description.empty() && row.find(description) != std::string::npos) rows.push_back(row);
  return rows;
}

TEST(StatementCsvTest, EveryFigureEqualsThePrintedOneForEverySecondPair) {
  for (const bool prior : {false, true})
    for (const SecondPair second :
         {SecondPair::kYearToDate, SecondPair::kPriorMonth, SecondPair::kBudget, SecondPair::kVariance}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(second)) + (prior ? " prior-month balances" : ""));
      StatementSources s = SmallClient(prior);
      MakeStandardStatements(s, second);
      const Statement st = Compute(s, second);
      const std::vector<StatementCsv> csvs = StatementCsvs(st, s);
      ASSERT_EQ(csvs.size(), 2u);
      int compared = 0;
      for (const StatementCsv& csv : csvs) {
        const auto records = ReadCsv(csv.text);
        ASSERT_GT(records.size(), 3u) << csv.text;
        for (size_t r = 1; r < records.size(); ++r) {
          const std::vector<std::string>& fields = records[r];
          // Text rows must be padded too: a section title still has one blank field for each value
          // column.
          ASSERT_EQ(fields.size(), records[0].size()) << csv.text;
          std::vector<double> values;
          for (size_t k = 1; k < fields.size(); ++k)
            if (!fields[k].empty()) {
              EXPECT_EQ(fields[k].find_first_of(",$ "), std::string::npos) << fields[k];
              values.push_back(std::stod(fields[k]));
            }
          const std::vector<std::string> rows = PrintedRowsOf(st, fields[0]);
          ASSERT_FALSE(rows.empty()) << fields[0] << "\n" << csv.text;
          // Both lists come from decimal text, so exact comparison of doubles holds only if the
          // CSV has the printed decimals. Blank columns are absent from both lists, and a Text row
          // must give two empty ones.
          EXPECT_EQ(PrintedFigures(rows.front(), fields[0]), values) << rows.front();
          compared += static_cast<int>(values.size());
        }
      }
      // Keeps the loops from passing with hardly any figures compared.
      EXPECT_GT(compared, 20);
    }
}

TEST(StatementCsvTest, HeaderRowsAndNamesOfTheStandardStatements) {
  StatementSources s = SmallClient(false);
  MakeStandardStatements(s, SecondPair::kPriorMonth);
  const std::vector<StatementCsv> csvs = StatementCsvs(Compute(s, SecondPair::kPriorMonth), s);
  ASSERT_EQ(csvs.size(), 2u);
  EXPECT_EQ(csvs[0].name, "balance-sheet");
  EXPECT_EQ(csvs[1].name, "income-statement");
  EXPECT_EQ(ReadCsv(csvs[0].text)[0], (std::vector<std::string>{"Description", "Current", "Prior Month"}));
  // A percentage column captioned "%" or not at all takes the caption of the amount column before
  // it, which keeps the two percentage names distinct.
  EXPECT_EQ(ReadCsv(csvs[1].text)[0], (std::vector<std::string>{"Description", "Current Period", "Current Period %",
                                                                "Prior Month", "Prior Month %"}));
  // Without a second pair the balance sheet prints one column and no
  // caption row.
  StatementSources one = SmallClient(false);
  MakeStandardStatements(one, SecondPair::kYearToDate);
  const std::vector<StatementCsv> single = StatementCsvs(Compute(one, SecondPair::kYearToDate), one);
  const auto records = ReadCsv(single[0].text);
  // With no caption row to read, "Current" is the name HeaderCaption falls back on for a balance
  // sheet's first amount.
  EXPECT_EQ(records[0], (std::vector<std::string>{"Description", "Current"}));
  // Section texts stay as rows of their own; rule lines do not.
  EXPECT_EQ(records[1], (std::vector<std::string>{"ASSETS", ""}));
  for (const auto& r : records) EXPECT_EQ(r[0].find("---"), std::string::npos);
  EXPECT_EQ(single[0].text.substr(single[0].text.size() - 2), "\r\n");
}

TEST(StatementCsvTest, ADescriptionWithACommaAndQuotesIsQuotedAndReadsBack) {
  StatementSources s = SmallClient(false);
  MakeStandardStatements(s, SecondPair::kYearToDate);
  const std::vector<StatementCsv> csvs = StatementCsvs(Compute(s, SecondPair::kYearToDate), s);
  // The line ends on both sides make this a whole record: one value column, inner quotes doubled,
  // and 2000.125 rounded to 2000.13.
  EXPECT_NE(csvs[0].text.find("\r\n\"Smith, \"\"Jr\"\" Notes\",2000.13\r\n"), std::string::npos) << csvs[0].text;
  bool found = false;
  for (const auto& r : ReadCsv(csvs[0].text)) found |= r == std::vector<std::string>{"Smith, \"Jr\" Notes", "2000.13"};
  EXPECT_TRUE(found);
}

// On an account line `field` is the 1-based place of its layout in the sources' fields; 0 gives it
// none.
ReportLineRecord Line(int page, int line, int level, const char* description, const char* data, int field, char sign) {
  ReportLineRecord r = ReportLineRecord::Blank(page, line, level);
  r.SetText(report_fields::kDescription, description);
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, field);
  r.SetText(report_fields::kSign, std::string(1, sign));
  return r;
}

// Sets the two amount columns, 1 and 3; a tab of 0 leaves a column out of print and so out of the
// CSV.
FieldRecord Field(int tab1, const char* picture1, int tab3, const char* picture3) {
  FieldRecord f = FieldRecord::Blank();
  f.SetDescTab(1);
  f.SetTab(1, tab1);
  f.SetFormat(1, picture1);
  f.SetTab(3, tab3);
  f.SetFormat(3, picture3);
  return f;
}

TEST(StatementCsvTest, AReportFilesStatementsByTitleWithTheirOwnPicturesAndCaptions) {
  StatementSources s = SmallClient(false);
  s.lines = {
      Line(1, 0, kLineHeading, "Sales Report*", "", 80, 'N'),
      Line(1, 1, kLineText, "", "This Month    Year", 30, ' '),
      Line(1, 2, kLineAccount, "", "4000", 1, '-'),
      Line(1, 3, kLineFsRange, "Kept out of print", "60", 0, '+'),
      Line(2, 0, kLineHeading, "SALES REPORT*", "", 80, 'N'),
      Line(2, 1, kLineAccount, "", "4000", 2, '-'),
      Line(3, 0, kLineHeading, "Rent & Costs (Monthly)*", "", 80, 'N'),
      Line(3, 1, kLineAccountRanges, "Rent", "5000-6000", 1, '+'),
  };
  // Whole dollars in the first layout; a "$" amount in the second.
  s.fields = {Field(30, "##,###", 40, "###,###"), Field(30, "$#,###.##", 0, "")};
  const Statement st = Compute(s, SecondPair::kYearToDate);
  const std::vector<StatementCsv> csvs = StatementCsvs(st, s);
  ASSERT_EQ(csvs.size(), 3u);
  // The first two titles differ only in case and reduce to one name, so the later statement gets
  // "-2".
  EXPECT_EQ(csvs[0].name, "sales-report");
  EXPECT_EQ(csvs[1].name, "sales-report-2");
  EXPECT_EQ(csvs[2].name, "rent-costs-monthly");
  const auto sales = ReadCsv(csvs[0].text);
  // The caption row has become the header, and the line with field 0 reaches no printed row, which
  // leaves the header and one account.
  ASSERT_EQ(sales.size(), 2u) << csvs[0].text;
  // The caption text splits where two or more blanks meet, so "This Month" stays whole and "Year"
  // goes to the other amount column.
  EXPECT_EQ(sales[0], (std::vector<std::string>{"Description", "This Month", "Year"}));
  // The '-' sign turns the credits positive, and the whole-dollar pictures round 1000.555 to 1001
  // and 4000.20 to 4000.
  EXPECT_EQ(sales[1], (std::vector<std::string>{"Sales", "1001", "4000"}));
  const auto second = ReadCsv(csvs[1].text);
  EXPECT_EQ(second[0], (std::vector<std::string>{"Description", "Current Period"}));
  // The same activity through a picture with cents: its "$" and comma are dropped and its two
  // decimals kept.
  EXPECT_EQ(second[1], (std::vector<std::string>{"Sales", "1000.56"}));
  const auto costs = ReadCsv(csvs[2].text);
  // The range adds accounts 5000 and 6000: 1300 + 200 = 1500, and 2400.333 + 866.675 = 3267.008,
  // shown as 3267.
  EXPECT_EQ(costs[1], (std::vector<std::string>{"Rent", "1500", "3267"}));
}

// The history client's twelve months to March 1986, its February ledger
// gone.
TEST(StatementCsvTest, TheTwelveMonthStatementsMonthsAsColumnsTheMissingOneBlank) {
  MemFileEnv env;
  history::WriteHistoryClient(env, "/h/C/QM/DATA");
  env.Remove("/h/C/QM/DATA/" + history::LedgerName(13));
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  StatementPlace place{"C:\\QM\\DATA\\", "C:\\QM\\", "C", history::kDesignation, history::Period(14)};
  std::optional<LoadedSources> loaded = LoadStatementSources(files, 1, place);
  ASSERT_TRUE(loaded);
  TwelveMonthOptions options;
  options.period = place.period;
  options.reportDate = PeriodEndText(place.period);
  const TwelveMonthStatement st = ComputeTwelveMonthStatement(
      loaded->sources, ReadEarlierMonths(files, place, loaded->sources.header.FiscalYearEndMonth()), options);
  ASSERT_EQ(st.months.size(), 3u);
  const StatementCsv csv = TwelveMonthCsv(st);
  EXPECT_EQ(csv.name, "twelve-month-income-statement");
  const auto records = ReadCsv(csv.text);
  ASSERT_GT(records.size(), 3u) << csv.text;
  EXPECT_EQ(records[0], (std::vector<std::string>{"Description", st.months[0].caption, st.months[1].caption,
                                                  st.months[2].caption, "Year to Date"}));
  std::vector<std::string> printed;
  for (const StatementPage& page : st.pages) printed.insert(printed.end(), page.rows.begin(), page.rows.end());
  int amounts = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r];
    // The description, three months and the year to date; the missing month keeps its column, so
    // later months do not shift left.
    ASSERT_EQ(fields.size(), 5u) << csv.text;
    EXPECT_TRUE(fields[2].empty()) << "February has no ledger: " << fields[0];
    std::vector<double> values;
    for (size_t k = 1; k < fields.size(); ++k)
      if (!fields[k].empty()) values.push_back(std::stod(fields[k]));
    // Finds the first row that begins with the description after its indent. Blank rows are ruled
    // out first, because substr throws when given npos as its start.
    const auto row = std::find_if(printed.begin(), printed.end(), [&](const std::string& p) {
      return p.find_first_not_of(' ') != std::string::npos &&
             p.substr(p.find_first_not_of(' ')).rfind(fields[0], 0) == 0;
    });
    ASSERT_NE(row, printed.end()) << fields[0];
    EXPECT_EQ(PrintedFigures(*row, fields[0]), values) << *row;
    amounts += static_cast<int>(values.size());
  }
  EXPECT_GT(amounts, 10);
}

TEST(StatementCsvTest, NamesFromTitles) {
  const struct {
    const char* title;
    const char* name;
  } kCases[] = {
      {"BALANCE SHEET", "balance-sheet"},
      {"Statement of Income", "income-statement"},
      {"Income Statement", "income-statement"},
      {"Cash Flow -- 2026", "cash-flow-2026"},
      {"  Caf\x82 Sales  ", "caf-sales"},
      {"", "statement"},
      {"***", "statement"},
  };
  // A run of other characters becomes one dash, and none is kept at either end: the code page 437
  // byte and the blank after "Caf" give a single dash, while "***" leaves nothing and falls back
  // to "statement".
  for (const auto& c : kCases) EXPECT_EQ(StatementCsvName(c.title), c.name) << c.title;
}

}  // namespace
}  // namespace qm
