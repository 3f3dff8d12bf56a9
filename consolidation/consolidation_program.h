// QLG424: consolidation entities and consolidating their members into one
// ledger.
#pragma once

#include "frame/frame.h"

namespace qm {

// The program: its menu of six options, the state the options share.
ProgramDefinition ConsolidationProgram();

}  // namespace qm
