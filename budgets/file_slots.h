// The file numbers QLG417 opens its files as: the client's ledger as 1, like
// every program, and the budget file as 2.
#pragma once

#include "frame/file_slots.h"  // kLedgerFile (1)

namespace qm {

inline constexpr int kBudgetFile = 2;

}  // namespace qm
