// Whether the terminal of this process can show the suite's screens, asked
// of the terminal database before any screen is drawn.
#pragma once

#include <optional>
#include <string>

namespace qm {

// Nothing when TERM names a terminal with cursor addressing; else the
// message that says why not, e.g. "this terminal cannot show the suite's
// screens (TERM=dumb); use a terminal such as xterm".
std::optional<std::string> UnusableTerminalReason();

}  // namespace qm
