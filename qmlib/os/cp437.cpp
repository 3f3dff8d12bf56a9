/*
 * Converts text between code page 437 bytes, Unicode code points and UTF-8. Two constant tables
 * drive the way out of the code page, and the way back searches the table for bytes 128-255, so
 * both directions rest on the same data. The string functions are built on the single-character
 * ones: outward through Cp437ToUnicode and AppendUtf8, inward through DecodeUtf8 and
 * UnicodeToCp437. Input that cannot be converted is reported as -1 or nullopt, and no state is
 * kept between calls.
 */
#include "qmlib/os/cp437.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qm {
namespace {

// Code points of the bytes 128-255 of code page 437.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The glyphs the text screen shows for the control bytes 0-31.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

// The lead byte's high bits tell the length, and each following byte carries six bits: U+00E9
// becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The range of c is left to the caller.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Cp437ToUnicode(uint8_t byte, bool glyphs) {
  if (byte >= 128) return kHighHalf[byte - 128];
  // Byte 0 still gives U+0000 here, so a caller that draws must choose its own blank for it.
  if (glyphs && byte < 32) return kControlGlyphs[byte];
  if (glyphs && byte == 127) return 0x2302;
  return byte;
}

// Glyphs of control bytes are not mapped back: U+263A gives -1, although byte 1 shows as it.
int UnicodeToCp437(char32_t c) {
  if (c < 128) return static_cast<int>(c);
  for (size_t k = 0; k < kHighHalf.size(); ++k)
    if (kHighHalf[k] == c) return static_cast<int>(k + 128);
  return -1;
}

int NearestCp437(char32_t c) {
  const int own = UnicodeToCp437(c);
  if (own >= 0) return own;
  // Only forms nobody would read differently: what a word processor or a
  // keyboard layout types for "-", "'" and '"'.
  static constexpr std::pair<char32_t, char> kPlainForms[] = {
      {0x2010, '-'}, {0x2011, '-'},  {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},
      {0x2212, '-'}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201B, '\''}, {0x2032, '\''},
      {0x201C, '"'}, {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'},  {0x2033, '"'},
  };
  for (const auto& [from, to] : kPlainForms)
    if (from == c) return static_cast<unsigned char>(to);
  return -1;
}

void AppendCp437AsUtf8(std::string& out, std::string_view bytes) {
  // Text is mostly ASCII, which is the same in UTF-8: eight bytes at a
  // time are looked at for a byte of the high half.
  size_t ascii = 0;
  while (ascii + 8 <= bytes.size()) {
    uint64_t word;
    // Copied rather than read through a cast pointer, since the text may start at any address. The
    // mask is the same in every byte, so byte order does not matter.
    std::memcpy(&word, bytes.data() + ascii, 8);
    if ((word & 0x8080808080808080u) != 0) break;
    ascii += 8;
  }
  // True only when the length is a multiple of eight (or zero) and no high byte was met; a shorter
  // tail is still unchecked and goes through the loop below.
  if (ascii == bytes.size()) {
    out.append(bytes);
    return;
  }
  // Starts at 0, not at ascii, so that the blocks already passed are copied with the first run.
  // For "Caf\x82 x" the loop appends "Caf", then C3 A9, and the last append adds " x".
  size_t start = 0;
  for (size_t k = ascii; k < bytes.size(); ++k) {
    const auto b = static_cast<uint8_t>(bytes[k]);
    if (b < 128) continue;
    out.append(bytes.data() + start, k - start);
    AppendUtf8(out, Cp437ToUnicode(b, false));
    start = k + 1;
  }
  out.append(bytes.data() + start, bytes.size() - start);
}

std::string Cp437ToUtf8(std::string_view bytes, bool glyphs) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(ch), glyphs));
  return out;
}

// Decodes one UTF-8 character at text[pos], advancing pos; nullopt for a
// malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos) {
  // The caller must ensure pos < text.size().
  const auto lead = static_cast<uint8_t>(text[pos]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Checked before any following byte is read, so a sequence cut short never reads past the end.
  if (pos + length > text.size()) return std::nullopt;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by length: the smallest character that needs so many bytes. C0 AF decodes to 0x2F,
  // below 0x80, and is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += length;
  return c;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  // No step here: each successful decode moves pos on by at least one byte, and a failed one
  // leaves the loop.
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> c = DecodeUtf8(text, pos);
    if (!c) return std::nullopt;
    out += *c;
  }
  return out;
}

std::optional<std::string> Utf8ToCp437(std::string_view text) {
  const std::optional<std::u32string> points = DecodeUtf8(text);
  if (!points) return std::nullopt;
  std::string out;
  for (const char32_t c : *points) {
    // The strict lookup, not NearestCp437: one en dash makes the whole text nullopt instead of
    // turning into "-".
    const int b = UnicodeToCp437(c);
    if (b < 0) return std::nullopt;
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace qm
