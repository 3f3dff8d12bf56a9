/*
 * Shows raw bytes as hex and reads them back, with the caller giving the byte count throughout.
 */
#include "records/byte_text.h"

namespace qm {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool Printable(const uint8_t* p, int width) {
  for (int k = 0; k < width; ++k)
    if (p[k] < 32 || p[k] == 127 || p[k] == 255) return false;
  return true;
}

std::string Hex(const uint8_t* p, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (int k = 0; k < width; ++k) {
    out += kDigits[p[k] >> 4];
    out += kDigits[p[k] & 15];
  }
  return out;
}

bool ReadHex(std::string_view text, int width, uint8_t* out) {
  // The exact length check keeps the indexing below inside the text: width 2 needs 6 characters,
  // and the last byte uses positions 4 and 5.
  if (text.size() != static_cast<size_t>(2 + 2 * width) || (text.substr(0, 2) != "0x" && text.substr(0, 2) != "0X"))
    return false;
  for (int k = 0; k < width; ++k) {
    const int hi = HexDigit(text[static_cast<size_t>(2 + 2 * k)]);
    const int lo = HexDigit(text[static_cast<size_t>(3 + 2 * k)]);
    // Earlier bytes are already stored by now: "0x12G4" leaves 0x12 in out[0] and returns false.
    if (hi < 0 || lo < 0) return false;
    out[k] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

}  // namespace qm
