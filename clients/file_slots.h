// The file numbers QLG411 opens its files as: the client register as 7
// (where every program of the suite finds it) and, while the register is
// being kept, a client's ledger as 2; the master data works on the current
// client's ledger as file 1, like every other program.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kControlFile = 7;
inline constexpr int kRegisterLedgerFile = 2;

}  // namespace qm
