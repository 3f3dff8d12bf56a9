// The file numbers QLG413 opens its files as: one slot, the ledger's (1).
// The F/S line file is read there first and closed again before the ledger
// opens, so the listing never holds two files at once.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kFsLineFile = kLedgerFile;

}  // namespace qm
