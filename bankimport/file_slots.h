// The file numbers QLG425 (and gltool import-bank, which runs the same
// code) opens a client's files as: the ledger as 1 like every program, the
// journal as 2 and the batch as 3 as the batch program does, and the
// sidecar of what was imported as 4.
#pragma once

#include "formats/batch_file.h"    // kBatchFile (3)
#include "formats/journal_file.h"  // kJournalFile (2)
#include "frame/file_slots.h"      // kLedgerFile (1)

namespace qm {

inline constexpr int kSidecarFile = 4;

}  // namespace qm
