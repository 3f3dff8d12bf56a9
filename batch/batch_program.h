// The batch program's definition: its menu and the work it does when a
// client is chosen (the payroll tables and the batch total).
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& BatchProgram();

}  // namespace qm
