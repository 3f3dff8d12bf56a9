// A field's bytes as the tools and checks show them: as text when every
// byte is printable, else as hex ("0x" and two capital digits a byte),
// which reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// No control character, DEL or 255 among the `width` bytes: they show as
// text (code page 437 above 127).
bool Printable(const uint8_t* p, int width);

// "0x" and two hex digits (0-9, A-F) for each of the `width` bytes.
std::string Hex(const uint8_t* p, int width);

// The `width` bytes of "0x" (or "0X") and two hex digits for each, either
// case; false, and `out` unfinished, for any other text.
bool ReadHex(std::string_view text, int width, uint8_t* out);

}  // namespace qm
