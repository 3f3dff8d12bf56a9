// What the bank profiles file and a client's rules file share: both are
// text files any editor may change, read line by line, and compare words in
// either case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The text with its letters a-z (or A-Z) changed, nothing else.
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);

struct SettingLine {
  int number = 0;  // the file's line, from 1
  std::string text;
};

// The lines of `text` that say something: each without the blanks around
// it and a CR at its end; empty lines and comments ("#" first) left out.
std::vector<SettingLine> SettingLines(std::string_view text);

}  // namespace qm
