#include "qmlib/os/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

namespace qm {
namespace {

// The character the C library's own CP437 table gives for one byte, or 0
// when the conversion is not available.
char32_t IconvCp437(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(Cp437, PrintableRangeAgreesWithTheSystemTable) {
  if (IconvCp437('A') == 0) GTEST_SKIP() << "the C library has no CP437 conversion";
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;  // DEL: a control character, shown as a glyph only on the screen
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(Cp437ToUnicode(byte), IconvCp437(byte)) << "byte " << b;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), b) << "byte " << b;
  }
}

TEST(Cp437, Utf8RoundTripAndRefusals) {
  const std::string cp437 = "Caf\x82 \xC9\xCD\xBB \x9C";  // é, box corner, bar, corner, £
  const std::string utf8 = Cp437ToUtf8(cp437);
  EXPECT_EQ(utf8, "Café ╔═╗ £");
  EXPECT_EQ(Utf8ToCp437(utf8), cp437);
  struct Bad {
    const char* text;
    const char* why;
  };
  for (const Bad& bad : {Bad{"\xC0\xAF", "overlong"}, Bad{"\xED\xA0\x80", "surrogate"},
                         Bad{"\xF4\x90\x80\x80", "above U+10FFFF"}, Bad{"\xE2\x82", "cut short"},
                         Bad{"\x80", "continuation byte first"}, Bad{"\xE2\x82\xAC", "euro sign: not in CP437"}}) {
    EXPECT_EQ(Utf8ToCp437(bad.text), std::nullopt) << bad.why;
  }
  size_t pos = 0;
  EXPECT_EQ(DecodeUtf8("\xC3\xA9x", pos), U'é');
  EXPECT_EQ(pos, 2u);
  pos = 0;
  EXPECT_EQ(DecodeUtf8("\xC3", pos), std::nullopt);
  EXPECT_EQ(pos, 0u);
}

// A typed character is stored as its own byte, or as the plain DOS form
// everybody reads the same; one with neither has no byte at all.
TEST(Cp437, NearestFormOfATypedCharacter) {
  struct Case {
    char32_t c;
    int byte;
  };
  const Case cases[] = {
      {U'A', 'A'},       {U'\u00FC', 0x81}, {U'\u2554', 0xC9},                    // in the code page: its own byte
      {U'\u2013', '-'},  {U'\u2014', '-'},  {U'\u2010', '-'},  {U'\u2212', '-'},  // dashes, minus sign
      {U'\u2018', '\''}, {U'\u2019', '\''}, {U'\u201C', '"'},  {U'\u201D', '"'},  // typographic quotes
      {U'\u65E5', -1},   {U'\u20AC', -1},   {U'\u2026', -1},                      // no one byte stands for them
  };
  for (const Case& c : cases) EXPECT_EQ(NearestCp437(c.c), c.byte) << static_cast<uint32_t>(c.c);
  // The strict conversion of the tools is unchanged: "–" is not CP437.
  EXPECT_EQ(Utf8ToCp437("\xE2\x80\x93"), std::nullopt);
}

// Text passed on eight bytes at a time while it is ASCII: a byte of the
// high half at any place, in text of any length, comes out converted and
// nothing else changes.
TEST(Cp437, AppendedTextConvertsAHighByteWhereverItLies) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    std::string out = "x";
    AppendCp437AsUtf8(out, ascii);
    EXPECT_EQ(out, "x" + ascii);
    for (size_t at = 0; at < length; ++at) {
      std::string text = ascii;
      text[at] = '\x82';
      out = "x";
      AppendCp437AsUtf8(out, text);
      EXPECT_EQ(out, "x" + ascii.substr(0, at) + "é" + ascii.substr(at + 1)) << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace qm
