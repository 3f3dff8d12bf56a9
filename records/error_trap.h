// How a failing operation asks the user what to do.
//
// No run-time error ends a program: the program's error trap shows it (error
// number, its meaning, the file) and the user chooses to retry the failing
// step, skip it, or abandon the work and go back to the menu.  Layers below
// the program (the record-file layer) reach the trap through this interface;
// without a trap installed (tools, tests) the error simply propagates.
#pragma once

#include <string>
#include <string_view>

#include "qmlib/os/run_time_error.h"

namespace qm {

enum class ErrorChoice { kRetry, kSkip, kAbandon };

class ErrorTrap {
 public:
  virtual ~ErrorTrap() = default;
  // `statement` names the failing operation for the user ("writing record
  // 15 of C:\QM\DATA\CAB0387.GL1").
  virtual ErrorChoice Handle(const RunTimeError& error, std::string_view statement) = 0;
};

// Thrown when the user abandons the current work (or presses ESC); the menu
// loop catches it, closes every file and releases every lock.
struct AbandonWork {};

// Runs `operation`; on a run-time error asks the trap: retry runs it again,
// skip returns false without it, abandon throws AbandonWork.  Without a
// trap the error propagates.  `describe()` names the operation; it is only
// called when an error is shown, so the happy path builds no text.
template <typename Describe, typename Operation>
bool RunTrapped(ErrorTrap* trap, Describe describe, Operation operation) {
  for (;;) {
    try {
      operation();
      return true;
    } catch (const RunTimeError& error) {
      if (trap == nullptr) throw;
      switch (trap->Handle(error, describe())) {
        case ErrorChoice::kRetry:
          continue;
        case ErrorChoice::kSkip:
          return false;
        case ErrorChoice::kAbandon:
          throw AbandonWork{};
      }
    }
  }
}

}  // namespace qm
