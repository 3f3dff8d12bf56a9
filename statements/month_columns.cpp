#include "statements/month_columns.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "records/picture.h"
#include "statements/month_ledgers.h"
#include "statements/period_captions.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

constexpr int kDefaultWidth = 80;
constexpr size_t kLeastDescription = 24;
constexpr size_t kMostDescription = 40;
constexpr size_t kLeastAmount = 12;  // "Year to Date" over the last column
// A Text line printed from further right is over the amounts: a caption.
constexpr int kLastLabelColumn = 20;
constexpr const char* kYearToDateCaption = "Year to Date";
// Amounts print with their cents and a trailing sign place.
constexpr const char* kAmountPicture = "###,###,###,###.##-";

std::string LongCaption(const MonthColumn& m) { return MonthCaptionForms(m.period).front(); }

// The pages of the statements that hold income-statement accounts and are
// no balance sheet, found by computing the statements of the period.
std::set<int> IncomeStatementPages(const StatementSources& s) {
  const Statement st = ComputeStatement(s, StatementOptions{});
  std::set<int> pages;
  for (const StatementCheck& check : st.checks) {
    if (check.balanceSheet) continue;
    bool income = false;
    for (const ComputedLine& c : st.lines) {
      if (c.page < check.firstPage || c.page > check.lastPage || !IsHoldingLevel(c.level)) continue;
      for (const LineAccount& a : c.accounts) income |= !OnBalanceSheet(s, s.accounts[static_cast<size_t>(a.account)]);
    }
    if (income)
      for (int p = check.firstPage; p <= check.lastPage; ++p) pages.insert(p);
  }
  return pages;
}

// The period's sources cut down to the income statement's pages, without
// percentages; each month's chart goes into a copy of them.
StatementSources IncomeStatementSources(const StatementSources& s, const std::set<int>& pages) {
  StatementSources out;
  out.header = s.header;
  out.accounts = s.accounts;
  out.fields = s.fields;
  out.fsLineNames = s.fsLineNames;
  out.sections = s.sections;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (!pages.count(s.lines[i].Page())) continue;
    ReportLineRecord r = s.lines[i];
    r.SetByte(report_fields::kPercent, 0);
    out.lines.push_back(r);
    out.inputs.push_back(i < s.inputs.size() ? s.inputs[i] : std::nullopt);
  }
  return out;
}

Statement MonthStatement(StatementSources sources, const LedgerHeader& header, std::vector<AccountRecord> accounts) {
  sources.header = header;
  sources.accounts = std::move(accounts);
  StatementOptions options;
  options.monthActivity = true;
  return ComputeStatement(sources, options);
}

// The text of a Text line the twelve-month layout keeps: a label in the
// description's place; a caption over the one-month columns has no place.
bool KeepsText(const ReportLineRecord& r) {
  const std::string text = TextBeforeStar(r.Data());
  if (r.FieldNo() < 1 || r.FieldNo() > kLastLabelColumn) return false;
  for (const SecondPair pair :
       {SecondPair::kYearToDate, SecondPair::kPriorMonth, SecondPair::kBudget, SecondPair::kVariance,
        SecondPair::kLastYearMonth, SecondPair::kLastYearToDate, SecondPair::kYearVariance})
    if (text.find(SecondPairName(pair)) != std::string::npos) return false;
  return text.find(kSecondPairCaption) == std::string::npos;
}

int DescriptionTab(const ReportLineRecord& r, const std::vector<FieldRecord>& fields) {
  if (r.Level() == kLineText) return r.FieldNo();
  const int fieldNo = r.FieldNo();
  if (fieldNo < 1 || fieldNo > static_cast<int>(fields.size())) return 1;
  return std::clamp(fields[static_cast<size_t>(fieldNo - 1)].DescTab(), 1, 8);
}

// An amount without its leading blanks, its sign place kept.
std::string AmountText(double v) {
  const std::string text = FormatPicture(kAmountPicture, v);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

std::string RightAligned(std::string_view text, size_t width) {
  return text.size() >= width ? std::string(text) : std::string(width - text.size(), ' ') + std::string(text);
}

std::string Centred(std::string_view text, size_t width) {
  const size_t pad = text.size() < width ? (width - text.size()) / 2 : 0;
  return TrimTrailingBlanks(std::string(pad, ' ') + std::string(text));
}

// Where the columns go: the description's width, then each amount column
// of `amount` characters after a blank.
struct Layout {
  size_t description = kLeastDescription;
  size_t amount = kLeastAmount;
  size_t columns = 0;  // the months and the year to date
  size_t Start(size_t column) const { return description + column * (amount + 1) + 1; }
  size_t Width() const { return Start(columns); }
};

Layout LayoutOf(const TwelveMonthStatement& st, const StatementSources& s) {
  Layout layout;
  layout.columns = st.months.size() + 1;
  for (const MonthLine& m : st.lines) {
    if (!m.printed) continue;
    const ReportLineRecord& r = s.lines[static_cast<size_t>(&m - st.lines.data())];
    if (m.level != kLineText)
      layout.description = std::max(layout.description, DescriptionTab(r, s.fields) - 1 + m.description.size() + 2);
    for (const std::optional<double>& v : m.months)
      if (v) layout.amount = std::max(layout.amount, AmountText(*v).size());
    if (m.yearToDate) layout.amount = std::max(layout.amount, AmountText(*m.yearToDate).size());
  }
  layout.description = std::min(layout.description, kMostDescription);
  return layout;
}

// One line's row: the description, then the amounts right-aligned in their
// columns (the sign place last), or the rules of a Total Line.
std::string LineRow(const MonthLine& m, const ReportLineRecord& r, const Layout& layout,
                    const std::vector<FieldRecord>& fields) {
  std::string row;
  const size_t tab = static_cast<size_t>(DescriptionTab(r, fields) - 1);
  if (m.level == kLineText) return std::string(tab, ' ') + TrimTrailingBlanks(TextBeforeStar(r.Data()));
  if (m.level != kLineTotalLine && !m.description.empty())
    row = std::string(tab, ' ') + m.description.substr(0, layout.description - tab - 1);
  row.resize(layout.description, ' ');
  for (size_t k = 0; k < layout.columns; ++k) {
    row.resize(layout.Start(k), ' ');
    if (m.level == kLineTotalLine) {
      row += std::string(layout.amount - 1, r.Sign() == 'G' ? '=' : '-') + " ";
      continue;
    }
    const std::optional<double> v = k < m.months.size() ? m.months[k] : m.yearToDate;
    row += v ? RightAligned(AmountText(*v), layout.amount) : std::string(layout.amount, ' ');
  }
  return TrimTrailingBlanks(row);
}

// The page's head: the company (when the heading asks for it), the
// heading's texts and the months covered, centred; the column captions.
void AddPageHead(StatementPage& page, const ReportLineRecord* heading, const TwelveMonthStatement& st,
                 const StatementSources& s, const Layout& layout, const std::string& reportDate) {
  auto add = [&](std::string row) {
    page.rows.push_back(std::move(row));
    page.rowLine.push_back(-1);
  };
  const size_t width = static_cast<size_t>(page.width);
  if (heading != nullptr) {
    if (heading->Sign() == 'Y') add(Centred(TrimTrailingBlanks(s.header.CompanyName()), width));
    for (int t = 0; t < 3; ++t) {
      const std::optional<std::string> shown =
          HeadingLineText(t == 0 ? heading->Description() : heading->DataHalf(t), reportDate);
      if (shown) add(Centred(TrimTrailingBlanks(*shown), width));
    }
  }
  if (!st.months.empty())
    add(Centred(st.months.size() == 1
                    ? "The Month of " + LongCaption(st.months.front())
                    : "Month by Month, " + LongCaption(st.months.front()) + " to " + LongCaption(st.months.back()),
                width));
  add("");
  std::string captions(layout.description, ' ');
  for (size_t k = 0; k < layout.columns; ++k) {
    captions.resize(layout.Start(k), ' ');
    const std::string caption = k < st.months.size() ? st.months[k].caption : kYearToDateCaption;
    captions += RightAligned(caption, layout.amount - 1) + " ";
  }
  add(TrimTrailingBlanks(captions));
  add("");
}

std::vector<StatementPage> LayOutMonthPages(const TwelveMonthStatement& st, const StatementSources& s,
                                            const Layout& layout, const TwelveMonthOptions& options) {
  const PageHeadings headings = HeadingsOfPages(s.lines);
  // The lines above a page's first printed one (its Pointers and its
  // one-month captions) take no rows here.
  std::map<int, int> above;  // page -> lines above its first printed line
  for (const MonthLine& m : st.lines)
    if (m.printed && !above.count(m.page)) above[m.page] = m.line - 1;
  std::vector<StatementPage> pages;
  size_t headRows = 0;
  int skipped = 0;  // lines left out above, on this page
  for (size_t k = 0; k < st.lines.size(); ++k) {
    const MonthLine& m = st.lines[k];
    if (pages.empty() || pages.back().page != m.page) {
      StatementPage page;
      page.page = m.page;
      page.width = std::max(kDefaultWidth, static_cast<int>(layout.Width()));
      const auto heading = headings.find(m.page);
      AddPageHead(page, heading == headings.end() ? nullptr : heading->second, st, s, layout, options.reportDate);
      headRows = page.rows.size();
      skipped = above.count(m.page) ? above.at(m.page) : 0;
      pages.push_back(std::move(page));
    }
    StatementPage& page = pages.back();
    if (!m.printed) {
      if (options.suppressZeroLines && (m.amountLine || m.totalLine) && m.line > above[m.page]) ++skipped;
      continue;
    }
    // Line n on body row n, moved up by the zero lines left out above it.
    const size_t target = headRows + static_cast<size_t>(std::max(1, m.line - skipped));
    while (page.rows.size() + 1 < target) {
      page.rows.push_back("");
      page.rowLine.push_back(-1);
    }
    page.rows.push_back(LineRow(m, s.lines[k], layout, s.fields));
    page.rowLine.push_back(static_cast<int>(k));
  }
  return pages;
}

std::string Money(double v) { return TrimBlanks(FormatPicture("$$##,###,###.##-", v)); }

void AddMonthChecks(std::vector<std::string>& rows, const MonthColumn& m, const Statement& st,
                    const std::vector<AccountRecord>& accounts) {
  auto accountText = [&](int a) {
    const AccountRecord& account = accounts[static_cast<size_t>(a)];
    return "      " + account.AccountNumber() + " " + account.AccountName() + " " + Money(account.PeriodActivity());
  };
  for (const StatementCheck& check : st.checks) {
    if (check.foots()) continue;
    rows.push_back("  " + LongCaption(m) + " (" + m.fileName + "):");
    AddUnfootedAccounts(rows, check, "    ", accountText);
  }
}

// Lines whose months, all read, do not add up to the year to date.
void AddSumChecks(std::vector<std::string>& rows, const TwelveMonthStatement& st) {
  for (const MonthLine& m : st.lines) {
    if (!IsHoldingLevel(m.level) || !m.yearToDate) continue;
    double sum = 0;
    for (const std::optional<double>& v : m.months) sum += v.value_or(0);
    if (IsZero(sum - *m.yearToDate)) continue;
    rows.push_back("  Page " + std::to_string(m.page) + " line " + std::to_string(m.line) + " " + m.description +
                   ": the months add up to " + Money(sum) + ", the year to date is " + Money(*m.yearToDate) + ".");
  }
}

}  // namespace

bool TwelveMonthStatement::complete() const {
  return std::all_of(months.begin(), months.end(), [](const MonthColumn& m) { return m.present; });
}

std::vector<MonthLedger> ReadEarlierMonths(RecordFiles& files, const StatementPlace& place, int fiscalYearEndMonth) {
  std::vector<std::string> periods = FiscalYearPeriods(place.period, fiscalYearEndMonth);
  periods.pop_back();  // the period itself
  std::vector<MonthLedger> months;
  for (const std::string& p : periods) months.push_back(ReadMonthLedger(files, place, p));
  return months;
}

TwelveMonthStatement ComputeTwelveMonthStatement(const StatementSources& s, const std::vector<MonthLedger>& earlier,
                                                 const TwelveMonthOptions& options) {
  TwelveMonthStatement out;
  const std::set<int> pages = IncomeStatementPages(s);
  out.hasIncomeStatement = !pages.empty();
  std::vector<std::string> rows = {"Twelve-month statement checks", ""};
  if (!out.hasIncomeStatement) {
    rows.push_back("No statement holds income-statement accounts: there is no income statement to print.");
    out.checkRows = std::move(rows);
    return out;
  }
  const StatementSources income = IncomeStatementSources(s, pages);

  // Each month on its own chart; the period's own from its sources.
  std::vector<std::optional<Statement>> monthStatements;
  std::vector<const std::vector<AccountRecord>*> monthAccounts;
  std::vector<int> fiscalYearEnds;
  for (const MonthLedger& m : earlier) {
    out.months.push_back({m.period, "", m.fileName, m.present, m.problem});
    monthStatements.push_back(m.present ? std::optional<Statement>(MonthStatement(income, m.header, m.accounts))
                                        : std::nullopt);
    monthAccounts.push_back(&m.accounts);
    fiscalYearEnds.push_back(m.header.FiscalYearEndMonth());
  }
  out.months.push_back({options.period, "", options.ledgerName, true, ""});
  const Statement current = MonthStatement(income, s.header, s.accounts);
  monthStatements.push_back(current);
  monthAccounts.push_back(&s.accounts);
  fiscalYearEnds.push_back(s.header.FiscalYearEndMonth());

  for (size_t j = 0; j < current.lines.size(); ++j) {
    const ComputedLine& c = current.lines[j];
    const ReportLineRecord& r = income.lines[static_cast<size_t>(c.index)];
    MonthLine m;
    m.page = c.page;
    m.line = c.line;
    m.level = c.level;
    m.description = c.description;
    m.amountLine = c.amountLine;
    m.totalLine = c.totalLine;
    m.printed = c.printed;
    const bool figures = c.amountLine || c.totalLine || c.level == kLinePointer;
    for (const std::optional<Statement>& st : monthStatements) {
      std::optional<double> v;
      if (figures && st && j < st->lines.size()) v = st->lines[j].column[1];
      m.months.push_back(v);
    }
    if (figures) m.yearToDate = c.column[3];
    // What the one-month layout keeps out of print stays out here too.
    if ((figures || c.level == kLineTotalLine) && r.FieldNo() == 0) m.printed = false;
    if (c.level == kLineText) m.printed = KeepsText(r);
    if (options.suppressZeroLines && figures) {
      bool zero = IsZero(m.yearToDate.value_or(0));
      for (const std::optional<double>& v : m.months) zero = zero && IsZero(v.value_or(0));
      if (zero) m.printed = false;
    }
    out.lines.push_back(std::move(m));
  }
  // The layout reads each line's record by its index: keep them together.
  StatementSources laid = income;
  std::vector<ReportLineRecord> byLine;
  for (const ComputedLine& c : current.lines) byLine.push_back(income.lines[static_cast<size_t>(c.index)]);
  laid.lines = byLine;
  // Headings of the pages, which the computed lines leave out.
  for (const ReportLineRecord& r : income.lines)
    if (r.Line() == 0) laid.lines.push_back(r);
  const Layout layout = LayoutOf(out, laid);
  std::vector<std::string> periods;
  for (const MonthColumn& m : out.months) periods.push_back(m.period);
  // Captions end where the digits do: the last place is the sign's.
  const std::vector<std::string> captions = MonthCaptions(periods, layout.amount - 1);
  for (size_t k = 0; k < out.months.size(); ++k) out.months[k].caption = captions[k];
  out.pages = LayOutMonthPages(out, laid, layout, options);

  // The checks, month by month.
  bool allFoot = true;
  for (size_t k = 0; k < out.months.size(); ++k) {
    const MonthColumn& m = out.months[k];
    if (!m.present) {
      rows.push_back("  " + LongCaption(m) + " (" + m.fileName + "): " + m.problem + "; its column is blank.");
      continue;
    }
    if (!monthStatements[k]->foots()) allFoot = false;
    AddMonthChecks(rows, m, *monthStatements[k], *monthAccounts[k]);
    if (fiscalYearEnds[k] != s.header.FiscalYearEndMonth())
      rows.push_back("  " + LongCaption(m) + " (" + m.fileName + "): its ledger's fiscal year ends in " +
                     MonthName(fiscalYearEnds[k]) + "; the months are those of the fiscal year ending in " +
                     MonthName(s.header.FiscalYearEndMonth()) + ".");
  }
  out.foots = allFoot;
  if (allFoot) rows.push_back("  Every account with a balance or period activity is on one line in every month.");
  if (out.complete()) AddSumChecks(rows, out);
  if (!current.problems.empty()) {
    rows.push_back("");
    rows.push_back("Problems in the report file:");
    for (const StatementProblem& p : current.problems)
      rows.push_back(p.page == 0
                         ? "  " + p.text
                         : "  Page " + std::to_string(p.page) + " line " + std::to_string(p.line) + ": " + p.text);
  }
  out.checkRows = std::move(rows);
  return out;
}

std::string TwelveMonthText(const TwelveMonthStatement& statement) {
  return PrintedText(statement.pages, statement.checkRows);
}

}  // namespace qm
