// A yes-or-no question in the open window where only N says no: ENTER, or
// anything else typed, is yes.
#pragma once

#include <string_view>

#include "frame/frame.h"

namespace qm {

// True unless the user answers N (in either case).
inline bool AskInWindowUnlessNo(Frame& f, std::string_view question) {
  const Reply reply = f.AskInWindow(question);
  return reply != "N" && reply != "n";
}

}  // namespace qm
