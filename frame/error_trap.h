// How a failing operation asks the user what to do.
//
// No run-time error ends a program: the program's error trap shows it (error
// number, its meaning, the file) and the user chooses to retry the failing
// step, skip it, or abandon the work and go back to the menu.  Layers below
// the program (the record-file layer) reach the trap through this interface;
// without a trap installed (tools, tests) the error simply propagates.
#pragma once

#include "qmlib/run_time_error.h"

namespace qm {

enum class ErrorChoice { kRetry, kSkip, kAbandon };

class ErrorTrap {
 public:
  virtual ~ErrorTrap() = default;
  virtual ErrorChoice Handle(const RunTimeError& error) = 0;
};

// Thrown when the user abandons the current work; the menu loop catches it,
// closes every file and releases every lock.
struct AbandonWork {};

}  // namespace qm
