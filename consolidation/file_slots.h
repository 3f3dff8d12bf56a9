// The file numbers QLG424 opens its files as: each member's ledger in turn
// as 1 (the ledger slot of every program), the work file as 2, the entity
// file as 3, the client register as 4 and the consolidated ledger as 5.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kMemberLedgerFile = kLedgerFile;
inline constexpr int kWorkFile = 2;
inline constexpr int kEntityFileNo = 3;
inline constexpr int kRegisterFile = 4;
inline constexpr int kConsolidatedFile = 5;

}  // namespace qm
