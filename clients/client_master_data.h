// Client master data: the client-level settings kept in the header record
// of the current client's ledger (company name, main cash account, month of
// fiscal year-end, new-month method, the two statement-printing flags and
// the first income-statement F/S line).
#pragma once

#include "frame/frame.h"

namespace qm {

// Menu entry "Change Client Master File Data", and where a newly started
// ledger leads.  Chooses the client first when none is ready.  The ledger is
// held as file 1 in LockMode::kPosting, and its header record is locked from the
// moment an entry is chosen until it is written back or the change is
// abandoned.
void ChangeMasterData(Frame& f);

}  // namespace qm
