/*
 * Builds, copies and checks the fixed-length lines of a report file, and interprets their type
 * codes, text marks and keys. Records are copied whole, so bytes that no function here interprets
 * travel along unchanged. Nothing here opens a file: the search sees records only through the
 * caller's keyOf, and the check returns its message instead of throwing.
 */
#include "formats/report_file.h"

#include <cstring>

namespace qm {

ReportLineRecord ReportLineRecord::Blank(int page, int line, int level) {
  ReportLineRecord r;
  r.SetByte(report_fields::kPage, page);
  r.SetByte(report_fields::kLine, line);
  r.SetByte(report_fields::kLevel, level);
  // The array starts as zeros, which already serves the numbers and amounts; text fields need
  // blanks instead, so each one is filled explicitly.
  r.SetText(report_fields::kDescription, "");
  r.SetText(report_fields::kData, "");
  r.SetText(report_fields::kSign, "");
  r.SetText(report_fields::kInUse, "Y");
  return r;
}

ReportLineRecord ReportLineRecord::From(const uint8_t* record) {
  ReportLineRecord r;
  std::memcpy(r.bytes.data(), record, r.bytes.size());
  return r;
}

void ReportLineRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

std::string ReportFileName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + "." + kReportExtension;
}

std::string_view ReportLineTypeName(int level) {
  static constexpr std::string_view kNames[] = {
      "",         "Constant", "Input",       "Account",     "F/S Range", "Mult.A/C Ranges",
      "Subtotal", "Total",    "Grand Total", "Super Total", "Pointer",   "Total Line",
      "Text",     "Heading",
  };
  // The level is the index, so 14 and 15, though tolerated in a record, fall past the last name.
  if (level < 0 || level >= static_cast<int>(std::size(kNames))) return "";
  return kNames[level];
}

std::string TextBeforeStar(std::string_view text) { return std::string(text.substr(0, text.find('*'))); }

std::optional<std::string> HeadingLineText(std::string_view text, std::string_view reportDate) {
  const size_t star = text.find('*');
  if (star != std::string_view::npos) return std::string(text.substr(0, star));
  const size_t caret = text.find('^');
  if (caret != std::string_view::npos) return std::string(text.substr(0, caret)) + std::string(reportDate);
  return std::nullopt;
}

// The middle is always below hi, so record n itself is never read and n may be one past the last
// line in use. A key above all the others then returns n, the place to append.
int ReportLowerBound(int n, ReportKey key, const std::function<ReportKey(int)>& keyOf) {
  int lo = 1;
  int hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const ReportKey at = keyOf(mid);
    if (key < at) {
      hi = mid;
    } else if (key > at) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return lo;
}

// Reports only the first problem found, in the order page, level, field.
std::optional<std::string> ReportLineProblem(const ReportLineRecord& line, std::optional<int> fieldRecords) {
  if (line.Page() < 1 || line.Page() > kHighestReportPage)
    return "page " + std::to_string(line.Page()) + " is not a page 1 to " + std::to_string(kHighestReportPage);
  if (line.Level() > kHighestReportLevel)
    return "level " + std::to_string(line.Level()) + " is not a line type 0 to " + std::to_string(kHighestReportLevel);
  if (fieldRecords && line.Level() >= kLineConstant && line.Level() <= kLineTotalLine && line.FieldNo() > *fieldRecords)
    return "field " + std::to_string(line.FieldNo()) + " names no field record (the field file holds " +
           std::to_string(*fieldRecords) + ")";
  return std::nullopt;
}

}  // namespace qm
