// Record formats declared field by field.
//
// Every file format of the system is one table of fields (name, offset,
// width, encoding) beside the code that owns it.  The record types read and
// write their fields through these tables, and `gltool dump` prints any
// record from the same tables, so a layout is written down exactly once.
// Records stay raw bytes: bytes that no field names pass through unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/binary_fields.h"
#include "records/mbf.h"

namespace qm {

enum class FieldKind : uint8_t {
  kText,       // fixed width, blank-padded
  kByte,       // one unsigned byte
  kInt16,      // two bytes, low byte first, two's complement
  kMbfDouble,  // 8-byte MBF real
  kMbfSingle,  // 4-byte MBF real
  kRaw,        // bytes without a meaning of their own (kept, shown as they are)
};

struct Field {
  std::string_view name;
  int offset;
  int width;
  FieldKind kind;

  const uint8_t* in(const uint8_t* record) const { return record + offset; }
  uint8_t* in(uint8_t* record) const { return record + offset; }
};

struct RecordFormat {
  std::string_view kind;  // the name of the record kind ("AccountRecord")
  int length;
  std::span<const Field> fields;
};

inline std::string GetField(const uint8_t* record, const Field& f) {
  return GetText(f.in(record), static_cast<size_t>(f.width));
}
// The stored text in place, for a line built without copies.
inline std::string_view FieldText(const uint8_t* record, const Field& f) {
  return std::string_view(reinterpret_cast<const char*>(f.in(record)), static_cast<size_t>(f.width));
}
inline std::string GetTrimmedField(const uint8_t* record, const Field& f) {
  return GetTrimmedText(f.in(record), static_cast<size_t>(f.width));
}
inline void PutField(uint8_t* record, const Field& f, std::string_view value) {
  PutText(f.in(record), static_cast<size_t>(f.width), value);
}
inline double GetMbfField(const uint8_t* record, const Field& f) {
  return f.kind == FieldKind::kMbfSingle ? DecodeMbfSingle(f.in(record)) : DecodeMbfDouble(f.in(record));
}
inline void PutMbfField(uint8_t* record, const Field& f, double value) {
  if (f.kind == FieldKind::kMbfSingle)
    EncodeMbfSingle(value, f.in(record));
  else
    EncodeMbfDouble(value, f.in(record));
}

}  // namespace qm
