/*
 * Closes income accounts by walking the ledger from record 2 to the last account, summing what
 * each gives up, then adding that sum to retained earnings. The caller's transaction carries the
 * changes: a record is peeked at first and fetched for change only when its Balance must move.
 */
#include "monthend/year_end.h"

#include <array>
#include <cstring>

#include "formats/ledger_file.h"

namespace qm {

bool IsFirstMonthOfFiscalYear(int systemMonth, int fiscalYearEndMonth) {
  const int before = systemMonth - 1 == 0 ? 12 : systemMonth - 1;
  return before == fiscalYearEndMonth;
}

YearEndResult CloseFiscalYear(RecordFiles& files, int ledgerFile, int retainedRecord, int firstIncomeLine,
                              RecordTransaction& tx) {
  YearEndResult result;
  LedgerFile ledger(files, ledgerFile);
  const int last = ledger.LastAccountRecord();
  result.retainedBefore = AccountRecord::From(tx.Peek(ledgerFile, retainedRecord)).Balance();
  for (int i = 2; i <= last; ++i) {
    const AccountRecord account = AccountRecord::From(tx.Peek(ledgerFile, i));
    if (account.IsBalanceSheet(firstIncomeLine)) continue;
    // Balance 500 with activity 120 adds 380 to the income closed and leaves 120. Once closed, the
    // account adds 0.
    result.netIncomeClosed += account.Balance() - account.PeriodActivity();
    const uint8_t* activity = account.bytes.data() + ledger_fields::kPeriodActivity.offset;
    if (std::memcmp(account.bytes.data() + ledger_fields::kBalance.offset, activity, 8) == 0) continue;
    uint8_t* record = tx.Record(ledgerFile, i, false);
    std::memcpy(record + ledger_fields::kBalance.offset, activity, 8);
    tx.Changed(ledgerFile, i);
    ++result.accountsClosed;
  }
  uint8_t* retained = tx.Record(ledgerFile, retainedRecord, false);
  // The old bytes are copied out first because PutMbfField overwrites them in place; a closing
  // that leaves them equal does not mark the record as changed.
  const std::array<uint8_t, 8> before = [&] {
    std::array<uint8_t, 8> b{};
    std::memcpy(b.data(), retained + ledger_fields::kBalance.offset, 8);
    return b;
  }();
  PutMbfField(retained, ledger_fields::kBalance, result.retainedBefore + result.netIncomeClosed);
  if (std::memcmp(before.data(), retained + ledger_fields::kBalance.offset, 8) != 0)
    tx.Changed(ledgerFile, retainedRecord);
  return result;
}

}  // namespace qm
