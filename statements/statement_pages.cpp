// The printed layout of a computed statement: each page's heading rows and
// its lines placed through their field records, then the rows of the
// checks.  Nothing is computed here that a test of the figures would need.
#include <algorithm>

#include "records/picture.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

constexpr int kDefaultWidth = 80;

// The columns of a field record with a tab above 0, by ascending tab (equal
// tabs keep their column order).
std::vector<int> ColumnOrder(const FieldRecord& field) {
  std::vector<int> order;
  for (int c = 1; c <= kValueColumns; ++c)
    if (field.Tab(c) > 0) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return field.Tab(a) < field.Tab(b); });
  return order;
}

// Builds printed rows: text goes to a print position (1-based); a position
// the row has already passed ends the row and continues on the next.
class RowBuilder {
 public:
  void At(int position, std::string_view text) {
    const size_t column = static_cast<size_t>(std::max(position, 1) - 1);
    if (current_.size() > column) Flush();
    current_.resize(column, ' ');
    current_ += text;
    used_ = true;
  }
  void Flush() {
    rows_.push_back(TrimTrailingBlanks(current_));
    current_.clear();
    used_ = false;
  }
  std::vector<std::string> Take() {
    if (used_ || rows_.empty()) Flush();
    return std::move(rows_);
  }

 private:
  std::vector<std::string> rows_;
  std::string current_;
  bool used_ = false;
};

std::string Centred(std::string_view text, int width) {
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return TrimTrailingBlanks(std::string(static_cast<size_t>(pad), ' ') + std::string(text));
}

}  // namespace

std::string StatementAmount(std::string_view picture, double v) {
  std::string text = FormatPicture(picture, v);
  const size_t dollar = text.find("$.");
  if (dollar != std::string::npos && dollar > 0 && text[dollar - 1] == ' ') text.replace(dollar - 1, 2, "$0");
  return text;
}

std::string StatementMoney(double v) { return StatementAmount(kStatementMoneyPicture, v); }

namespace {

void AddRow(StatementPage& page, std::string row, int line) {
  page.rows.push_back(std::move(row));
  page.rowLine.push_back(line);
}

// The page's width and head: the company (when the heading asks for it)
// and the heading's three texts centred, or one blank row without a
// heading; then two blank rows.
void AddPageHead(StatementPage& page, const ReportLineRecord* heading, const LedgerHeader& header,
                 const std::string& reportDate) {
  if (heading != nullptr) {
    const ReportLineRecord& h = *heading;
    page.width = h.FieldNo() > 0 ? h.FieldNo() : kDefaultWidth;
    if (h.Sign() == 'Y') AddRow(page, Centred(TrimTrailingBlanks(header.CompanyName()), page.width), -1);
    for (int t = 0; t < 3; ++t) {
      const std::string text = t == 0 ? h.Description() : h.DataHalf(t);
      const std::optional<std::string> shown = HeadingLineText(text, reportDate);
      if (shown) AddRow(page, Centred(TrimTrailingBlanks(*shown), page.width), -1);
    }
  } else {
    page.width = kDefaultWidth;
    AddRow(page, "", -1);
  }
  AddRow(page, "", -1);
  AddRow(page, "", -1);
}

// Where a Text line captions the second pair: the report file's "Year to
// Date", else the name of any choice of second pair (the standard
// statements write the name of the choice, "Prior Month" over a balance
// sheet), the longest first.
std::pair<size_t, size_t> SecondPairCaptionIn(const std::string& text) {
  const size_t at = text.find(kSecondPairCaption);
  if (at != std::string::npos) return {at, kSecondPairCaption.size()};
  std::vector<std::string_view> names;
  for (int p = 1; p <= 7; ++p) names.push_back(SecondPairName(static_cast<SecondPair>(p)));
  std::stable_sort(names.begin(), names.end(), [](auto a, auto b) { return a.size() > b.size(); });
  for (const std::string_view name : names)
    if (const size_t found = text.find(name); found != std::string::npos) return {found, name.size()};
  return {std::string::npos, 0};
}

// A Text line's caption of the second pair as the caption of the pair its
// statement shows (last year's with its month, as long as fits the caption
// and the blanks before it), ending where the caption ended when the
// blanks before it make room (the amounts below are right-aligned), else
// where it began.
std::string CaptionedText(std::string text, SecondPair second, std::string_view lastYearPeriod) {
  // The year to date is what the texts are written for: they stand as
  // written (over a balance sheet of prior-month balances, a standard
  // statement's "Prior Month" among them).
  if (second == SecondPair::kYearToDate) return text;
  const auto [at, length] = SecondPairCaptionIn(text);
  if (at == std::string::npos) return text;
  const size_t end = at + length;
  size_t room = 0;  // the blanks right before it
  while (room < at && text[at - 1 - room] == ' ') ++room;
  // It may take the blanks before it but one.
  const std::string name = SecondPairCaption(second, lastYearPeriod, length + (room > 0 ? room - 1 : 0));
  if (name == std::string_view(text).substr(at, length)) return text;
  size_t from = at;
  if (name.size() > length) {
    const size_t more = name.size() - length;
    // Keep one blank before it when it moves left.
    if (room > more) from = at - more;
  } else {
    from = end - name.size();
  }
  std::string out =
      text.substr(0, std::min(at, from)) + std::string(from > at ? from - at : 0, ' ') + std::string(name);
  if (from + name.size() < end) out += std::string(end - from - name.size(), ' ');
  return out + text.substr(end);
}

// What moves a value column right on one page: print position -> the
// columns it moves by.
using ColumnShifts = std::map<int, int>;

int ShiftAt(const ColumnShifts& shifts, int tab) {
  const auto at = shifts.find(tab);
  return at == shifts.end() ? 0 : at->second;
}

// The value columns one line prints, in print order: position and text.
std::vector<std::pair<int, std::string>> ValueTexts(const ComputedLine& c, const FieldRecord& field) {
  std::vector<std::pair<int, std::string>> out;
  for (const int col : ColumnOrder(field)) {
    const std::string picture = ValueColumnPicture(field, col);
    const std::optional<double> v = c.column[static_cast<size_t>(col)];
    out.emplace_back(field.Tab(col),
                     v ? StatementAmount(picture, *v) : std::string(static_cast<size_t>(PictureWidth(picture)), ' '));
  }
  return out;
}

// How far each value column of a page moves right so that no value runs
// into the next one on its line (a trailing sign against a full
// percentage, an amount wider than its picture): the column and every one
// right of it move, for the whole page, so the columns stay aligned.
ColumnShifts ShiftsOfPage(const std::vector<int>& lineIndexes, const std::vector<ComputedLine>& lines,
                          const StatementSources& s) {
  std::map<int, int> least;  // position -> the least it must move by
  ColumnShifts shifts;
  std::vector<std::vector<std::pair<int, std::string>>> rows;
  for (const int k : lineIndexes) {
    const ComputedLine& c = lines[static_cast<size_t>(k)];
    const int fieldNo = s.lines[static_cast<size_t>(c.index)].FieldNo();
    if (!c.printed || c.level == kLineText || c.level == kLineTotalLine || fieldNo < 1 ||
        fieldNo > static_cast<int>(s.fields.size()))
      continue;
    rows.push_back(ValueTexts(c, s.fields[static_cast<size_t>(fieldNo - 1)]));
    for (const auto& [tab, text] : rows.back()) least.emplace(tab, 0);
  }
  // Positions in ascending order, each moving at least as far as the one
  // before it and far enough to leave a blank after its neighbours.
  int carried = 0;
  for (auto& [tab, move] : least) {
    move = carried;
    for (const auto& row : rows)
      for (size_t i = 1; i < row.size(); ++i) {
        if (row[i].first != tab || row[i - 1].first >= tab) continue;
        const std::string& before = row[i - 1].second;
        const size_t last = before.find_last_not_of(' ');
        const size_t first = row[i].second.find_first_not_of(' ');
        if (last == std::string::npos || first == std::string::npos) continue;
        const int end = row[i - 1].first + shifts[row[i - 1].first] + static_cast<int>(last) + 1;
        move = std::max(move, end + 1 - tab - static_cast<int>(first));
      }
    shifts[tab] = move;
    carried = move;
  }
  return shifts;
}

// The rows one line prints as (more than one when its texts overlap);
// none for a line its field record keeps out of print.
std::vector<std::string> LineRows(const ComputedLine& c, const ReportLineRecord& r,
                                  const std::vector<FieldRecord>& fields, const ColumnShifts& shifts,
                                  std::string_view lastYearPeriod) {
  RowBuilder row;
  const int fieldNo = r.FieldNo();
  const bool hasField = fieldNo >= 1 && fieldNo <= static_cast<int>(fields.size());
  if (c.level == kLineText) {
    const std::string text = CaptionedText(TextBeforeStar(r.Data()), c.second, lastYearPeriod);
    row.At(r.FieldNo(), TrimTrailingBlanks(text));
  } else if (c.level == kLineTotalLine) {
    if (!hasField) return {};
    const FieldRecord& field = fields[static_cast<size_t>(fieldNo - 1)];
    for (const int col : ColumnOrder(field))
      row.At(
          field.Tab(col) + ShiftAt(shifts, field.Tab(col)),
          std::string(static_cast<size_t>(PictureWidth(ValueColumnPicture(field, col))), r.Sign() == 'G' ? '=' : '-'));
  } else if (!hasField) {
    if (fieldNo == 0) return {};  // a line kept out of print
    row.At(1, c.description);     // what it can: the description, no layout
  } else {
    const FieldRecord& field = fields[static_cast<size_t>(fieldNo - 1)];
    if (!TrimBlanks(c.description).empty()) row.At(field.DescTab(), c.description);
    for (const auto& [tab, text] : ValueTexts(c, field)) row.At(tab + ShiftAt(shifts, tab), text);
  }
  return row.Take();
}

// One page: its head, then each printed line on the row its line number
// gives it (moved up by the zero lines left out above it).
StatementPage LayOutPage(int pageNo, const std::vector<int>& lineIndexes, const StatementSources& s,
                         const StatementOptions& options, const std::vector<ComputedLine>& lines,
                         const PageHeadings& headings) {
  StatementPage page;
  page.page = pageNo;
  const auto heading = headings.find(pageNo);
  AddPageHead(page, heading == headings.end() ? nullptr : heading->second, s.header, options.reportDate);
  const int head = static_cast<int>(page.rows.size());
  const ColumnShifts shifts = ShiftsOfPage(lineIndexes, lines, s);
  int skipped = 0;
  for (const int k : lineIndexes) {
    const ComputedLine& c = lines[static_cast<size_t>(k)];
    if (!c.printed) {
      if (options.suppressZeroLines && (c.amountLine || c.totalLine)) ++skipped;
      continue;
    }
    const int target = head + std::max(1, c.line - skipped);
    while (static_cast<int>(page.rows.size()) < target - 1) AddRow(page, "", -1);
    for (std::string& text : LineRows(c, s.lines[static_cast<size_t>(c.index)], s.fields, shifts,
                                      s.lastYear ? std::string_view(s.lastYear->period) : std::string_view()))
      AddRow(page, std::move(text), k);
  }
  return page;
}

// One statement's check: its pages, whether every account is on one line,
// and for a balance sheet whether it balances.
void AddCheckRows(std::vector<std::string>& rows, const StatementCheck& check,
                  const std::vector<AccountRecord>& accounts) {
  auto accountText = [&](int a) {
    const AccountRecord& account = accounts[static_cast<size_t>(a)];
    return "    " + account.AccountNumber() + " " + account.AccountName() + " " + StatementMoney(account.Balance());
  };
  const std::string pages = check.firstPage == check.lastPage
                                ? "page " + std::to_string(check.firstPage)
                                : "pages " + std::to_string(check.firstPage) + "-" + std::to_string(check.lastPage);
  rows.push_back((check.title.empty() ? std::string("Statement") : check.title) + " (" + pages + ")");
  if (check.foots()) {
    rows.push_back("  Every account with a balance or period activity is on one line.");
  } else {
    AddUnfootedAccounts(rows, check, "  ", accountText);
  }
  if (check.balanceSheet) {
    if (check.balances())
      rows.push_back("  Assets equal liabilities and equity.");
    else
      rows.push_back("  OUT OF BALANCE: assets less liabilities and equity = " + StatementMoney(check.outOfBalance));
  }
  rows.push_back("");
}

// A note as rows of the checks, broken between words to fit a screen.
std::vector<std::string> WrappedRows(std::string_view text, const std::string& first, const std::string& more) {
  constexpr size_t kWidth = 78;
  std::vector<std::string> rows;
  std::string row = first;
  size_t at = 0;
  while (at < text.size()) {
    const size_t blank = text.find(' ', at);
    const std::string_view word =
        text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
    at = blank == std::string_view::npos ? text.size() : blank + 1;
    const bool fresh = row.size() == (rows.empty() ? first : more).size();
    if (!fresh && row.size() + 1 + word.size() > kWidth) {
      rows.push_back(row);
      row = more;
    } else if (!fresh) {
      row += ' ';
    }
    row += word;
  }
  rows.push_back(row);
  return rows;
}

}  // namespace

std::vector<StatementPage> LayOutPages(const StatementSources& s, const StatementOptions& options,
                                       const std::vector<ComputedLine>& lines, const PageHeadings& headings) {
  std::map<int, std::vector<int>> linesOfPage;  // page -> indexes into lines
  for (size_t k = 0; k < lines.size(); ++k) linesOfPage[lines[k].page].push_back(static_cast<int>(k));
  std::vector<StatementPage> pages;
  for (const auto& [pageNo, lineIndexes] : linesOfPage)
    pages.push_back(LayOutPage(pageNo, lineIndexes, s, options, lines, headings));
  return pages;
}

void AddUnfootedAccounts(std::vector<std::string>& rows, const StatementCheck& check, const std::string& indent,
                         const std::function<std::string(int)>& accountText) {
  if (!check.missing.empty()) {
    rows.push_back(indent + "Accounts on no line of the statement:");
    for (const int a : check.missing) rows.push_back(accountText(a));
  }
  if (!check.twice.empty()) {
    rows.push_back(indent + "Accounts on more than one line:");
    for (const auto& [a, n] : check.twice) rows.push_back(accountText(a) + "  on " + std::to_string(n) + " lines");
  }
}

std::vector<std::string> CheckRows(const Statement& statement, const std::vector<AccountRecord>& accounts) {
  std::vector<std::string> rows = {"Statement checks", ""};
  for (const StatementCheck& check : statement.checks) AddCheckRows(rows, check, accounts);
  if (!statement.ledgerNotes.empty()) {
    rows.push_back("Last year's ledger:");
    for (const std::string& note : statement.ledgerNotes)
      for (std::string& row : WrappedRows(note, "  ", "    ")) rows.push_back(std::move(row));
    rows.push_back("");
  }
  if (!statement.problems.empty()) {
    rows.push_back("Problems in the report file:");
    for (const StatementProblem& p : statement.problems)
      rows.push_back(p.page == 0
                         ? "  " + p.text
                         : "  Page " + std::to_string(p.page) + " line " + std::to_string(p.line) + ": " + p.text);
  }
  return rows;
}

}  // namespace qm
