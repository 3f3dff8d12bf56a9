// The report definitions program's definition (QLG416): its menu, and the
// state its options share (client_files.h).
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ReportDefsProgram();

}  // namespace qm
