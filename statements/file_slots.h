// The file numbers the statements open their files as: one slot, the
// ledger's (1).  Every file a statement is made from is read there in turn
// and closed again; the report file opens there again to take back the
// amounts typed for Input lines, and the line detail opens the ledger there
// for the account inquiry, which reads it as the frame's ledger.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kStatementFile = kLedgerFile;

}  // namespace qm
