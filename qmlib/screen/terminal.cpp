// How a terminal ends the program.
#include <cstdio>
#include <cstdlib>

#include "qmlib/screen/terminal.h"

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

}  // namespace qm
