// Code page 437, the character set of the data files and the programs' texts.
//
// Names in the files may hold accented letters and the windows use the
// box-drawing characters; the terminal, key scripts, screen dumps and spool
// files are UTF-8.  Conversion happens only at those edges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The character of a CP437 byte.  With `glyphs`, the control bytes 0-31 and
// 127 give the symbols a text screen shows for them; without, they stay
// control characters.
char32_t Cp437ToUnicode(uint8_t byte, bool glyphs = false);
// The CP437 byte of a character, or -1 when the code page lacks it.
int UnicodeToCp437(char32_t c);
// The byte a typed character is stored as: its own CP437 byte, else the
// byte of the plain form DOS text writes it in (the dashes and the minus
// sign as "-", typographic quotes and primes as straight ones), else -1:
// nothing in the code page stands for it.
int NearestCp437(char32_t c);
std::string Cp437ToUtf8(std::string_view bytes, bool glyphs = false);
// Appends the UTF-8 form of `bytes` to `out` (plain ASCII is copied as it
// stands, which is most of any report).
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Decodes one character at text[pos] and advances pos past it; nullopt for a
// malformed sequence (pos unchanged).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);
// Every character of `text`, or nullopt when any of it is malformed.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// Character `c` (U+0000 to U+10FFFF) appended to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// Command-line text (UTF-8) in the code page of the data files; nullopt
// when it is not UTF-8 or holds a character the code page lacks.
std::optional<std::string> Utf8ToCp437(std::string_view text);

}  // namespace qm
