// The configuration program's definition: QLG4SYS runs its own menu of the
// configuration screens (config_screens.h) instead of a program menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ConfigurationProgram();

}  // namespace qm
