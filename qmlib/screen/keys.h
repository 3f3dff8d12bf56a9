// Keys as the programs see them, and the key-script format.
//
// Both terminals deliver the same Key values: the real one translates the
// keyboard, the scripted one reads a key script.  A key script (the file
// named by QM_KEYS) is UTF-8 text:
//   - every character stands for itself, typed as the keyboard types it
//     (TypedCharacterKey): its CP437 byte, or the byte of its plain DOS
//     form ("–" types "-"); a character with neither is an error;
//   - <ENTER> <ESC> <F1> ... <F10> <PGUP> <PGDN> <UP> <DOWN> <LEFT> <RIGHT>
//     <BS> <TAB> <CTRL-C> are the named keys, and <LT> types a "<";
//   - every "<" begins a key name, which must end with ">" on the same line
//     and be one of the names above (exactly as written, in capitals); any
//     other name, or a "<" without its ">", is an error.  So "<" itself is
//     always typed as <LT>, and no text is ever silently taken literally;
//   - line breaks (LF or CR LF) are ignored, so a long script can be split
//     anywhere between keys;
//   - a line whose first character is "#" is a comment, the whole line.  A
//     "#" anywhere else is typed; to type "#" as the first key of a line,
//     end the line before with it;
//   - other control characters (a literal tab, for one) are errors: named
//     keys are written by name;
//   - a UTF-8 byte-order mark at the very start is skipped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class KeyCode {
  kChar,
  kEnter,
  kEscape,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kLeft,
  kRight,
  kBackspace,
  kTab,
  kCtrlC,
  // A character typed that no byte of code page 437 stands for: the
  // library refuses it at the key wait, so no program sees it.
  kNotInCodePage,
};

struct Key {
  KeyCode code;
  // The CP437 byte of a typed character; 0 for every other key.
  uint8_t ch = 0;
  bool operator==(const Key&) const = default;
};

inline Key CharKey(uint8_t ch) { return Key{KeyCode::kChar, ch}; }

// The key a typed (printable) character makes, on the keyboard as in a key
// script: the character's CP437 byte or that of its plain DOS form
// (NearestCp437), else the key kNotInCodePage.
Key TypedCharacterKey(char32_t c);

// A key script that cannot be read: the 1-based line and what is wrong.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(int line, const std::string& problem);
  int line() const { return line_; }

 private:
  int line_;
};

// The keys of a key script, in order.  Throws KeyScriptError.
std::vector<Key> ParseKeyScript(std::string_view utf8Text);

// The key as a key script writes it: "<ENTER>", "<LT>", or the typed
// character itself in UTF-8 (a control byte, which no keyboard types as a
// character, shows as its screen glyph).
std::string KeyName(const Key& key);

}  // namespace qm
