// The posting log of QLG421's changes to a client's current ledger (the
// carry-forward and the year-end closing): "C" + designation + ".GLM" beside
// the ledger.  Each change is one group of the log (records/record_
// transaction.h), so a crash leaves the ledger as it was or wholly changed;
// a group that was on its way is written again the next time QLG421 opens
// the client's ledger, and the log is removed once the work is complete.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

std::string MonthEndLogName(std::string_view prefix, std::string_view designation);

// Completes a change of the current client's ledger that a crash
// interrupted, and says so in one line.  The ledger may be open (as any
// file number); other files are opened through the spare number.
void RecoverMonthEndChanges(Frame& f);

}  // namespace qm
