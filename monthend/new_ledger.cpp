/*
 * Builds the new ledger in memory in a single pass over the old image and writes no file itself.
 * The caller must look at damage before using bytes: both refusals return with bytes empty and
 * accounts at 0, so a half-copied ledger never gets out.
 */
#include "monthend/new_ledger.h"

#include <cstring>

#include "formats/ledger_file.h"

namespace qm {

NewMonthLedger BuildNewMonthLedger(std::span<const uint8_t> old) {
  NewMonthLedger out;
  constexpr size_t kLength = kLedgerRecordLength;
  if (old.size() < kLength || old.size() % kLength != 0) {
    out.damage = "its " + std::to_string(old.size()) + " bytes are not whole records of 128 bytes";
    return out;
  }
  const size_t records = old.size() / kLength;
  out.bytes.reserve(old.size());
  out.bytes.insert(out.bytes.end(), old.begin(), old.begin() + kLength);
  const uint8_t* previous = nullptr;
  for (size_t r = 2; r <= records; ++r) {
    // Records count from 1, so record 2 starts at byte 128.
    const uint8_t* record = old.data() + (r - 1) * kLength;
    if (record[ledger_fields::kStatus.offset] == 0) continue;
    const uint8_t* number = record + ledger_fields::kAccountNumber.offset;
    // Only a strictly greater predecessor is refused, so equal account numbers pass.
    if (previous != nullptr && std::memcmp(previous, number, kAccountNumberLength) > 0) {
      out.damage = "its accounts are out of order at record " + std::to_string(r);
      out.bytes.clear();
      out.accounts = 0;
      return out;
    }
    previous = number;
    const size_t at = out.bytes.size();
    out.bytes.insert(out.bytes.end(), record, record + kLength);
    std::memset(out.bytes.data() + at + ledger_fields::kPeriodActivity.offset, 0, 8);
    ++out.accounts;
  }
  return out;
}

}  // namespace qm
