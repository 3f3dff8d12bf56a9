// Choosing the terminal, and how a terminal ends the program.
#include <cstdio>
#include <cstdlib>

#include "qmlib/curses_terminal.h"
#include "qmlib/scripted_terminal.h"
#include "qmlib/terminal.h"

namespace qm {

void Terminal::EndProgram(int code, std::string_view message) {
  if (ending_) std::_Exit(code);
  ending_ = true;
  if (exitHook_) {
    try {
      exitHook_();
    } catch (...) {
      // Ending anyway: a failing hook must not keep the program alive.
    }
  }
  Close();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(code);
}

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
