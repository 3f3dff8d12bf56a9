// What the carry-forward and the year-end closing share: the current
// client's ledger header, the ledger held alone while it changes, and the
// group of the month-end log written once the change is complete.
#pragma once

#include <string>

#include "formats/ledger_file.h"
#include "frame/frame.h"
#include "records/record_transaction.h"

namespace qm::monthend {

// The window telling that the client's new-month method has no use for
// the option.
inline constexpr const char* kNotAvailable =
    "{16}>>> This option is not available for this company. Preparing to return to the Menu.";

// The current client's ledger header, with a client chosen first.  The
// menu closed the ledger; it is read again (and never created).
LedgerHeader CurrentHeader(Frame& f);

// The current ledger held alone for the change, with any interrupted
// change completed first.
void HoldCurrentLedger(Frame& f);

// Opens a ledger with at least one account in `path` as file `fileNo`;
// false (and nothing created) when there is none.
bool OpenLedgerWithAccounts(Frame& f, int fileNo, const std::string& path, const std::string& name, LockMode mode);

// Writes the group and removes the log; false when nothing was to change.
bool CommitChanges(RecordTransaction& tx);

}  // namespace qm::monthend
