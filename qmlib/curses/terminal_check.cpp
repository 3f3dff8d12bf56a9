/*
 * Tests TERM in two steps, first the name itself, then its database entry's cursor-addressing
 * string.
 */
#include "qmlib/curses/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace qm {

std::optional<std::string> UnusableTerminalReason() {
  const char* type = std::getenv("TERM");
  const std::string name = type == nullptr ? "" : type;
  const std::string refusal =
      "this terminal cannot show the suite's screens (TERM=" + name + "); use a terminal such as xterm";
  if (name.empty() || name == "dumb") return refusal;
  // With somewhere to put the error, setupterm returns a failure instead of printing a message and
  // exiting.
  int error = 0;
  // Looked up without touching the terminal; the entry is freed at once.
  if (setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) return refusal;
  char* move = tigetstr(const_cast<char*>("cup"));
  // tigetstr gives null for an absent capability and -1 for a name that is not a string
  // capability.
  const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return refusal;
  return std::nullopt;
}

}  // namespace qm
