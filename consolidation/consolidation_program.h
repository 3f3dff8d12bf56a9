// The consolidation program's definition: its menu, and the state its
// options share.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ConsolidationProgram();

}  // namespace qm
