// The next month's ledger made from the old month's: record 1 (the header)
// unchanged, then every record in use of the old file in record order with
// its PeriodActivity set to 0.  Empty slots are dropped wherever they stand,
// so the accounts of the new file are records 2..L with no gap; every other
// byte of a record (balances, the unclosed balance, the extra amounts, the
// unused bytes) passes unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm {

struct NewMonthLedger {
  std::vector<uint8_t> bytes;  // the new file, whole
  int accounts = 0;            // account records copied
  // Why the old ledger cannot be copied (empty when it can): a file that
  // is not whole 128-byte records, or accounts out of order, which no
  // binary search of the new month could find again.
  std::string damage;
};

// `old` is the whole old ledger file, header included (at least one record).
NewMonthLedger BuildNewMonthLedger(std::span<const uint8_t> old);

}  // namespace qm
