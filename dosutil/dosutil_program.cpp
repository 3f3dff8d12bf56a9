#include "dosutil/dosutil_program.h"

#include "dosutil/dos_commands.h"

namespace qm {

const ProgramDefinition& DosUtilitiesProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG4DOS";
    p.version = "4.00";
    p.family = ProgramFamily::kLater;
    p.options = {
        {"Execute DOS Commands", DosCommandMenu},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
