// The chosen client's batch file before any option opens it: whether there
// is one, and the total of its lines that batch entry starts from.
#pragma once

#include "frame/frame.h"

namespace qm {

// True when the client has a batch file (none is created by asking).
bool BatchFileExists(Frame& f);

// The total of the client's batch, read in shared mode and closed again; 0
// when there is no batch file yet (and no file is created for it).
double ClientBatchTotal(Frame& f);

}  // namespace qm
