// The field file FIELDING.GL5: numbered column layouts of the custom
// financial statements, one file for the whole installation, in the data
// path.  A report line names its layout by record number.
//
// Records of 50 bytes; as they are shorter than 128 bytes, the record after
// the last field record begins with the end marker 253, 253.
//
//   byte 0        descTab       print position of the description, 0-132
//   byte 1        curTab        current amount column, 0 = not printed
//   bytes 2-16    curFormat     its picture
//   byte 17       curPctTab     current percentage column
//   bytes 18-23   curPctFormat  its picture
//   byte 24       ytdTab        year-to-date amount column
//   bytes 25-39   ytdFormat     its picture
//   byte 40       ytdPctTab     year-to-date percentage column
//   bytes 41-46   ytdPctFormat  its picture
//   bytes 47-49   reserved      kept as read
//
// The four value columns are numbered 1 (current), 2 (current %), 3 (YTD)
// and 4 (YTD %).  Pictures are stored left-aligned and blank-padded; the
// picture proper is the text before the first blank.  Amount pictures: an
// optional "$", "#" positions with at most one ",", optionally ".##", at
// most 15 characters ("$#######,###.##").  Percentage pictures: one to four
// "#", optionally ".#".  An unused column's picture is blank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_format.h"

namespace qm {

constexpr int kFieldRecordLength = 50;
constexpr int kValueColumns = 4;
constexpr int kHighestTab = 132;
constexpr int kAmountPictureLength = 15;
constexpr int kPercentPictureLength = 6;
constexpr int kMostAmountPositions = 12;
constexpr int kMostPercentPositions = 4;
inline constexpr const char* kFieldFileName = "FIELDING.GL5";

namespace field_fields {
inline constexpr Field kDescTab{"descTab", 0, 1, FieldKind::kByte};
inline constexpr Field kCurTab{"curTab", 1, 1, FieldKind::kByte};
inline constexpr Field kCurFormat{"curFormat", 2, 15, FieldKind::kText};
inline constexpr Field kCurPctTab{"curPctTab", 17, 1, FieldKind::kByte};
inline constexpr Field kCurPctFormat{"curPctFormat", 18, 6, FieldKind::kText};
inline constexpr Field kYtdTab{"ytdTab", 24, 1, FieldKind::kByte};
inline constexpr Field kYtdFormat{"ytdFormat", 25, 15, FieldKind::kText};
inline constexpr Field kYtdPctTab{"ytdPctTab", 40, 1, FieldKind::kByte};
inline constexpr Field kYtdPctFormat{"ytdPctFormat", 41, 6, FieldKind::kText};
inline constexpr Field kReserved{"reserved", 47, 3, FieldKind::kRaw};

inline constexpr Field kFieldRecordFields[] = {kDescTab, kCurTab,    kCurFormat, kCurPctTab,    kCurPctFormat,
                                               kYtdTab,  kYtdFormat, kYtdPctTab, kYtdPctFormat, kReserved};
// The tab and picture of value column c (1-4).
inline constexpr Field kColumnTab[kValueColumns + 1] = {kDescTab, kCurTab, kCurPctTab, kYtdTab, kYtdPctTab};
inline constexpr Field kColumnFormat[kValueColumns + 1] = {kReserved, kCurFormat, kCurPctFormat, kYtdFormat,
                                                           kYtdPctFormat};
}  // namespace field_fields

inline constexpr RecordFormat kFieldRecordFormat{"FieldRecord", kFieldRecordLength, field_fields::kFieldRecordFields};

struct FieldRecord {
  std::array<uint8_t, kFieldRecordLength> bytes{};

  // Every tab 0, every picture blank, the reserved bytes zero.
  static FieldRecord Blank();
  static FieldRecord From(const uint8_t* record);
  void To(uint8_t* record) const;

  int DescTab() const { return bytes[field_fields::kDescTab.offset]; }
  void SetDescTab(int tab) { bytes[field_fields::kDescTab.offset] = static_cast<uint8_t>(tab); }
  // Column c (1-4): its tab and its stored picture (blank-padded).
  int Tab(int c) const { return bytes[static_cast<size_t>(field_fields::kColumnTab[c].offset)]; }
  void SetTab(int c, int tab) {
    bytes[static_cast<size_t>(field_fields::kColumnTab[c].offset)] = static_cast<uint8_t>(tab);
  }
  std::string Format(int c) const { return GetField(bytes.data(), field_fields::kColumnFormat[c]); }
  void SetFormat(int c, std::string_view picture) { PutField(bytes.data(), field_fields::kColumnFormat[c], picture); }
};

// The picture proper: the text before the first blank (all of it when full).
std::string PictureProper(std::string_view stored);
// A stored picture right-aligned in its own width, as the record line shows
// it: with its first blank at position p (1-based), width - p + 1 blanks
// and then its first p - 1 characters; a picture without a blank as it is.
std::string RightAlignedPicture(std::string_view stored);

// The amount picture of n positions (1-12): n "#", the first one "$" when
// `dollar`; a "," at position n - 3 when the picture has at least 5
// characters and more than 4 of them follow the "$"; ".##" after it when
// `cents`.
std::string AmountPicture(int positions, bool dollar, bool cents);
// The percentage picture of n positions (1-4): n "#", then ".#" when
// `tenths`.
std::string PercentPicture(int positions, bool tenths);

}  // namespace qm
