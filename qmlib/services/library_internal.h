// Pieces shared by the library's implementation files.
#pragma once

#include <string>
#include <vector>

#include "qmlib/screen/screen.h"

namespace qm {

inline uint8_t Attribute(int foreground, int background) {
  return static_cast<uint8_t>((foreground & 15) | ((background & 15) << 4));
}

// Scrolls a rectangle of the screen up one line, blanking its last line.
inline void ScrollRect(Screen& screen, int top, int left, int bottom, int right, uint8_t attribute) {
  for (int r = top; r < bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const Screen::Cell& below = screen.at(r + 1, c);
      const char ch = static_cast<char>(below.ch);
      screen.PutText(r, c, std::string_view(&ch, 1), below.attribute);
    }
  screen.Fill(bottom, left, bottom, right, ' ', attribute);
}

}  // namespace qm
