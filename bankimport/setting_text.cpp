/*
 * Changes the case of ASCII letters and cuts a settings text into its meaningful lines, numbered
 * as an editor numbers them.
 */
#include "bankimport/setting_text.h"

#include <algorithm>

#include "records/binary_fields.h"

namespace qm {

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<SettingLine> SettingLines(std::string_view text) {
  std::vector<SettingLine> lines;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    // A last line without a newline ends at the text's size, since find then gives npos.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = TrimBlanks(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line = TrimBlanks(line.substr(0, line.size() - 1));
    at = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    lines.push_back({number, std::move(line)});
  }
  return lines;
}

}  // namespace qm
