// The file numbers QLG411 opens its files as: the client register as 7
// (where every program of the suite finds it) and, while the register is
// being kept, a client's ledger as 2; the master data works on the current
// client's ledger as file 1, like every other program.  Starting a ledger
// reads the template ledger as 1, assembles or reads the chart it copies as
// 2 and writes the new ledger as 1.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kControlFile = 7;
inline constexpr int kRegisterLedgerFile = 2;
inline constexpr int kTemplateFile = 1;
inline constexpr int kCopySourceFile = 2;  // the work ledger, or the ledger to replicate
inline constexpr int kNewLedgerFile = kLedgerFile;

}  // namespace qm
