// The file numbers QLG423 opens its files as: the client's ledger as 1,
// like every program, the posting journal as 2 (kJournalFile, the number
// every posting program uses), the closing-entry file as 3 (kClosingFile,
// shared with the new-month program) and the client register as 7, where
// every program of the suite finds it, to stamp the date of a posting.
#pragma once

#include "formats/closing_file.h"  // kClosingFile (3)
#include "formats/journal_file.h"  // kJournalFile (2)
#include "frame/file_slots.h"      // kLedgerFile (1)

namespace qm::closing {

inline constexpr int kControlFile = 7;

}  // namespace qm::closing
