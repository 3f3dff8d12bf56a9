// QLG421's menu entry 3, "Update Balances from Prior Month": the old
// month's ending balances carried forward into the current month's ledger
// (carry_forward.h), through one group of the month-end log
// (monthend_log.h).
#pragma once

#include "frame/frame.h"

namespace qm {

void UpdateBalancesFromPriorMonth(Frame& f);

}  // namespace qm
