// The file numbers QLG421 opens its files as.
#pragma once

namespace qm::monthend {

inline constexpr int kOldLedgerFile = 1;  // month start: the old month's ledger
inline constexpr int kNewLedgerFile = 2;  // month start: the new one (looked at only)
inline constexpr int kCurrentFile = 1;    // carry-forward, closing: the current ledger
inline constexpr int kPriorFile = 2;      // carry-forward: the old month's ledger
inline constexpr int kClientFile = 3;     // the batch, the closing entries, the register
inline constexpr int kSpareFile = 9;      // recovery from a log

}  // namespace qm::monthend
