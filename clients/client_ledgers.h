// The names of a client's ledger files, and a look at how many records one
// holds that never creates a file which is not there.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// The directory of every ledger: DataPath slot 1.
inline constexpr int kLedgerPathSlot = 1;

// The client's ledger for the current period: "C" + designation + MMYY +
// ".GL1" (CAB0387.GL1).
std::string PeriodLedgerName(const Frame& f, std::string_view designation);
// The client's master ledger, named without a period: "C" + designation +
// ".GL1" (CAB.GL1).
std::string MasterLedgerName(const Frame& f, std::string_view designation);

// The records of the ledger `name` in the ledger directory, 0 when there is
// no such file.  The file is opened for reading only, as file `fileNo`, and
// closed again.
int LedgerRecordCount(Frame& f, int fileNo, const std::string& name);

}  // namespace qm
