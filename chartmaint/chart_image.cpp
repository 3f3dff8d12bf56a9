/*
 * Edits a whole ledger in memory while keeping its accounts sorted and without gaps. The
 * constructor checks the order and finds the last account, and every later search and move relies
 * on that position. Insert and Remove shift the records behind the affected place, then update the
 * position and the header together; Replace combines the two when the number changes.
 */
#include "chartmaint/chart_image.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace lf = ledger_fields;

std::string PaddedAccountNumber(std::string_view number) { return PadText(number, kAccountNumberLength); }

std::string WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

AccountRecord NewAccountRecord(std::string_view number, std::string_view name, std::string_view fsLine, char sdCode) {
  AccountRecord a;  // every byte zero: the amounts are 0, the unused bytes zero
  a.SetStatus(1);
  a.SetAccountNumber(number);
  a.SetAccountName(name);
  a.SetFsLineText(fsLine);
  a.SetSdCode(sdCode);
  a.SetLastEntryDate("");
  return a;
}

ChartImage::ChartImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() % kLedgerRecordLength != 0)
    throw DamagedLedger("the ledger's length is not a whole number of records");
  if (bytes_.empty()) throw DamagedLedger("the ledger holds no records");
  const int n = Records();
  int r = 2;
  // The end of the accounts is found from the Status bytes, not from the header's LastRecordInUse,
  // which is not compared; the first insertion or removal rewrites it.
  for (; r <= n && At(r)[0] != 0; ++r) {
    if (r > 2 && NumberAt(r) < NumberAt(r - 1))
      throw DamagedLedger("the accounts of records " + std::to_string(r - 1) + " and " + std::to_string(r) +
                          " are out of order");
  }
  last_ = r - 1;
  for (; r <= n; ++r)
    if (At(r)[0] != 0) throw DamagedLedger("record " + std::to_string(r) + " holds an account after an empty slot");
}

std::string_view ChartImage::NumberAt(int r) const {
  return std::string_view(reinterpret_cast<const char*>(At(r)) + lf::kAccountNumber.offset, kAccountNumberLength);
}

double ChartImage::BalanceSum() const {
  double sum = 0;
  for (int r = 2; r <= last_; ++r) sum += Account(r).Balance();
  return sum;
}

// Among equal numbers this gives the last one: with 1000 in record 2 and 9999 in records 3 to 5,
// "9999" gives 5. The test against 2 keeps the header from being taken for an account.
int ChartImage::Find(std::string_view number) const {
  const std::string key = PaddedAccountNumber(number);
  const int at = InsertionPoint(number);
  // InsertionPoint passes over equal numbers: the match is just before it.
  return at - 1 >= 2 && NumberAt(at - 1) == key ? at - 1 : 0;
}

int ChartImage::InsertionPoint(std::string_view number) const {
  const std::string key = PaddedAccountNumber(number);
  int low = 2;
  int high = last_ + 1;
  while (low < high) {
    const int mid = (low + high) / 2;
    // Going right on equality places a new account after any equal ones, which Find depends on.
    if (NumberAt(mid) <= key)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

void ChartImage::KeepLastRecordInUse() {
  LedgerHeader header = Header();
  header.SetLastRecordInUse(last_);
  header.To(At(1));
}

int ChartImage::Insert(const AccountRecord& account) {
  // Growing may reallocate bytes_, so it has to be done before any At pointer is taken.
  if (last_ == Records()) {
    const AccountRecord empty = AccountRecord::EmptySlot();
    for (int k = 0; k < kGrowthSlots; ++k) bytes_.insert(bytes_.end(), empty.bytes.begin(), empty.bytes.end());
  }
  const int at = InsertionPoint(account.AccountNumber());
  // Records at..L one place towards the end, over the first empty slot.
  std::memmove(At(at + 1), At(at), static_cast<size_t>(last_ + 1 - at) * kLedgerRecordLength);
  account.To(At(at));
  ++last_;
  KeepLastRecordInUse();
  return at;
}

void ChartImage::Remove(int r) {
  if (r < 2 || r > last_) throw std::out_of_range("no account in record " + std::to_string(r));
  // For the last account the length is 0 and nothing moves; its record is simply emptied below.
  std::memmove(At(r), At(r + 1), static_cast<size_t>(last_ - r) * kLedgerRecordLength);
  AccountRecord::EmptySlot().To(At(last_));
  --last_;
  KeepLastRecordInUse();
}

int ChartImage::Replace(int r, const AccountRecord& account) {
  if (r < 2 || r > last_) throw std::out_of_range("no account in record " + std::to_string(r));
  if (account.AccountNumber() == std::string(NumberAt(r))) {
    account.To(At(r));
    return r;
  }
  // Removing first frees a slot, so the insertion never grows the file, and the new place is found
  // without the old entry.
  Remove(r);
  return Insert(account);
}

}  // namespace qm
