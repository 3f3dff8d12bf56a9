// QLG411's definition: its menu.
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ClientsProgram();

}  // namespace qm
