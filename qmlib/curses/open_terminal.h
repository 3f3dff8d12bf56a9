// Choosing the terminal a program runs on.  Only program mains link this
// (it brings ncurses in); the frame takes the opener as an argument.
#pragma once

#include <memory>

#include "qmlib/screen/terminal.h"

namespace qm {

// The scripted terminal when QM_KEYS names a key script (non-empty), else
// the real terminal.  A key script or screen file that cannot be used ends
// the program with a message naming the file (exit code 2); a real terminal
// that cannot be opened (standard input or output not a terminal, unknown
// terminal type) ends it with exit code 1.
std::unique_ptr<Terminal> OpenTerminal(const TerminalState& state);

}  // namespace qm
