/*
 * Turns 128-byte ledger records into header and account values and back, posts amounts, and finds
 * accounts by number. Reads pass through the file's one buffer and are copied out, so a value
 * outlives the next read. A lookup runs either on the file, reading a record per probe, or on
 * account numbers loaded beforehand; both share one binary search, so they agree on positions. The
 * loaded form adds a hash table as a shortcut, and falls back on the search whenever the table has
 * no answer.
 */
#include "formats/ledger_file.h"

#include <algorithm>
#include <cstring>

#include "records/number_text.h"

namespace qm {

namespace lf = ledger_fields;

namespace {

// Numbers kept as text read by decimal conversion: blank is 0.  Values too
// large for an int (only damaged files hold them) read as 0 too.
int TextNumber(const uint8_t* record, const Field& field) {
  const double v = Val(GetField(record, field));
  // The range is tested before the cast, which is undefined for a double that does not fit. The
  // fraction is dropped: 32767.5 gives 32767, while 32768 gives 0.
  return (v > -32768.0 && v < 32768.0) ? static_cast<int>(v) : 0;
}

}  // namespace

std::string_view NewMonthMethodText(int method) {
  switch (method) {
    case 1:
      return "Zero period balances";
    case 2:
      return "Zero period & auto year-end closing";
    case 3:
      return "Zero period & balances copied forward";
    case 4:
      return "Zero period, auto year-end closing & balances copied forward";
    default:
      return "Not set up";
  }
}

AccountRecord AccountRecord::From(const uint8_t* record) {
  AccountRecord a;
  std::memcpy(a.bytes.data(), record, a.bytes.size());
  return a;
}

void AccountRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

// The initializer zeroes everything else, Status included. memcmp compares bytes as unsigned, so
// ten bytes of 255 sort after any number made of digits, letters and blanks.
AccountRecord AccountRecord::EmptySlot() {
  AccountRecord a;
  std::memset(a.bytes.data() + lf::kAccountNumber.offset, 255, lf::kAccountNumber.width);
  return a;
}

int AccountRecord::FsLine() const { return TextNumber(bytes.data(), lf::kFsLine); }

void AccountRecord::Post(double amount, std::string_view date) { PostInPlace(bytes.data(), amount, date); }

void AccountRecord::PostInPlace(uint8_t* record, double amount, std::string_view date) {
  // All three sums encoded before any is stored: an overflow changes nothing.
  const Field* const fields[] = {&lf::kPeriodActivity, &lf::kBalance, &lf::kUnclosedBalance};
  uint8_t sums[3][8];
  for (int k = 0; k < 3; ++k) {
    // The sums are decoded and copied as 8-byte MBF doubles without looking at the field's kind; a
    // field changed to another kind has to stop the build here.
    static_assert(lf::kPeriodActivity.kind == FieldKind::kMbfDouble && lf::kBalance.kind == FieldKind::kMbfDouble &&
                  lf::kUnclosedBalance.kind == FieldKind::kMbfDouble);
    EncodeMbfDouble(DecodeMbfDouble(fields[k]->in(record)) + amount, sums[k]);
  }
  for (int k = 0; k < 3; ++k) std::memcpy(fields[k]->in(record), sums[k], 8);
  PutField(record, lf::kLastEntryDate, date);
}

LedgerHeader LedgerHeader::From(const uint8_t* record) {
  LedgerHeader h;
  std::memcpy(h.bytes.data(), record, h.bytes.size());
  return h;
}

void LedgerHeader::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

std::string LedgerHeader::CompanyName() const {
  std::string name = CompanyNameField();
  const size_t star = name.find('*');
  if (star != std::string::npos) name.resize(star);
  return name;
}

// The star goes on before PutField cuts to 30 characters: a name of 29 keeps it, one of 30 loses
// it and CompanyName then returns the whole field.
void LedgerHeader::SetCompanyName(std::string_view name) {
  std::string stored(name);
  stored += '*';
  PutField(bytes.data(), lf::kCompanyName, stored);
}

int LedgerHeader::NewMonthMethod() const { return TextNumber(bytes.data(), lf::kNewMonthMethod); }

void LedgerHeader::SetNewMonthMethod(int method) {
  PutField(bytes.data(), lf::kNewMonthMethod, method == 0 ? std::string("  ") : " " + std::to_string(method));
}

int LedgerHeader::FiscalYearEndMonth() const {
  const int month = RawFiscalYearEndMonth();
  return month >= 1 && month <= 12 ? month : 12;
}

int LedgerHeader::FirstIncomeStatementLine() const { return TextNumber(bytes.data(), lf::kFirstIncomeStatementLine); }

LedgerHeader LedgerFile::ReadHeader() {
  files_.ReadRecord(f_, 1);
  return LedgerHeader::From(files_.Buffer(f_));
}

// The header is copied into the buffer only after the lock, because locking reads the record again
// and would overwrite it. All 128 bytes are replaced, so a caller changing one field starts from
// ReadHeader.
void LedgerFile::WriteHeader(const LedgerHeader& header) {
  files_.ReadRecord(f_, 1);
  files_.LockRecord(f_, 1);
  header.To(files_.Buffer(f_));
  files_.WriteRecord(f_, 1);
  files_.UnlockRecord(f_);
}

namespace {

// The binary search of an account number over records 1..n: order(mid,
// padded key) compares the key with record mid's as memcmp does.
template <typename Order>
SearchResult SearchAccounts(std::string_view key, int n, Order compare) {
  char padded[kAccountNumberLength];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, key.data(), key.size() < sizeof padded ? key.size() : sizeof padded);
  // The key lies after record low and before record high, where low 1 and high n + 1 stand for the
  // two ends; mid falls strictly between them, so record 1 is not compared. With "10", "100" and
  // "2" in records 2 to 4, the key "15" probes 3 (greater), then 4 (less), and ends with insert
  // position 4.
  int low = 1;
  int high = n + 1;
  int mid = 0;
  // "> 1" rather than "!= 1": a file without records (high = low) would
  // otherwise never end the search.
  while (high - low > 1) {
    mid = (low + high) / 2;
    const int order = compare(mid, padded);
    if (order > 0) {
      low = mid;
    } else if (order < 0) {
      high = mid;
    } else {
      return {true, mid, mid};
    }
  }
  // Without records high is still 1, which is the header's place, so the first insert position is
  // raised to 2. The last probe stays 0 when none was made.
  return {false, high < 2 ? 2 : high, mid};
}

}  // namespace

SearchResult LedgerFile::FindAccount(std::string_view key) {
  return SearchAccounts(key, files_.RecordCount(f_), [&](int mid, const char* padded) {
    files_.ReadRecord(f_, mid);
    return std::memcmp(padded, files_.Buffer(f_) + lf::kAccountNumber.offset, kAccountNumberLength);
  });
}

// Packs the most significant byte first, so integer order equals memcmp order: "10" padded gives
// high 0x3130202020202020 and low 0x2020. The casts to unsigned keep a byte of 255 from spreading
// its sign over the bits above it.
AccountKeys::Key AccountKeys::KeyOf(const char* number) {
  static_assert(kAccountNumberLength == 10);
  Key key;
  for (int i = 0; i < 8; ++i) key.high = (key.high << 8) | static_cast<uint8_t>(number[i]);
  key.low = static_cast<uint16_t>((static_cast<uint8_t>(number[8]) << 8) | static_cast<uint8_t>(number[9]));
  return key;
}

AccountKeys LedgerFile::Keys() {
  AccountKeys keys;
  keys.count_ = files_.RecordCount(f_);
  keys.keys_.resize(static_cast<size_t>(keys.count_));
  // Record r goes to index r - 1. Index 0, the header's place, stays zero and is not searched.
  files_.ScanRecords(f_, 2, keys.count_, [&](int r, const uint8_t* record) {
    keys.keys_[static_cast<size_t>(r - 1)] =
        AccountKeys::KeyOf(reinterpret_cast<const char*>(record + lf::kAccountNumber.offset));
    return true;
  });
  keys.BuildTable();
  return keys;
}

namespace {

bool Less(const uint64_t ah, const uint16_t al, const uint64_t bh, const uint16_t bl) {
  return ah != bh ? ah < bh : al < bl;
}

}  // namespace

// The table uses only the low bits of the hash. Short numbers all end in the same blanks, so
// without this mixing "10" and "20" would start at the same place.
uint64_t AccountKeys::Hash(const Key& key) {
  uint64_t h = key.high ^ (static_cast<uint64_t>(key.low) * 0x9E3779B97F4A7C15u);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 29;
  return h;
}

void AccountKeys::BuildTable() {
  table_.clear();
  if (count_ < 3) return;
  for (int r = 3; r <= count_; ++r) {
    const Key& a = keys_[static_cast<size_t>(r - 2)];
    const Key& b = keys_[static_cast<size_t>(r - 1)];
    if (Less(b.high, b.low, a.high, a.low)) return;  // out of order: searched only
  }
  // A power of two lets the mask stand in for a division, and at least twice the record count
  // leaves free places, which end every probe: 100 records get 256 places.
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(count_)) size *= 2;
  table_.assign(size, 0);
  const size_t mask = size - 1;
  const auto same = [&](int r, const Key& key) {
    const Key& other = keys_[static_cast<size_t>(r - 1)];
    return other.high == key.high && other.low == key.low;
  };
  for (int r = 2; r <= count_; ++r) {
    const Key& key = keys_[static_cast<size_t>(r - 1)];
    // A number that occurs more than once (in order, beside its twin) is
    // left to the search, which may stop at any of them.
    if ((r > 2 && same(r - 1, key)) || (r < count_ && same(r + 1, key))) continue;
    for (size_t at = Hash(key) & mask;; at = (at + 1) & mask)
      if (table_[at] == 0) {
        table_[at] = r;
        break;
      }
  }
}

SearchResult AccountKeys::Find(std::string_view key) const {
  char padded[kAccountNumberLength];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, key.data(), std::min(key.size(), sizeof padded));
  const Key a = KeyOf(padded);
  if (!table_.empty()) {
    const size_t mask = table_.size() - 1;
    // Reaching a free place means only that the table lacks the number. It may be a repeated one,
    // or absent, and the search below settles which and gives the insert position.
    for (size_t at = Hash(a) & mask; table_[at] != 0; at = (at + 1) & mask) {
      const int r = table_[at];
      const Key& b = keys_[static_cast<size_t>(r - 1)];
      if (b.high == a.high && b.low == a.low) return {true, r, r};
    }
  }
  return SearchAccounts(key, count_, [&](int mid, const char*) {
    const Key& b = keys_[static_cast<size_t>(mid - 1)];
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    return a.low == b.low ? 0 : (a.low < b.low ? -1 : 1);
  });
}

int LedgerFile::LastAccountRecord() {
  // (ForEachAccount's walk, reading each record where it lies.)
  int last = 1;
  for (int r = 2; r <= files_.RecordCount(f_) && files_.RecordBytes(f_, r)[0] != 0; ++r) last = r;
  return last;
}

// Meant for r from 2 on: record 1 would come back with the header's bytes read as account fields.
AccountRecord LedgerFile::ReadAccount(int r) {
  files_.ReadRecord(f_, r);
  return AccountRecord::From(files_.Buffer(f_));
}

}  // namespace qm
