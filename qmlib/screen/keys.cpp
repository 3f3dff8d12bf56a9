/*
 * Reads key scripts into Key values and writes a Key back in script form, with one name table
 * serving both directions. ParseKeyScript cuts the text into lines and has ParseLine append the
 * keys of those that are not comments to one vector. A problem leaves as a KeyScriptError, so a
 * caller gets the whole script's keys or none.
 */
#include "qmlib/screen/keys.h"

#include <array>
#include <optional>
#include <utility>

#include "qmlib/os/cp437.h"

namespace qm {
namespace {

// The stated size must match the entries: spare ones would have empty names, and "<>" would then
// be accepted.
constexpr std::array<std::pair<std::string_view, Key>, 22> kNamedKeys = {{
    {"ENTER", {KeyCode::kEnter}},  {"ESC", {KeyCode::kEscape}},    {"F1", {KeyCode::kF1}},
    {"F2", {KeyCode::kF2}},        {"F3", {KeyCode::kF3}},         {"F4", {KeyCode::kF4}},
    {"F5", {KeyCode::kF5}},        {"F6", {KeyCode::kF6}},         {"F7", {KeyCode::kF7}},
    {"F8", {KeyCode::kF8}},        {"F9", {KeyCode::kF9}},         {"F10", {KeyCode::kF10}},
    {"PGUP", {KeyCode::kPageUp}},  {"PGDN", {KeyCode::kPageDown}}, {"UP", {KeyCode::kUp}},
    {"DOWN", {KeyCode::kDown}},    {"LEFT", {KeyCode::kLeft}},     {"RIGHT", {KeyCode::kRight}},
    {"BS", {KeyCode::kBackspace}}, {"TAB", {KeyCode::kTab}},       {"CTRL-C", {KeyCode::kCtrlC}},
    {"LT", {KeyCode::kChar, '<'}},
}};

std::optional<Key> NamedKey(std::string_view name) {
  for (const auto& [keyName, key] : kNamedKeys)
    if (keyName == name) return key;
  return std::nullopt;
}

std::string CodePoint(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Digits come lowest first, so each goes in front; the size test pads to four, making 9 "0009"
  // and 0 "0000".
  for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 15]);
  return "U+" + digits;
}

// The keys of one line (without its line break).
void ParseLine(std::string_view line, int lineNumber, std::vector<Key>& keys) {
  size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '<') {
      const size_t close = line.find('>', pos + 1);
      if (close == std::string_view::npos)
        throw KeyScriptError(lineNumber,
                             "\"<\" without its \">\" (type \"<\" as <LT>): " + std::string(line.substr(pos, 20)));
      // In "1<ENTER>" pos is 1 and close is 7, so the name is the 5 characters from 2.
      const std::string_view name = line.substr(pos + 1, close - pos - 1);
      const std::optional<Key> key = NamedKey(name);
      if (!key) throw KeyScriptError(lineNumber, "unknown key name <" + std::string(name) + ">");
      keys.push_back(*key);
      pos = close + 1;
      continue;
    }
    // DecodeUtf8 must move pos past the character, as nothing else on this path does.
    const std::optional<char32_t> c = DecodeUtf8(line, pos);
    if (!c) throw KeyScriptError(lineNumber, "the text is not valid UTF-8");
    if (*c < 32 || *c == 127)
      throw KeyScriptError(lineNumber, "control character " + CodePoint(*c) + " (write named keys by name)");
    const Key key = TypedCharacterKey(*c);
    if (key.code != KeyCode::kChar)
      throw KeyScriptError(lineNumber, "character " + CodePoint(*c) + " is not in code page 437");
    keys.push_back(key);
  }
}

}  // namespace

Key TypedCharacterKey(char32_t c) {
  const int byte = NearestCp437(c);
  return byte < 0 ? Key{KeyCode::kNotInCodePage} : CharKey(static_cast<uint8_t>(byte));
}

KeyScriptError::KeyScriptError(int line, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem), line_(line) {}

std::vector<Key> ParseKeyScript(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Key> keys;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a last line break end is npos, and end + 1 would wrap to 0, leaving the loop running
    // for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with('#')) ParseLine(line, lineNumber, keys);
  }
  return keys;
}

std::string KeyName(const Key& key) {
  // Characters must be settled before the search by code below: the LT entry has the code kChar
  // and would match them all.
  if (key.code == KeyCode::kChar) {
    if (key.ch == '<') return "<LT>";
    return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&key.ch), 1), /*glyphs=*/true);
  }
  for (const auto& [name, named] : kNamedKeys)
    if (named.code == key.code) return "<" + std::string(name) + ">";
  // kNotInCodePage ends here; "<?>" is no table name, so ParseKeyScript rejects it.
  return "<?>";
}

}  // namespace qm
