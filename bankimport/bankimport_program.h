// The bank statement import's definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& BankImportProgram();

}  // namespace qm
