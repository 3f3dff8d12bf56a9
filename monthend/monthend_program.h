// The month-start program's definition: its menu, and the completion of an
// interrupted change whenever a client's ledger is opened.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& MonthEndProgram();

}  // namespace qm
