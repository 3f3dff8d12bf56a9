/*
 * Checks ParseKeyScript, KeyName and TypedCharacterKey against keys written out by hand. Two
 * tables pair scripts with the keys they must yield, or with the line and message part of the
 * error they must raise. The last test writes keys with KeyName and parses them back.
 */
#include "qmlib/screen/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

const Key kEnter{KeyCode::kEnter};
const Key kEsc{KeyCode::kEscape};

// Makes one typed key per byte, bypassing the UTF-8 conversion so that expected values do not rest
// on the code under test.
std::vector<Key> Chars(std::string_view cp437) {
  std::vector<Key> keys;
  for (const char c : cp437) keys.push_back(CharKey(static_cast<uint8_t>(c)));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KeyScript, Parses) {
  struct Case {
    std::string text;
    std::vector<Key> keys;
  };
  // A ">" that closes no name types itself, as in "<LT>ENTER>a>b". Two spaces before "#" keep that
  // line from being a comment.
  const Case cases[] = {
      {"", {}},
      {"AB 1", Chars("AB 1")},
      {"1<ENTER><ESC>", Chars("1") + std::vector<Key>{kEnter, kEsc}},
      {"<F1><F2><F3><F8><F10>", {{KeyCode::kF1}, {KeyCode::kF2}, {KeyCode::kF3}, {KeyCode::kF8}, {KeyCode::kF10}}},
      {"<PGUP><PGDN><UP><DOWN><LEFT><RIGHT><BS><TAB><CTRL-C>",
       {{KeyCode::kPageUp},
        {KeyCode::kPageDown},
        {KeyCode::kUp},
        {KeyCode::kDown},
        {KeyCode::kLeft},
        {KeyCode::kRight},
        {KeyCode::kBackspace},
        {KeyCode::kTab},
        {KeyCode::kCtrlC}}},
      // Line breaks, LF or CR LF, are ignored; comments are whole lines.
      {"AB\nC\r\nD\n", Chars("ABCD")},
      {"# choose option 2\n2<ENTER>\n#<ESC>\n  # typed\n", Chars("2") + std::vector<Key>{kEnter} + Chars("  # typed")},
      {"x#\n", Chars("x#")},
      {"<LT>ENTER>a>b", Chars("<ENTER>a>b")},
      {"\xC3\xA9t\xC3\xA9\xE2\x95\x94", Chars("\x82t\x82\xC9")},  // UTF-8 "été╔"
      {"\xEF\xBB\xBFok", Chars("ok")},                            // byte-order mark
      // Typed as the keyboard types them: a dash and curly quotes in their
      // plain DOS forms.
      {"M\xC3\xBCller \xE2\x80\x93 \xE2\x80\x9C"
       "AB\xE2\x80\x9D \xE2\x80\x99s",
       Chars("M\x81ller - \"AB\" 's")},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKeyScript(c.text), c.keys) << c.text;
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    int line;
    std::string part;  // of the message
  };
  const Case cases[] = {
      {"<FOO>", 1, "<FOO>"},
      {"# fine\nab\n12<F11>", 3, "<F11>"},
      {"<enter>", 1, "<enter>"},
      {"ab\n<ENTER", 2, "<ENTER"},
      {"a<", 1, "<LT>"},
      {"<>", 1, "<>"},
      {"\n\n\xE2\x82\xAC", 3, "U+20AC"},  // the euro sign is not in CP437
      {"a\tb", 1, "U+0009"},
      {"ok\n\xC3", 2, "UTF-8"},
      {"\xC0\xAF", 1, "UTF-8"},      // overlong
      {"\xED\xA0\x80", 1, "UTF-8"},  // surrogate
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
      // rfind from position 0 can match only at the start, so 0 means the message begins with the
      // line prefix.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(KeyScript, ATypedCharacterWithoutAByteIsItsOwnKey) {
  EXPECT_EQ(TypedCharacterKey(U'\u00E9'), CharKey(0x82));
  EXPECT_EQ(TypedCharacterKey(U'\u2013'), CharKey('-'));
  EXPECT_EQ(TypedCharacterKey(U'\u65E5'), Key{KeyCode::kNotInCodePage});
}

TEST(KeyScript, KeyNamesReadBackAsTheSameKey) {
  // The "a" must come before the "#": the names are joined on one line, and a leading "#" would
  // turn the whole script into a comment.
  std::vector<Key> keys = Chars("a<>#\x82\xC9 ");
  // Covers the codes from kEnter to kCtrlC, relying on their unbroken order in KeyCode;
  // kNotInCodePage lies beyond, having no script form.
  for (int code = static_cast<int>(KeyCode::kEnter); code <= static_cast<int>(KeyCode::kCtrlC); ++code)
    keys.push_back(Key{static_cast<KeyCode>(code)});
  std::string script;
  for (const Key& key : keys) script += KeyName(key);
  EXPECT_EQ(ParseKeyScript(script), keys);
  EXPECT_EQ(KeyName(Key{KeyCode::kF10}), "<F10>");
  EXPECT_EQ(KeyName(CharKey(0x82)), "é");
}

}  // namespace
}  // namespace qm
