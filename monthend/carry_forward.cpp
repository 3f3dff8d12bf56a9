#include "monthend/carry_forward.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/ledger_file.h"

namespace qm {

CarryForwardResult CarryBalancesForward(RecordFiles& files, int oldFile, int currentFile, RecordTransaction& tx,
                                        bool lockRecords) {
  CarryForwardResult result;
  LedgerFile current(files, currentFile);
  const int last = current.LastAccountRecord();
  // Gather the old ending balances by current record number.
  std::vector<double> carried(static_cast<size_t>(std::max(files.RecordCount(currentFile), last)) + 2, 0.0);
  LedgerFile old(files, oldFile);
  const int oldCount = files.RecordCount(oldFile);
  // The current ledger held alone: its account numbers searched in memory
  // (the same answers as the search of the file).
  std::optional<AccountKeys> keys;
  if (!lockRecords) keys = current.Keys();
  for (int j = 2; j <= oldCount; ++j) {
    const AccountRecord account = old.ReadAccount(j);
    if (!account.InUse()) continue;
    const std::string number = account.AccountNumber();
    const SearchResult found = keys ? keys->Find(number) : current.FindAccount(number);
    if (found.found) {
      carried[static_cast<size_t>(found.record)] += account.Balance();
    } else {
      result.unmatched += account.Balance();
    }
  }

  // One read-change-write pass over 2..L, into the transaction.
  for (int i = 2; i <= last; ++i) {
    uint8_t* record = tx.Record(currentFile, i, lockRecords);
    AccountRecord account = AccountRecord::From(record);
    const double activity = account.PeriodActivity();
    const double carry = carried[static_cast<size_t>(i)];
    account.SetUnclosedBalance(account.UnclosedBalance() - account.Balance() + carry + activity);
    account.SetBalance(carry + activity);
    if (std::memcmp(record, account.bytes.data(), kLedgerRecordLength) != 0) {
      account.To(record);
      tx.Changed(currentFile, i);
    }
    ++result.accounts;
  }

  if (std::fabs(result.unmatched) <= kUnmatchedTolerance) return result;
  result.errorBooked = true;
  const SearchResult found = current.FindAccount(kErrorAccountNumber);
  int r = found.record;
  uint8_t* record = nullptr;
  if (found.found) {
    record = tx.Record(currentFile, r, lockRecords);
  } else {
    // Appended after the last account: zero bytes with the account's
    // status, number and name.  "zzzzzzzzzz" sorts after every number of
    // digits and capitals, so the chart stays sorted.
    r = last + 1;
    record = tx.Record(currentFile, r, lockRecords);
    std::memset(record, 0, kLedgerRecordLength);
    record[ledger_fields::kStatus.offset] = 1;
    PutField(record, ledger_fields::kAccountNumber, kErrorAccountNumber);
    PutField(record, ledger_fields::kAccountName, kErrorAccountName);
    result.errorCreated = true;
  }
  PutMbfField(record, ledger_fields::kBalance, result.unmatched);
  tx.Changed(currentFile, r);
  return result;
}

}  // namespace qm
