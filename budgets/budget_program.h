// The budget program's definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& BudgetProgram();

}  // namespace qm
