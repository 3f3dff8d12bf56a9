/*
 * Builds the configuration program's definition on the first call and returns that same object
 * afterwards.
 */
#include "setup/setup_program.h"

#include "setup/config_screens.h"

namespace qm {

const ProgramDefinition& ConfigurationProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG4SYS";
    p.version = "4.00";
    p.ownMenu = NewConfigurationMenu();
    return p;
  }();
  return program;
}

}  // namespace qm
