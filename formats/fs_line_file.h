// The F/S line file "GL3": the captions of the financial-statement lines
// that accounts point to with their FsLine number.  The file is kept by the
// suite's account maintenance; the chart listing only reads it.
//
// Records of 32 bytes, counted as every short-record file is: the record
// after the last one in use begins with the end marker 253, 253.
//
//   bytes 0-1   LineNumber  16-bit integer: the line number 1-99; 32001
//                           marks a filler record
//   bytes 2-31  LineName    the caption, blank-padded
//
// Filler records stand only at the end of the file.  A record with a number
// outside 1-99 names no line.  Two files may exist: the client's own
// (C + designation + "LN.GL3", in the data path) and the common one
// ("CLN.GL3", in the system path) that serves clients without their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kFsLineRecordLength = 32;
constexpr int kFsLineNameLength = 30;
constexpr int kFillerLineNumber = 32001;

namespace fs_line_fields {
inline constexpr Field kLineNumber{"LineNumber", 0, 2, FieldKind::kInt16};
inline constexpr Field kLineName{"LineName", 2, 30, FieldKind::kText};
// A filler names nothing: its bytes after the number are only carried.
inline constexpr Field kFillerUnused{"Unused2", 2, 30, FieldKind::kRaw};

inline constexpr Field kLineFields[] = {kLineNumber, kLineName};
inline constexpr Field kFillerFields[] = {kLineNumber, kFillerUnused};
}  // namespace fs_line_fields

inline constexpr RecordFormat kFsLineRecordFormat{"FsLineRecord", kFsLineRecordLength, fs_line_fields::kLineFields};
inline constexpr RecordFormat kFsFillerRecordFormat{"Filler", kFsLineRecordLength, fs_line_fields::kFillerFields};

inline int LineNumberOf(const uint8_t* record) { return GetInt16(fs_line_fields::kLineNumber.in(record)); }
inline bool IsFillerRecord(const uint8_t* record) { return LineNumberOf(record) == kFillerLineNumber; }

// The names of the two files for a client: the client's own
// (prefix + designation + "LN.GL3") and the common one (prefix + "LN.GL3").
std::string ClientFsLineFileName(std::string_view prefix, std::string_view designation);
std::string CommonFsLineFileName(std::string_view prefix);

// Where the F/S line files lie (DOS paths) and what they are called.
struct FsLineFiles {
  std::string clientPath;
  std::string clientName;
  std::string commonPath;
  std::string commonName;
};

enum class FsLineSource {
  kNone,    // no file holds records
  kClient,  // the client's own file
  kCommon,  // the common file (the client's own holds no records)
};

// The text printed for each F/S line number, 30 characters each.
class FsLineTexts {
 public:
  // For a line number 1-99 its name, or the "(No F/S Line ...)" text when
  // the file names no such line; 30 blanks for any other number (a blank
  // F/S line is 0).
  const std::string& TextFor(int lineNumber) const;

  FsLineSource source() const { return source_; }
  // k: the last record that is not a filler (0 when every record is one,
  // or no file was read).
  int lastLineRecord() const { return lastLineRecord_; }

 private:
  friend FsLineTexts LoadFsLineTexts(RecordFiles& files, int f, const FsLineFiles& where);

  // [1..99] the names ("" when none), [0] the missing-line text, [100] blanks.
  std::array<std::string, 101> text_{};
  FsLineSource source_ = FsLineSource::kNone;
  int lastLineRecord_ = 0;
};

// Loads the names as file number f (closed again afterwards): from the
// client's own file when it holds records, else from the common file.  The
// later of two records with the same number wins; the fillers at the end
// are stepped over.  Files are only read: a missing file is not created.
FsLineTexts LoadFsLineTexts(RecordFiles& files, int f, const FsLineFiles& where);

}  // namespace qm
