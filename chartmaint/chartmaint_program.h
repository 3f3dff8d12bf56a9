// The definition of QLG412, "Chart of Accounts Maintenance".
#pragma once

#include "frame/frame.h"

namespace qm {

const ProgramDefinition& ChartMaintenanceProgram();

}  // namespace qm
