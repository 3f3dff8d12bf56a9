#include "statements/statement_csv.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

#include "qmlib/os/cp437.h"
#include "records/csv_text.h"
#include "records/picture.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

constexpr const char* kLineEnd = "\r\n";

// A computed line as it was printed: its index and the rows it took.
struct PrintedLine {
  int line = 0;  // index into Statement::lines
  int page = 0;
  std::vector<std::string> rows;
};

// The lines of one statement that reached print, in the order of its
// pages and rows: a line its field record keeps out of print, a zero line
// left out or a Pointer without a field is no row of the sheet either.
std::vector<PrintedLine> PrintedLinesOf(const Statement& statement, const StatementCheck& check) {
  std::vector<PrintedLine> printed;
  for (const StatementPage& page : statement.pages) {
    if (page.page < check.firstPage || page.page > check.lastPage) continue;
    for (size_t r = 0; r < page.rows.size() && r < page.rowLine.size(); ++r) {
      const int k = page.rowLine[r];
      if (k < 0) continue;
      if (printed.empty() || printed.back().line != k || printed.back().page != page.page)
        printed.push_back({k, page.page, {}});
      printed.back().rows.push_back(page.rows[r]);
    }
  }
  return printed;
}

// The field record a line prints through; nullptr for none.
const FieldRecord* FieldOf(const ComputedLine& c, const StatementSources& s) {
  const int fieldNo = s.lines[static_cast<size_t>(c.index)].FieldNo();
  if (fieldNo < 1 || fieldNo > static_cast<int>(s.fields.size())) return nullptr;
  return &s.fields[static_cast<size_t>(fieldNo - 1)];
}

// A line that prints values through its field record (amounts, totals,
// a Pointer with a field); Text and rule lines print none.
bool PrintsValues(const ComputedLine& c, const StatementSources& s) {
  return c.level != kLineText && c.level != kLineTotalLine && FieldOf(c, s) != nullptr;
}

// Where the statement prints each value column (1-based print positions
// over every line's picture) and whether any line prints a value there.
struct ColumnSpan {
  int first = INT_MAX;
  int last = 0;
  bool printed = false;
};
using ColumnSpans = std::array<ColumnSpan, kValueColumns + 1>;

ColumnSpans SpansOf(const std::vector<PrintedLine>& printed, const Statement& statement, const StatementSources& s) {
  ColumnSpans spans;
  for (const PrintedLine& p : printed) {
    const ComputedLine& c = statement.lines[static_cast<size_t>(p.line)];
    if (!PrintsValues(c, s)) continue;
    const FieldRecord& field = *FieldOf(c, s);
    for (int col = 1; col <= kValueColumns; ++col) {
      const int tab = field.Tab(col);
      if (tab <= 0) continue;
      ColumnSpan& span = spans[static_cast<size_t>(col)];
      span.first = std::min(span.first, tab);
      span.last = std::max(span.last, tab + PictureWidth(ValueColumnPicture(field, col)) - 1);
      if (c.column[static_cast<size_t>(col)]) span.printed = true;
    }
  }
  return spans;
}

// The texts of a printed row separated by two blanks or more, with the
// print position (1-based) each begins and ends at.
struct RowText {
  int first = 0;
  int last = 0;
  std::string text;
};

std::vector<RowText> TextsOfRow(const std::string& row) {
  std::vector<RowText> texts;
  size_t at = row.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = at;
    while (end < row.size() && !(row[end] == ' ' && (end + 1 >= row.size() || row[end + 1] == ' '))) ++end;
    texts.push_back({static_cast<int>(at) + 1, static_cast<int>(end), row.substr(at, end - at)});
    at = row.find_first_not_of(' ', end);
  }
  return texts;
}

// The column a text sits over (the most of it), 0 for none.
int ColumnUnder(const RowText& t, const ColumnSpans& spans) {
  int best = 0;
  int most = 0;
  for (int col = 1; col <= kValueColumns; ++col) {
    const ColumnSpan& span = spans[static_cast<size_t>(col)];
    const int overlap = std::min(t.last, span.last) - std::max(t.first, span.first) + 1;
    if (overlap > most) {
      most = overlap;
      best = col;
    }
  }
  return best;
}

// The caption rows of a statement: on each page, the Text lines above its
// first line of values whose every text sits over a value column.  Their
// texts, column by column, are the header row; they are not rows of the
// sheet themselves.
struct Captions {
  std::array<std::string, kValueColumns + 1> text{};
  std::vector<bool> isCaption;  // by index into the printed lines
};

Captions CaptionsOf(const std::vector<PrintedLine>& printed, const Statement& statement, const StatementSources& s,
                    const ColumnSpans& spans) {
  Captions captions;
  captions.isCaption.assign(printed.size(), false);
  int valuesSeenOnPage = -1;  // the page whose values have begun
  int captionPage = -1;       // the page the header row's texts come from
  for (size_t i = 0; i < printed.size(); ++i) {
    const PrintedLine& p = printed[i];
    const ComputedLine& c = statement.lines[static_cast<size_t>(p.line)];
    if (PrintsValues(c, s)) valuesSeenOnPage = p.page;
    if (c.level != kLineText || valuesSeenOnPage == p.page) continue;
    std::vector<std::pair<int, std::string>> placed;
    bool allPlaced = true;
    for (const std::string& row : p.rows)
      for (const RowText& t : TextsOfRow(row)) {
        const int col = ColumnUnder(t, spans);
        if (col == 0) allPlaced = false;
        placed.emplace_back(col, t.text);
      }
    if (!allPlaced || placed.empty()) continue;
    captions.isCaption[i] = true;
    // A caption repeated on a later page is left out but read once.
    if (captionPage != -1 && captionPage != p.page) continue;
    captionPage = p.page;
    for (const auto& [col, text] : placed) {
      std::string& caption = captions.text[static_cast<size_t>(col)];
      caption += (caption.empty() ? "" : " ") + text;
    }
  }
  return captions;
}

// The header's caption of a column: as printed, else what the column
// shows.  The percentage columns (2 and 4) belong to the amount column
// before them; a bare "%" over both would name two columns alike, which a
// spreadsheet's look-ups cannot tell apart.
std::string HeaderCaption(int col, const Captions& captions, const StatementCheck& check, SecondPair second) {
  const auto amountCaption = [&](int amount) {
    const std::string& printed = captions.text[static_cast<size_t>(amount)];
    if (!printed.empty()) return Cp437ToUtf8(printed);
    if (amount == 1) return std::string(check.balanceSheet ? "Current" : "Current Period");
    return std::string(SecondPairName(second));
  };
  if (col == 1 || col == 3) return amountCaption(col);
  const std::string& printed = captions.text[static_cast<size_t>(col)];
  if (printed.empty() || TrimBlanks(printed) == "%") return amountCaption(col - 1) + " %";
  return Cp437ToUtf8(printed);
}

// A value as a plain number at the decimals of the picture it printed
// through, rounded as the picture rounds it.
std::string PlainNumber(double v, const std::string& picture) {
  const size_t point = picture.find('.');
  size_t decimals = 0;
  while (point != std::string::npos && point + 1 + decimals < picture.size() && picture[point + 1 + decimals] == '#')
    ++decimals;
  std::string plain(17, '#');
  if (decimals > 0) plain += "." + std::string(decimals, '#');
  return TrimBlanks(FormatPicture(plain, v));
}

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
  for (size_t k = 0; k < fields.size(); ++k) out += (k == 0 ? "" : ",") + CsvField(fields[k]);
  out += kLineEnd;
}

// The printed rows of a Text line as one description.
std::string TextOfRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    const std::string part = TrimBlanks(row);
    if (!part.empty()) text += (text.empty() ? "" : " ") + part;
  }
  return text;
}

// Headings (the page heads: company, title, date) are not rows: they are
// the file's name, and above the header row a spreadsheet would take them
// for the column captions.  Text lines stay as rows of their description
// alone: "ASSETS", "Liabilities" tell which part the figures under them
// belong to, and sorting or filtering on a value column drops them with
// the other blanks.  Rule lines are drawing and carry nothing.
std::string CsvOfStatement(const Statement& statement, const StatementCheck& check, const StatementSources& s) {
  const std::vector<PrintedLine> printed = PrintedLinesOf(statement, check);
  const ColumnSpans spans = SpansOf(printed, statement, s);
  const Captions captions = CaptionsOf(printed, statement, s, spans);
  // The pair the statement's lines show, for a caption the statement does
  // not print.
  SecondPair second = SecondPair::kYearToDate;
  for (const PrintedLine& p : printed)
    if (PrintsValues(statement.lines[static_cast<size_t>(p.line)], s))
      second = statement.lines[static_cast<size_t>(p.line)].second;
  std::vector<int> columns;
  for (int col = 1; col <= kValueColumns; ++col)
    if (spans[static_cast<size_t>(col)].printed) columns.push_back(col);

  std::string out;
  std::vector<std::string> header = {"Description"};
  for (const int col : columns) header.push_back(HeaderCaption(col, captions, check, second));
  AppendRow(out, header);
  for (size_t i = 0; i < printed.size(); ++i) {
    const ComputedLine& c = statement.lines[static_cast<size_t>(printed[i].line)];
    if (captions.isCaption[i] || c.level == kLineTotalLine) continue;
    std::vector<std::string> fields;
    if (c.level == kLineText) {
      const std::string text = TextOfRows(printed[i].rows);
      if (text.empty()) continue;
      fields.push_back(Cp437ToUtf8(text));
      fields.resize(columns.size() + 1);
    } else {
      fields.push_back(Cp437ToUtf8(TrimBlanks(c.description)));
      const FieldRecord* field = PrintsValues(c, s) ? FieldOf(c, s) : nullptr;
      for (const int col : columns) {
        const std::optional<double>& v = c.column[static_cast<size_t>(col)];
        fields.push_back(field != nullptr && field->Tab(col) > 0 && v ? PlainNumber(*v, ValueColumnPicture(*field, col))
                                                                      : std::string());
      }
    }
    AppendRow(out, fields);
  }
  return out;
}

}  // namespace

std::string StatementCsvName(std::string_view title) {
  std::string words;
  for (const char c : title) words += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  words = TrimBlanks(words);
  if (words == "balance sheet") return "balance-sheet";
  if (words == "statement of income" || words == "income statement") return "income-statement";
  std::string name;
  for (const char c : words) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept)
      name += c;
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name.empty() ? "statement" : name;
}

std::vector<StatementCsv> StatementCsvs(const Statement& statement, const StatementSources& sources) {
  std::vector<StatementCsv> csvs;
  std::set<std::string> used;
  for (const StatementCheck& check : statement.checks) {
    const std::string base = StatementCsvName(check.title);
    std::string name = base;
    for (int n = 2; used.count(name) > 0; ++n) name = base + "-" + std::to_string(n);
    used.insert(name);
    csvs.push_back({std::move(name), CsvOfStatement(statement, check, sources)});
  }
  return csvs;
}

StatementCsv TwelveMonthCsv(const TwelveMonthStatement& statement) {
  // Its amounts print at cents, whatever the report file's pictures.
  constexpr const char* kCents = "#.##";
  std::string out;
  std::vector<std::string> header = {"Description"};
  for (const MonthColumn& m : statement.months) header.push_back(Cp437ToUtf8(m.caption));
  header.push_back(SecondPairName(SecondPair::kYearToDate));
  AppendRow(out, header);
  std::vector<std::pair<int, std::vector<std::string>>> printed;  // line, its rows
  for (const StatementPage& page : statement.pages)
    for (size_t r = 0; r < page.rows.size() && r < page.rowLine.size(); ++r) {
      const int k = page.rowLine[r];
      if (k < 0) continue;
      if (printed.empty() || printed.back().first != k) printed.push_back({k, {}});
      printed.back().second.push_back(page.rows[r]);
    }
  for (const auto& [k, rows] : printed) {
    const MonthLine& m = statement.lines[static_cast<size_t>(k)];
    if (m.level == kLineTotalLine) continue;
    std::vector<std::string> fields(header.size());
    if (m.level == kLineText) {
      fields[0] = Cp437ToUtf8(TextOfRows(rows));
      if (fields[0].empty()) continue;
    } else {
      fields[0] = Cp437ToUtf8(TrimBlanks(m.description));
      for (size_t c = 0; c < statement.months.size() && c < m.months.size(); ++c)
        if (m.months[c]) fields[c + 1] = PlainNumber(*m.months[c], kCents);
      if (m.yearToDate) fields.back() = PlainNumber(*m.yearToDate, kCents);
    }
    AppendRow(out, fields);
  }
  return {"twelve-month-income-statement", out};
}

}  // namespace qm
