#include "statements/standard_statements.h"

#include <algorithm>
#include <initializer_list>

#include "statements/statement_parts.h"

namespace qm {
namespace {

// The field records the standard statements print through: each
// statement's detail (with the section subtotals) and its totals.
constexpr int kBalanceSheetDetail = 1;
constexpr int kBalanceSheetTotals = 2;
constexpr int kIncomeDetail = 3;
constexpr int kIncomeTotals = 4;
// Percentage base 1: the income lines, which every income-statement line
// is a percentage of.
constexpr int kIncomeBase = 1;
// What the balance sheet's net income holds: the accounts of every line in
// the income statement's sections, wherever the section file puts them.
constexpr const char* kIncomeStatementSections = "Income,Expenses";

ReportLineRecord Line(int page, int line, int level, std::string_view description, std::string_view data, int fieldNo,
                      char sign, int percent) {
  ReportLineRecord r = ReportLineRecord::Blank(page, line, level);
  r.SetText(report_fields::kDescription, description);
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, fieldNo);
  r.SetText(report_fields::kSign, std::string(1, sign));
  r.SetByte(report_fields::kPercent, percent);
  return r;
}

FieldRecord Layout(int descTab, std::array<int, 5> tabs, std::array<const char*, 5> pictures) {
  FieldRecord f = FieldRecord::Blank();
  f.SetDescTab(descTab);
  for (int c = 1; c <= kValueColumns; ++c) {
    f.SetTab(c, tabs[static_cast<size_t>(c)]);
    f.SetFormat(c, pictures[static_cast<size_t>(c)]);
  }
  return f;
}

// A caption row: each text ends at its print position (1-based); *start is
// where the row begins.
std::string Captions(std::initializer_list<std::pair<int, std::string_view>> texts, int* start) {
  std::string row;
  *start = 1000;
  for (const auto& [end, text] : texts) *start = std::min(*start, end - static_cast<int>(text.size()) + 1);
  for (const auto& [end, text] : texts) {
    const size_t at = static_cast<size_t>(end - static_cast<int>(text.size()) + 1 - *start);
    // A caption too long for its place moves right rather than run into
    // the one before it.
    row.resize(row.empty() ? at : std::max(at, row.size() + 1), ' ');
    row += text;
  }
  return row;
}

// The balance sheet shows a second pair only when it differs from the
// current column: with prior-month balances, or another pair chosen.
bool BalanceSheetHasSecondPair(const LedgerHeader& header, SecondPair second) {
  return header.PriorMonthBalances() || second != SecondPair::kYearToDate;
}

// The balance sheet's detail and totals, then the income statement's, with
// percentages of income.
std::vector<FieldRecord> StandardLayouts(bool bsSecond) {
  return {
      Layout(5, {0, 44, 0, bsSecond ? 62 : 0, 0}, {"", "##,###,###.##", "", bsSecond ? "##,###,###.##" : "", ""}),
      Layout(3, {0, 44, 0, bsSecond ? 62 : 0, 0}, {"", "$#,###,###.##", "", bsSecond ? "$#,###,###.##" : "", ""}),
      Layout(5, {0, 36, 50, 58, 72}, {"", "#,###,###.##", "###.#", "#,###,###.##", "###.#"}),
      Layout(3, {0, 36, 50, 58, 72}, {"", "#,###,###.##", "###.#", "#,###,###.##", "###.#"}),
  };
}

// Writes the report lines page by page, line by line.
class StandardLines {
 public:
  StandardLines(const StatementSources& s, std::vector<ReportLineRecord>& lines) : s_(s), lines_(lines) {
    for (const AccountRecord& a : s.accounts) Use(a);
    // Last year's columns count the lines last year's accounts were on.
    if (s.lastYear)
      for (const AccountRecord& a : s.lastYear->accounts) Use(a);
  }

  void Add(int level, std::string_view description, std::string_view data, int fieldNo, char sign, int percent) {
    lines_.push_back(Line(page_, ++row_, level, description, data, fieldNo, sign, percent));
  }
  void Text(std::string_view text) { Add(kLineText, "", text, 3, ' ', 0); }
  void TotalLine(int fieldNo, char kind) { Add(kLineTotalLine, "", "", fieldNo, kind, 0); }
  // A heading text prints only where it holds a "*" or a "^": the title
  // is closed with a "*" so it prints, and is what the checks call the
  // statement.
  void Heading(std::string_view title, std::string_view subtitle) {
    row_ = 0;
    lines_.push_back(Line(page_, 0, kLineHeading, std::string(title) + "*", subtitle, 80, 'Y', 0));
  }
  void NextPage() { ++page_; }
  void SkipRow() { ++row_; }

  // One F/S Range line for each F/S line of the section that has accounts,
  // in line order.
  void Detail(FsSection section, char sign, int fieldNo, int percent) {
    for (int fs = 0; fs < 100; ++fs)
      if (used_[static_cast<size_t>(fs)] && SectionOfLine(s_, fs) == section)
        Add(kLineFsRange, Name(fs), std::to_string(fs), fieldNo, sign, percent);
  }
  // Whether a line with accounts lies in the balance sheet's sections.
  bool HasBalanceSheetLines() const {
    for (int fs = 0; fs < 100; ++fs)
      if (used_[static_cast<size_t>(fs)] && IsBalanceSheetSection(SectionOfLine(s_, fs))) return true;
    return false;
  }

 private:
  void Use(const AccountRecord& a) {
    const int fs = a.FsLine();
    if (fs >= 0 && fs < 100) used_[static_cast<size_t>(fs)] = true;
  }
  std::string Name(int fs) const {
    const std::string n = TrimBlanks(s_.fsLineNames[static_cast<size_t>(fs)]);
    if (fs == 0) return std::string("Accounts Without an F/S Line");
    return n.empty() ? "F/S Line " + std::to_string(fs) : n;
  }

  const StatementSources& s_;
  std::vector<ReportLineRecord>& lines_;
  std::array<bool, 100> used_{};
  int page_ = 1;
  int row_ = 0;
};

// Assets, then liabilities and equity (on a page of their own with the
// two-page switch); the equity carries the current year's net income.
void AddBalanceSheet(StandardLines& out, const LedgerHeader& header, SecondPair second) {
  out.Heading("BALANCE SHEET", "As of ^");
  if (BalanceSheetHasSecondPair(header, second)) {
    // Either the header's prior-month switch or another pair than the year
    // to date: a balance sheet's second pair is then the prior month's.
    const std::string secondName = SecondPairName(SecondPair::kPriorMonth);
    int start = 0;
    const std::string captions = Captions({{56, "Current"}, {74, secondName}}, &start);
    out.Add(kLineText, "", captions, start, ' ', 0);
  }
  out.Text("ASSETS");
  out.Detail(FsSection::kAssets, '+', kBalanceSheetDetail, 0);
  out.TotalLine(kBalanceSheetTotals, 'S');
  out.Add(kLineTotal, "TOTAL ASSETS", "", kBalanceSheetTotals, '+', 0);
  out.TotalLine(kBalanceSheetTotals, 'G');
  if (header.TwoPageBalanceSheet()) {
    out.NextPage();
    out.Heading("BALANCE SHEET", "As of ^");
  } else {
    out.SkipRow();
  }
  out.Text("LIABILITIES AND EQUITY");
  out.Text("Liabilities");
  out.Detail(FsSection::kLiabilities, '-', kBalanceSheetDetail, 0);
  out.TotalLine(kBalanceSheetDetail, 'S');
  out.Add(kLineSubtotal, "Total Liabilities", "", kBalanceSheetDetail, '-', 0);
  out.Text("Equity");
  out.Detail(FsSection::kEquity, '-', kBalanceSheetDetail, 0);
  out.Add(kLineFsRange, "Net Income (Loss) - Current Year", kIncomeStatementSections, kBalanceSheetDetail, '-', 0);
  out.TotalLine(kBalanceSheetDetail, 'S');
  out.Add(kLineSubtotal, "Total Equity", "", kBalanceSheetDetail, '-', 0);
  out.TotalLine(kBalanceSheetTotals, 'S');
  out.Add(kLineTotal, "TOTAL LIABILITIES AND EQUITY", "", kBalanceSheetTotals, '-', 0);
  out.TotalLine(kBalanceSheetTotals, 'G');
  out.NextPage();
}

// Income, expenses and the net income, each a percentage of the income,
// which a Pointer over the income section sets.
void AddIncomeStatement(StandardLines& out, SecondPair second) {
  out.Heading("STATEMENT OF INCOME", "For the Period Ended ^");
  out.Add(kLinePointer, "", FsSectionName(FsSection::kIncome), 0, '-', kIncomeBase);
  int start = 0;
  const std::string captions =
      Captions({{48, "Current Period"}, {54, "%"}, {70, SecondPairName(second)}, {76, "%"}}, &start);
  out.Add(kLineText, "", captions, start, ' ', 0);
  out.Text("INCOME");
  out.Detail(FsSection::kIncome, '-', kIncomeDetail, kIncomeBase);
  out.TotalLine(kIncomeDetail, 'S');
  out.Add(kLineSubtotal, "Total Income", "", kIncomeTotals, '-', kIncomeBase);
  out.Text("EXPENSES");
  out.Detail(FsSection::kExpenses, '+', kIncomeDetail, kIncomeBase);
  out.TotalLine(kIncomeDetail, 'S');
  out.Add(kLineSubtotal, "Total Expenses", "", kIncomeTotals, '+', kIncomeBase);
  out.TotalLine(kIncomeTotals, 'S');
  out.Add(kLineTotal, "NET INCOME (LOSS)", "", kIncomeTotals, '-', kIncomeBase);
  out.TotalLine(kIncomeTotals, 'G');
}

}  // namespace

void MakeStandardStatements(StatementSources& s, SecondPair second, const FsSectionRules& sections) {
  s.sections = sections;
  s.fields = StandardLayouts(BalanceSheetHasSecondPair(s.header, second));
  s.lines.clear();
  StandardLines out(s, s.lines);
  // Without balance-sheet lines (the income statement starts at line 0 and
  // no section file puts a line on the balance sheet) there is no balance
  // sheet.
  if (s.header.FirstIncomeStatementLine() > 0 || out.HasBalanceSheetLines()) AddBalanceSheet(out, s.header, second);
  AddIncomeStatement(out, second);
  s.inputs.clear();
}

}  // namespace qm
