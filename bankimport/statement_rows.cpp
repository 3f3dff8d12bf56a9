/*
 * Turns a bank's CSV bytes into dated, signed transactions in date order. ReadStatement checks the
 * profile, has ReadStatementCsv decode and split the bytes, cuts off the header and footer
 * records, and passes the rest one by one to ReadRow, which checks and converts the cells the
 * profile points at. The first failure at any stage puts its reason in the error and leaves no
 * rows. Text stays UTF-8 until InCodePage, so the length limits apply to single-byte CP437 text.
 */
#include "bankimport/statement_rows.h"

#include <algorithm>
#include <cstdlib>

#include "bankimport/statement_text.h"
#include "qmlib/os/cp437.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

std::string LineText(int line) { return "line " + std::to_string(line) + ": "; }

// A cell's text in the code page of the data files; characters the code
// page lacks become "?", blanks around it go.
std::string InCodePage(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const auto c = DecodeUtf8(utf8, pos);
    if (!c) break;  // decoded once already: cannot happen
    const int byte = UnicodeToCp437(*c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return TrimBlanks(out);
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// The row of one record, or the reason in `error`.
bool ReadRow(const CsvRecord& record, const BankProfile& p, StatementRow& row, std::string& error) {
  const auto& cells = record.fields;
  const int columns = static_cast<int>(cells.size());
  // Must come first: cell() below indexes without a bounds check. A row with more columns than
  // needed passes.
  if (columns < p.HighestColumn()) {
    error = LineText(record.line) + std::to_string(columns) + (columns == 1 ? " column" : " columns") +
            ", the profile reads column " + std::to_string(p.HighestColumn()) +
            " (a file of another bank, or another separator than the profile's " + SeparatorName(p.separator) + "?)";
    return false;
  }
  auto cell = [&](int column) -> const std::string& { return cells[static_cast<size_t>(column - 1)]; };
  row.line = record.line;
  const DateRead date = ParseBankDate(cell(p.dateColumn), p.dateFormat);
  if (!date.date) {
    error = LineText(record.line) + date.reason;
    return false;
  }
  row.date = *date.date;
  std::string description;
  for (const int c : p.descriptionColumns) {
    // Tested on the UTF-8 bytes, where the bytes of a multibyte character are 0x80 or above and
    // cannot pass for a control. Tabs and line breaks kept from a quoted cell are refused here
    // too.
    if (HasControl(cell(c))) {
      error = LineText(record.line) + "the description holds control characters";
      return false;
    }
    const std::string part = InCodePage(cell(c));
    if (!part.empty()) description += (description.empty() ? "" : " ") + part;
  }
  if (description.empty()) {
    error = LineText(record.line) + "the row has no description";
    return false;
  }
  // Cut after the conversion, when a character is one byte, so no character is split.
  row.description = description.substr(0, kLongestBankText);
  if (p.referenceColumn > 0) {
    if (HasControl(cell(p.referenceColumn))) {
      error = LineText(record.line) + "the reference holds control characters";
      return false;
    }
    row.reference = InCodePage(cell(p.referenceColumn)).substr(0, 20);
  }
  if (p.amountColumn > 0) {
    const AmountRead a = ParseCents(cell(p.amountColumn), p.amounts);
    if (!a.cents) {
      error = LineText(record.line) + a.reason;
      return false;
    }
    row.cents = *a.cents;
  } else {
    // With the last argument true a blank cell reads as 0 instead of failing, as one of the two
    // columns is normally blank.
    const AmountRead out = ParseCents(cell(p.withdrawalColumn), p.amounts, true);
    const AmountRead in = ParseCents(cell(p.depositColumn), p.amounts, true);
    if (!out.cents || !in.cents) {
      error = LineText(record.line) + (out.cents ? in.reason : out.reason);
      return false;
    }
    if (*out.cents != 0 && *in.cents != 0) {
      error = LineText(record.line) + "an amount both in the withdrawal and in the deposit column";
      return false;
    }
    // Money out is written as a positive or a negative number, as banks do.
    row.cents = *in.cents != 0 ? *in.cents : -std::llabs(*out.cents);
  }
  // Also catches a row whose withdrawal and deposit cells are both blank or zero.
  if (row.cents == 0) {
    error = LineText(record.line) + "the row has no amount";
    return false;
  }
  return true;
}

}  // namespace

StatementRead ReadStatement(std::string_view bytes, const BankProfile& profile) {
  StatementRead read;
  if (const std::string problem = profile.Problem(); !problem.empty()) {
    read.error = "the profile " + profile.name + ": " + problem;
    return read;
  }
  if (bytes.empty()) {
    read.error = "the file is empty";
    return read;
  }
  const CsvRead csv = ReadStatementCsv(bytes, profile.encoding, profile.separator);
  if (!csv.error.empty()) {
    read.error = csv.error;
    return read;
  }
  // Counted in records, after empty lines were dropped. The test below leaves at least one row,
  // which front() and back() further down rely on.
  const size_t skipped = static_cast<size_t>(profile.headerLines) + static_cast<size_t>(profile.footerLines);
  if (csv.records.size() <= skipped) {
    read.error = "the file holds no statement rows (" + std::to_string(csv.records.size()) +
                 " lines, the profile skips " + std::to_string(skipped) + ")";
    return read;
  }
  const auto first = csv.records.begin() + profile.headerLines;
  const auto last = csv.records.end() - profile.footerLines;
  for (auto r = first; r != last; ++r) {
    StatementRow row;
    if (!ReadRow(*r, profile, row, read.error)) {
      read.rows.clear();
      return read;
    }
    read.rows.push_back(std::move(row));
  }
  // Newest first, as many banks export: turned round, which keeps the
  // bank's order within a day; then in date order, that order kept.
  if (read.rows.front().date > read.rows.back().date) std::reverse(read.rows.begin(), read.rows.end());
  // Example: 5 March B, 5 March A, 2 March C is reversed to C, A, B and stays so. If the first and
  // last dates are equal nothing is reversed.
  std::stable_sort(read.rows.begin(), read.rows.end(),
                   [](const StatementRow& a, const StatementRow& b) { return a.date < b.date; });
  return read;
}

}  // namespace qm
