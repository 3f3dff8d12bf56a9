/*
 * Reads a statement's date cell by walking the profile's format and the cell side by side, and
 * writes dates back as batch or sort text. PartAt cuts the format into fields and separators for
 * both IsDateFormat and ParseBankDate, so the check and the reading agree on what a format means.
 * ParseBankDate fills a BankDate field by field and tests it against the calendar and the year
 * range only once the whole cell is used up.
 */
#include "bankimport/bank_date.h"

#include <cstdio>

namespace qm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table; ParseBankDate tests the month before it calls
// this.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The format's next part at `at`: a field name or one separator.
std::string_view PartAt(std::string_view format, size_t at) {
  // YYYY has to be tried before YY, or it would be cut into two YY fields and IsDateFormat would
  // count two years.
  for (const std::string_view field : {"YYYY", "YY", "MM", "DD"})
    if (format.substr(at).starts_with(field)) return field;
  return format.substr(at, 1);
}

bool IsSeparator(char c) { return c == '/' || c == '.' || c == '-'; }

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

}  // namespace

std::string BankDate::BatchText() const { return TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year); }

std::string BankDate::SortText() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

bool IsDateFormat(std::string_view format) {
  int years = 0, months = 0, days = 0;
  for (size_t at = 0; at < format.size();) {
    const std::string_view part = PartAt(format, at);
    if (part == "YYYY" || part == "YY") {
      ++years;
    } else if (part == "MM") {
      ++months;
    } else if (part == "DD") {
      ++days;
    } else if (!IsSeparator(part[0])) {
      return false;
    }
    at += part.size();
  }
  return years == 1 && months == 1 && days == 1;
}

DateRead ParseBankDate(std::string_view cell, std::string_view format) {
  const std::string shown = "\"" + std::string(cell) + "\"";
  // Past this check, year, month and day are each set exactly once below.
  if (!IsDateFormat(format)) return {std::nullopt, "the date format " + std::string(format) + " is not one of mine"};
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  BankDate d;
  size_t pos = 0;
  for (size_t at = 0; at < format.size();) {
    const std::string_view part = PartAt(format, at);
    at += part.size();
    if (part.size() == 1) {
      if (pos >= cell.size() || cell[pos] != part[0])
        return {std::nullopt, shown + " is not a date " + std::string(format)};
      ++pos;
      continue;
    }
    // A field: its digits, fewer for MM and DD when a separator ends them.
    size_t width = part.size();
    // `at` already points past this field, so this looks at what follows it.
    const bool separatorFollows = at < format.size() && IsSeparator(format[at]);
    size_t n = 0;
    while (pos + n < cell.size() && n < width && IsDigit(cell[pos + n])) ++n;
    // Under MM/DD/YYYY "3/4/1987" is read, as a separator ends each short field. Under YYYY-MM-DD
    // the day comes last, so "1987-3-4" is refused and "1987-3-04" is read.
    if (n < width && !(part.size() == 2 && part != "YY" && n == 1 && separatorFollows))
      return {std::nullopt, shown + " is not a date " + std::string(format)};
    int value = 0;
    for (size_t k = 0; k < n; ++k) value = value * 10 + (cell[pos + k] - '0');
    pos += n;
    if (part == "YYYY") d.year = value;
    // 49 becomes 2049 and 50 becomes 1950, the two ends of the range tested below.
    if (part == "YY") d.year = value < 50 ? 2000 + value : 1900 + value;
    if (part == "MM") d.month = value;
    if (part == "DD") d.day = value;
  }
  // Leftover text refuses the cell: under MM/DD/YY, "03/04/1987" reads the year as 19 and leaves
  // "87".
  if (pos != cell.size()) return {std::nullopt, shown + " is not a date " + std::string(format)};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
    return {std::nullopt, shown + " is no day of the calendar (read as " + std::string(format) + ")"};
  // Only a YYYY field can fail here. BatchText keeps two digits of the year, so 1949 would come
  // out the same as 2049.
  if (d.year < kFirstBankYear || d.year > kLastBankYear)
    return {std::nullopt, shown + " lies outside the years 1950 to 2049 a batch date can hold"};
  return {d, ""};
}

}  // namespace qm
