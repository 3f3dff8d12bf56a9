// The DOS utilities' definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& DosUtilitiesProgram();

}  // namespace qm
