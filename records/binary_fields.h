// Field encodings shared by every record format: 16-bit little-endian
// integers, single bytes and fixed-width blank-padded text (and texts
// without their padding).
//
// Records are kept as raw bytes; these helpers read and write one field in
// place so that bytes no field names pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qm {

inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

inline void PutInt16(uint8_t* p, int value) {
  const auto u = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}

// The stored text, trailing blanks included.
inline std::string GetText(const uint8_t* p, size_t width) {
  return std::string(reinterpret_cast<const char*>(p), width);
}

// A text without its trailing blanks (the padding of a field).
inline std::string TrimTrailingBlanks(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

// A text without its leading and trailing blanks.
inline std::string TrimBlanks(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return TrimTrailingBlanks(text.substr(b));
}

// The stored text without its trailing blanks.
inline std::string GetTrimmedText(const uint8_t* p, size_t width) {
  return TrimTrailingBlanks(std::string_view(reinterpret_cast<const char*>(p), width));
}

// Left-justified, blank-padded; a longer value is cut to the width.
inline void PutText(uint8_t* p, size_t width, std::string_view value) {
  const size_t n = value.size() < width ? value.size() : width;
  if (n > 0) std::memcpy(p, value.data(), n);
  std::memset(p + n, ' ', width - n);
}

// A value padded or cut to exactly `width` characters.
inline std::string PadText(std::string_view value, size_t width) {
  std::string out(width, ' ');
  out.replace(0, value.size() < width ? value.size() : width, value.substr(0, width));
  return out;
}

}  // namespace qm
