// The library's key codes, as the programs see them after a key wait or at
// the end of a reply.
//
// ESC is 12 everywhere.  The lookup windows page back on 7 and on codes
// above 20, forward on 9 and on 16-19, and leave on 12, 13 and 1; the codes
// are laid out so that PageUp/Up/Left page back and PageDown/Down/Right page
// forward.  A typed character has the key code 0 (its character code is the
// value of the key wait).
#pragma once

#include "qmlib/screen/keys.h"

namespace qm::key_codes {

constexpr int kNone = 0;
constexpr int kF1 = 1;
constexpr int kF2 = 2;
constexpr int kF3 = 3;  // halts a report
constexpr int kF4 = 4;
constexpr int kF5 = 5;
constexpr int kF6 = 6;
constexpr int kPageUp = 7;
constexpr int kF8 = 8;  // change the system date where the library offers it
constexpr int kPageDown = 9;
constexpr int kF10 = 10;
constexpr int kF7 = 11;
constexpr int kEscape = 12;
constexpr int kEnter = 13;
constexpr int kTab = 14;
constexpr int kBackspace = 15;
constexpr int kDown = 16;
constexpr int kRight = 17;
constexpr int kUp = 21;
constexpr int kF9 = 22;
constexpr int kLeft = 23;
constexpr int kCtrlC = 24;

inline int CodeOf(const Key& key) {
  switch (key.code) {
    case KeyCode::kChar:
      return kNone;
    case KeyCode::kEnter:
      return kEnter;
    case KeyCode::kEscape:
      return kEscape;
    case KeyCode::kF1:
      return kF1;
    case KeyCode::kF2:
      return kF2;
    case KeyCode::kF3:
      return kF3;
    case KeyCode::kF4:
      return kF4;
    case KeyCode::kF5:
      return kF5;
    case KeyCode::kF6:
      return kF6;
    case KeyCode::kF7:
      return kF7;
    case KeyCode::kF8:
      return kF8;
    case KeyCode::kF9:
      return kF9;
    case KeyCode::kF10:
      return kF10;
    case KeyCode::kPageUp:
      return kPageUp;
    case KeyCode::kPageDown:
      return kPageDown;
    case KeyCode::kUp:
      return kUp;
    case KeyCode::kDown:
      return kDown;
    case KeyCode::kLeft:
      return kLeft;
    case KeyCode::kRight:
      return kRight;
    case KeyCode::kBackspace:
      return kBackspace;
    case KeyCode::kTab:
      return kTab;
    case KeyCode::kCtrlC:
      return kCtrlC;
    case KeyCode::kNotInCodePage:
      return kNone;  // refused by the library before any program sees it
  }
  return kNone;
}

}  // namespace qm::key_codes
