// The chart of accounts listing program's definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ChartListProgram();

}  // namespace qm
