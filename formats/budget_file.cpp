#include "formats/budget_file.h"

#include <cstring>
#include <vector>

#include "formats/file_check.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"

namespace qm {

namespace bf = budget_fields;

namespace {

// Nine characters per name, run together, so name k starts at (k - 1) * 9. "September" fills its
// nine and has no blank after it.
constexpr const char* kMonthNames =
    "January  February March    April    May      June     July     August   SeptemberOctober  November December ";

const uint8_t* AccountBytes(const uint8_t* record) { return record + bf::kBudgetAccount.offset; }

bool IsMarkerAccount(const uint8_t* account) {
  return std::memcmp(account, kDeletedBudgetAccount.data(), kBudgetAccountLength) == 0;
}

}  // namespace

BudgetRecord BudgetRecord::New(std::string_view account, std::string_view name, std::string_view fsLine) {
  BudgetRecord b;
  b.SetBudgetAccount(account);
  b.SetBudgetName(name);
  b.SetBudgetFsLine(fsLine);
  return b;
}

BudgetRecord BudgetRecord::ForAccount(const AccountRecord& account) {
  return New(account.AccountNumber(), account.AccountName(), account.FsLineText());
}

BudgetRecord BudgetRecord::From(const uint8_t* record) {
  BudgetRecord b;
  std::memcpy(b.bytes.data(), record, b.bytes.size());
  return b;
}

void BudgetRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

double BudgetRecord::MonthBudget(int m) const {
  // The index is taken unchecked, so the caller must keep m within 1 to 12.
  return GetMbfField(bytes.data(), bf::kMonthBudget[static_cast<size_t>(m - 1)]);
}

void BudgetRecord::SetMonthBudget(int m, double v) {
  PutMbfField(bytes.data(), bf::kMonthBudget[static_cast<size_t>(m - 1)], v);
}

bool BudgetRecord::IsDeletionMarker() const { return IsMarkerAccount(AccountBytes(bytes.data())); }

void BudgetRecord::CopyFromLedger(const AccountRecord& account) {
  SetBudgetAccount(account.AccountNumber());
  SetBudgetName(account.AccountName());
  SetBudgetFsLine(account.FsLineText());
}

std::string BudgetFileName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + ".GL9";
}

std::string FiscalMonthName(int fiscalYearEndMonth, int m) {
  const int yearEnd = fiscalYearEndMonth >= 1 && fiscalYearEndMonth <= 12 ? fiscalYearEndMonth : 12;
  // Counts on from the year-end month and wraps after December: year-end 6 and m = 7 give (6 + 7 -
  // 1) % 12 + 1 = 1, January.
  const int name = (yearEnd + m - 1) % 12 + 1;
  return std::string(kMonthNames + (name - 1) * 9, 9);
}

namespace {

std::string SizeDamage(uint64_t byteSize) {
  if (byteSize % kBudgetRecordLength == 0) return "";
  return "its length, " + std::to_string(byteSize) + " bytes, is not a whole number of " +
         std::to_string(kBudgetRecordLength) + "-byte records";
}

}  // namespace

BudgetDamage FindBudgetDamage(std::span<const uint8_t> bytes) {
  if (const std::string size = SizeDamage(bytes.size()); !size.empty()) return {0, size};
  const size_t n = bytes.size() / kBudgetRecordLength;
  for (size_t r = 1; r <= n; ++r) {
    const uint8_t* record = bytes.data() + (r - 1) * kBudgetRecordLength;
    const uint8_t* account = AccountBytes(record);
    const std::string at = std::to_string(r);
    if (r > 1) {
      const uint8_t* previous = AccountBytes(record - kBudgetRecordLength);
      const bool marker = IsMarkerAccount(account);
      const bool inOrder =
          IsMarkerAccount(previous) ? marker : std::memcmp(previous, account, kBudgetAccountLength) < 0;
      if (!inOrder)
        return {static_cast<long>(r), "its records are out of order (record " + at + " does not sort after record " +
                                          std::to_string(r - 1) + ")"};
    }
    // A marker keeps the amounts of the record that was last: only an
    // account's are looked at.
    if (IsMarkerAccount(account)) continue;
    for (int m = 1; m <= kBudgetMonths; ++m)
      if (ImplausibleMbfDouble(record + bf::kMonthBudget[m - 1].offset))
        return {static_cast<long>(r), "record " + at + " holds no amount for fiscal month " + std::to_string(m)};
  }
  return {};
}

std::string BudgetFileDamage(RecordFiles& files, int f, uint64_t byteSize) {
  if (const std::string size = SizeDamage(byteSize); !size.empty()) return size;
  const int n = files.RecordCount(f);
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * kBudgetRecordLength);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    std::memcpy(bytes.data() + static_cast<size_t>(r - 1) * kBudgetRecordLength, files.Buffer(f), kBudgetRecordLength);
  }
  return FindBudgetDamage(bytes).what;
}

BudgetRecord BudgetFile::Read(int r) {
  files_.ReadRecord(f_, r);
  return BudgetRecord::From(files_.Buffer(f_));
}

SearchResult BudgetFile::Find(std::string_view account) {
  char key[kBudgetAccountLength];
  std::memset(key, ' ', sizeof key);
  std::memcpy(key, account.data(), account.size() < sizeof key ? account.size() : sizeof key);
  const int n = Count();
  // Both bounds are exclusive: records up to low sort below the key, records from high on do not.
  // When they meet, high is the insertion place. With 4000, 4500, 5000 and key 4600, record 2
  // raises low to 2, record 3 lowers high to 3, and the result is 3. An empty file skips the loop
  // and gives record 1, last 0.
  int low = 0;
  int high = n + 1;
  int last = 0;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    last = mid;
    files_.ReadRecord(f_, mid);
    const uint8_t* stored = AccountBytes(files_.Buffer(f_));
    const int order = std::memcmp(key, stored, sizeof key);
    if (order > 0) {
      low = mid;
    } else if (order < 0) {
      high = mid;
    } else if (IsMarkerAccount(stored)) {
      // Markers are no budgets; a key equal to one sorts before them.
      high = mid;
    } else {
      return {true, mid, mid};
    }
  }
  return {false, high, last};
}

// Every change goes through one durable write.  Alone on the file (single
// user, or held in mode 7 as setting up and deleting hold it) the whole
// file is replaced as the chart and the F/S lines are (a temporary file
// synced, renamed over it, the directory synced) and opened again: a crash
// leaves the old file or the new one.  Changing a budget on a network
// holds the file in mode 3 beside other workstations changing theirs under
// their record locks, so the one record is written in place and synced:
// replacing the file would lose their changes.
void BudgetFile::Write(int r, const BudgetRecord& budget) {
  if (Shared()) {
    budget.To(files_.Buffer(f_));
    files_.WriteRecord(f_, r);
    files_.SyncDataFile(f_);
    return;
  }
  std::vector<uint8_t> image = Image();
  if (r < 1 || static_cast<size_t>(r) * kBudgetRecordLength > image.size())
    throw RunTimeError(kErrBadRecordNumber, files_.FileName(f_), "writing a budget");
  std::memcpy(image.data() + static_cast<size_t>(r - 1) * kBudgetRecordLength, budget.bytes.data(),
              kBudgetRecordLength);
  Replace(image);
}

void BudgetFile::Insert(int p, const BudgetRecord& budget) {
  const int n = Count();
  if (p < 1 || p > n + 1) throw RunTimeError(kErrBadRecordNumber, files_.FileName(f_), "inserting a budget");
  std::vector<uint8_t> image = Image();
  image.insert(image.begin() + static_cast<long>(p - 1) * kBudgetRecordLength, budget.bytes.begin(),
               budget.bytes.end());
  Replace(image);
}

int BudgetFile::InsertSorted(const BudgetRecord& budget) {
  // Expects an account that is not in the file yet, because the order allows no account twice.
  const SearchResult at = Find(budget.BudgetAccount());
  Insert(at.record, budget);
  return at.record;
}

void BudgetFile::Delete(int p) {
  const int n = Count();
  if (p < 1 || p > n) throw RunTimeError(kErrBadRecordNumber, files_.FileName(f_), "deleting a budget");
  const size_t length = kBudgetRecordLength;
  std::vector<uint8_t> image = Image();
  // The later records move one place towards the start; the marker keeps
  // the bytes of the record that was last.
  std::vector<uint8_t> last(image.end() - static_cast<long>(length), image.end());
  image.erase(image.begin() + static_cast<long>(p - 1) * static_cast<long>(length),
              image.begin() + static_cast<long>(p) * static_cast<long>(length));
  std::memcpy(last.data() + bf::kBudgetAccount.offset, kDeletedBudgetAccount.data(), kBudgetAccountLength);
  image.insert(image.end(), last.begin(), last.end());
  Replace(image);
}

bool BudgetFile::Shared() const { return files_.ShareMode() > 0 && !HeldAlone(files_.HeldLockMode(f_)); }

std::vector<uint8_t> BudgetFile::Image() {
  const int n = Count();
  std::vector<uint8_t> image(static_cast<size_t>(n) * kBudgetRecordLength);
  for (int r = 1; r <= n; ++r)
    std::memcpy(image.data() + static_cast<size_t>(r - 1) * kBudgetRecordLength, files_.RecordBytes(f_, r),
                kBudgetRecordLength);
  return image;
}

void BudgetFile::Replace(const std::vector<uint8_t>& image) {
  if (Shared()) {
    // Setting up or deleting on a network without the file held alone:
    // written in place as before, and synced.
    files_.WriteRecords(f_, 1, static_cast<int>(image.size() / kBudgetRecordLength), image.data());
    files_.SyncDataFile(f_);
    return;
  }
  const std::string name = files_.FileName(f_);
  const LockMode mode = files_.HeldLockMode(f_);
  const bool written = RunTrapped(
      files_.errorTrap(), [&] { return "writing " + name; },
      [&] { WriteFileAtomically(files_.env(), files_.ResolvePath("", name), image); });
  // The name now stands for the new file: opened again, the lock on the
  // old one given up only now.
  files_.CloseDataFile(f_);
  files_.OpenDataFile(f_, kBudgetRecordLength, "", name, mode);
  if (!written) throw AbandonWork{};
}

}  // namespace qm
