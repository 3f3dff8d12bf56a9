// "Print Account Changes Report": every account added, changed or deleted
// in the current client's chart for the current period, from the client's
// change log, with the date and the workstation of each change.
#pragma once

#include <string>

#include "chartmaint/change_log.h"
#include "frame/frame.h"

namespace qm {

inline constexpr int kChangesReportWidth = 100;

// The report lines of one change: one line, and for a change a second one
// with the account as it was.
std::vector<std::string> ChangeLines(const ChangeRecord& change);

void PrintAccountChanges(Frame& f);

}  // namespace qm
