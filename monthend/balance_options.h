// QLG421's menu entries 3 and 4: carrying the old month's balances forward
// into the current month, and the fiscal year-end closing.  Both change the
// current ledger through one group of the month-end log (monthend_log.h).
#pragma once

#include "frame/frame.h"

namespace qm {

// "Update Balances from Prior Month".
void UpdateBalancesFromPriorMonth(Frame& f);
// "Perform Fiscal Year-end Closing".
void PerformYearEndClosing(Frame& f);

}  // namespace qm
