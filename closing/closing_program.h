// QLG423: recurring closing entries and their automatic reversals.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ClosingProgram();

}  // namespace qm
