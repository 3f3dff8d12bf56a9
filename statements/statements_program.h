// The financial statements program's definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& StatementsProgram();

}  // namespace qm
