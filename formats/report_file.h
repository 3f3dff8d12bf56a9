// The report file "GL5": the lines of one client's custom financial
// statement, C + designation + ".GL5" in the data path (CAB.GL5 for AB).
// The report-definition program lists, proof-prints and copies it; the
// financial statements program prints the statement from it.
//
// Records of 154 bytes numbered from 1, no header; as the records are at
// least 128 bytes long there is no end marker and the record count is the
// file length / 154.  All integers are single unsigned bytes, texts are
// blank-padded, amounts 8-byte MBF reals.
//
//   byte 0        page       statement page 1-25
//   byte 1        line       line on the page; 0 is the page's heading record
//   byte 2        level      line type 1-13 (below); up to 15 tolerated
//   bytes 3-42    description  text; a "*" ends it
//   bytes 43-122  data       two halves of 40 characters, meaning by type
//   byte 123      fieldNo    field record (types 1-11), print column (12),
//                            page width (13)
//   byte 124      sign       the "+/-" code (1-10), underline code (11: "G"
//                            double), print-company flag (13: "Y")
//   byte 125      percent    the "%" code (1-10)
//   bytes 126-133 amount1    first amount of a Constant or Input line
//   bytes 134-141 amount2    second amount
//   bytes 142-149 reserved1, reserved2   four bytes each, carried unchanged
//   byte 150      inUse      "Y" marks a line in use
//   bytes 151-153 filler     carried unchanged
//
// The key is the first three bytes (page, line, level), compared byte by
// byte as unsigned values; records stand in ascending key order.  The
// active end is the last record whose inUse is "Y".
//
// How the financial statements read the types (the demo's statement is
// written to it): F/S Range data "nn" or "nn-mm" (financial-statement
// lines); Mult.A/C Ranges a list such as "1000-1099,1200-1250" over both
// halves; every amount line adds its signed amounts into four running
// totals, a Subtotal prints level 1 and clears it, a Total level 2 (clears
// 1-2), a Grand Total level 3 (clears 1-3), a Super Total level 4 (clears
// all); "+/-" "-" prints a line's amounts negated; "%" n on a Pointer loads
// percentage base n from its range (the Pointer adds into no total), on an
// amount or total line prints its amount as a percentage of base n.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kReportLineRecordLength = 154;
constexpr int kReportTextLength = 40;
constexpr int kReportDataLength = 80;
constexpr int kHighestReportPage = 25;
constexpr int kHighestReportLevel = 15;
inline constexpr const char* kReportExtension = "GL5";
// The text the program publishes as the company name while a report file is
// open.
inline constexpr const char* kReportFileCompanyName = "G/L REPORT FILE";

enum ReportLineType : int {
  kLineConstant = 1,
  kLineInput = 2,
  kLineAccount = 3,
  kLineFsRange = 4,
  kLineAccountRanges = 5,
  kLineSubtotal = 6,
  kLineTotal = 7,
  kLineGrandTotal = 8,
  kLineSuperTotal = 9,
  kLinePointer = 10,
  kLineTotalLine = 11,
  kLineText = 12,
  kLineHeading = 13,
};

namespace report_fields {
inline constexpr Field kPage{"page", 0, 1, FieldKind::kByte};
inline constexpr Field kLine{"line", 1, 1, FieldKind::kByte};
inline constexpr Field kLevel{"level", 2, 1, FieldKind::kByte};
inline constexpr Field kDescription{"description", 3, 40, FieldKind::kText};
inline constexpr Field kData{"data", 43, 80, FieldKind::kText};
inline constexpr Field kFieldNo{"fieldNo", 123, 1, FieldKind::kByte};
inline constexpr Field kSign{"sign", 124, 1, FieldKind::kText};
inline constexpr Field kPercent{"percent", 125, 1, FieldKind::kByte};
inline constexpr Field kAmount1{"amount1", 126, 8, FieldKind::kMbfDouble};
inline constexpr Field kAmount2{"amount2", 134, 8, FieldKind::kMbfDouble};
inline constexpr Field kReserved1{"reserved1", 142, 4, FieldKind::kRaw};
inline constexpr Field kReserved2{"reserved2", 146, 4, FieldKind::kRaw};
inline constexpr Field kInUse{"inUse", 150, 1, FieldKind::kText};
inline constexpr Field kFiller{"Unused151", 151, 3, FieldKind::kRaw};

inline constexpr Field kReportLineFields[] = {kPage,      kLine,      kLevel,   kDescription, kData,
                                              kFieldNo,   kSign,      kPercent, kAmount1,     kAmount2,
                                              kReserved1, kReserved2, kInUse,   kFiller};
}  // namespace report_fields

inline constexpr RecordFormat kReportLineFormat{"ReportLineRecord", kReportLineRecordLength,
                                                report_fields::kReportLineFields};

// The record key: page, line, level.
struct ReportKey {
  uint8_t page = 0;
  uint8_t line = 0;
  uint8_t level = 0;
  friend auto operator<=>(const ReportKey&, const ReportKey&) = default;
};

struct ReportLineRecord {
  std::array<uint8_t, kReportLineRecordLength> bytes{};

  // A line in use of the given key: blank texts and sign, zero numbers and
  // amounts, inUse "Y", reserved and filler bytes zero.
  static ReportLineRecord Blank(int page, int line, int level);
  static ReportLineRecord From(const uint8_t* record);
  void To(uint8_t* record) const;

  int Page() const { return bytes[report_fields::kPage.offset]; }
  int Line() const { return bytes[report_fields::kLine.offset]; }
  int Level() const { return bytes[report_fields::kLevel.offset]; }
  ReportKey Key() const { return {bytes[0], bytes[1], bytes[2]}; }
  std::string Description() const { return GetField(bytes.data(), report_fields::kDescription); }
  std::string Data() const { return GetField(bytes.data(), report_fields::kData); }
  // The first and the second 40 characters of the data.
  std::string DataHalf(int half) const { return Data().substr(half == 1 ? 0 : kReportTextLength, kReportTextLength); }
  int FieldNo() const { return bytes[report_fields::kFieldNo.offset]; }
  char Sign() const { return static_cast<char>(bytes[report_fields::kSign.offset]); }
  int Percent() const { return bytes[report_fields::kPercent.offset]; }
  double Amount1() const { return GetMbfField(bytes.data(), report_fields::kAmount1); }
  double Amount2() const { return GetMbfField(bytes.data(), report_fields::kAmount2); }
  bool InUse() const { return bytes[report_fields::kInUse.offset] == 'Y'; }

  void SetByte(const Field& field, int value) {
    bytes[static_cast<size_t>(field.offset)] = static_cast<uint8_t>(value);
  }
  void SetText(const Field& field, std::string_view text) { PutField(bytes.data(), field, text); }
  void SetAmount(const Field& field, double value) { PutMbfField(bytes.data(), field, value); }
};

// C + designation + ".GL5" (with the file prefix the frame uses).
std::string ReportFileName(std::string_view prefix, std::string_view designation);

// The name shown in the LEVEL column for a type code: "Constant" ...
// "Heading"; empty for 0, 14, 15 and anything above.
std::string_view ReportLineTypeName(int level);

// The text before the first "*" (all of it when there is none).
std::string TextBeforeStar(std::string_view text);

// What a heading text (one of the three 40-character texts of a type 13
// record) prints as in the statement: nullopt when it is no heading line
// (neither "*" nor "^" in it, a blank text included); "" for a text
// beginning with "*" (an empty heading line); the text before the first "*";
// for a text with "^" and no "*", the text before the "^" followed by
// `reportDate`.
std::optional<std::string> HeadingLineText(std::string_view text, std::string_view reportDate);

// The lower bound of `key` among records 1..n as the listing searches it:
// lo = 1, hi = n; while lo < hi the middle record decides (its key above the
// search key: hi = mid; below: lo = mid + 1; equal: that record is the
// answer).  `keyOf(r)` reads record r's key.
int ReportLowerBound(int n, ReportKey key, const std::function<ReportKey(int)>& keyOf);

// Why a record cannot stand in a report file, or nullopt: a page outside
// 1-25, a level above 15, or (when `fieldRecords` is given) a type 1-11
// line whose field number names no field record.
std::optional<std::string> ReportLineProblem(const ReportLineRecord& line, std::optional<int> fieldRecords);

}  // namespace qm
