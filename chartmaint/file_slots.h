// The file numbers QLG412 opens its files as.  The ledger is file 1, where
// the frame's client selection and the account lookup read it; the journal
// is 2 as in the posting programs.  The account inquiry opens the journal
// and the F/S line file under the same numbers where the financial
// statements drill down into an account.
#pragma once

#include "formats/journal_file.h"  // kJournalFile (2)
#include "frame/file_slots.h"      // kLedgerFile (1)

namespace qm {

inline constexpr int kReferenceFile = 3;  // batch, closing entries, budgets: one at a time
inline constexpr int kFsLineFile = 4;
inline constexpr int kChangeLogFile = 8;

}  // namespace qm
