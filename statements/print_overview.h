// QLG414's "Print Overview of Clients": one line per client (all clients of
// the register, or those the user types) with the totals of its statements
// and the verdict of their checks, for the current period, to the screen,
// the printer or PDF (statement_overview.h).
#pragma once

#include "frame/frame.h"

namespace qm {

void PrintClientsOverview(Frame& f);

}  // namespace qm
