// QLG421's menu entry 4, "Perform Fiscal Year-end Closing": the
// income-statement accounts closed into the retained-earnings account the
// user names (year_end.h), through one group of the month-end log
// (monthend_log.h).
#pragma once

#include "frame/frame.h"

namespace qm {

void PerformYearEndClosing(Frame& f);

}  // namespace qm
