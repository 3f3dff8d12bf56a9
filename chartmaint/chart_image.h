// The chart of accounts as the bytes of a whole ledger file, and the three
// changes the chart maintenance makes to it.
//
// Every change keeps the ledger's invariants: records 2..L are the accounts
// in ascending order of account number (10 bytes, blank-padded, byte order)
// with no gap; every record after L is an empty slot (Status 0, account
// number ten bytes 255); the header's LastRecordInUse holds L.  Adding in
// the middle moves the later records one place towards the end; deleting
// moves them back and leaves an empty slot after the new L.  When an add
// finds no empty slot left, the file first grows by kGrowthSlots empty
// slots.  The changes work on a copy in memory; the caller replaces the
// file as a whole, so a crash leaves the old chart or the new one.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"

namespace qm {

inline constexpr int kGrowthSlots = 10;

// A ledger whose bytes break the invariants the changes rely on; the
// message says what and where, for the user.
class DamagedLedger : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChartImage {
 public:
  // Checks the bytes: whole 128-byte records, at least the header, accounts
  // in ascending order (equal numbers side by side are tolerated: a chart
  // started from scratch holds three placeholders "9999"), no account after
  // an empty slot.  Throws DamagedLedger.
  explicit ChartImage(std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  int Records() const { return static_cast<int>(bytes_.size() / kLedgerRecordLength); }
  // L: the last account record (1 when there is no account).
  int Last() const { return last_; }
  LedgerHeader Header() const { return LedgerHeader::From(At(1)); }
  AccountRecord Account(int r) const { return AccountRecord::From(At(r)); }
  // The sum of the balances of records 2..L.
  double BalanceSum() const;

  // The record holding `number` (padded to 10), 0 when none.
  int Find(std::string_view number) const;
  // Where `number` would go: the first account record whose number sorts
  // after it (L + 1 when none does).
  int InsertionPoint(std::string_view number) const;

  // Adds `account` at its place; returns its record number.
  int Insert(const AccountRecord& account);
  // Removes the account of record r (2..L).
  void Remove(int r);
  // Replaces the account of record r (2..L) by `account`; a new number
  // moves it to its new place.  Returns its record number.
  int Replace(int r, const AccountRecord& account);

 private:
  uint8_t* At(int r) { return bytes_.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength; }
  const uint8_t* At(int r) const { return bytes_.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength; }
  std::string_view NumberAt(int r) const;
  void KeepLastRecordInUse();

  std::vector<uint8_t> bytes_;
  int last_ = 1;
};

// The account number padded with blanks to its 10 bytes.
std::string PaddedAccountNumber(std::string_view number);
// A stored text without its trailing blanks, for messages.
std::string WithoutTrailingBlanks(std::string_view text);

// A new account: Status 1, the number, name, F/S line and S/D code, a
// blank last entry date, every amount 0 and the unused bytes zero.
AccountRecord NewAccountRecord(std::string_view number, std::string_view name, std::string_view fsLine, char sdCode);

}  // namespace qm
