// Choosing the terminal: the scripted one for a key script, else ncurses.
#include <cstdio>
#include <cstdlib>

#include "qmlib/curses/curses_terminal.h"
#include "qmlib/curses/open_terminal.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {

std::unique_ptr<Terminal> OpenTerminal(const TerminalState& state) {
  const char* keys = std::getenv("QM_KEYS");
  if (keys == nullptr || *keys == '\0') return std::make_unique<CursesTerminal>(state);
  const char* screens = std::getenv("QM_SCREEN");
  try {
    return ScriptedTerminal::FromFiles(keys, screens == nullptr ? "" : screens, state);
  } catch (const TerminalSetupError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(Terminal::kExitBadScript);
  }
}

}  // namespace qm
