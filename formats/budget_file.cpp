/*
 * Keeps budget records sorted by account in a file of fixed-length records, and names the fiscal
 * months. Find supplies the position that InsertSorted hands to Insert; Insert and Delete gather
 * the affected tail of the file in memory and write it with one call. Records pass through the
 * file number's buffer in RecordFiles, so a record must be copied out before the next one is read.
 * BudgetFileDamage checks the ordering that the binary search depends on.
 */
#include "formats/budget_file.h"

#include <cstring>
#include <vector>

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

std::string BudgetFileDamage(RecordFiles& files, int f, uint64_t byteSize) {
  // A partial record ends the check before any record is read.
  if (byteSize % kBudgetRecordLength != 0)
    return "its length, " + std::to_string(byteSize) + " bytes, is not a whole number of " +
           std::to_string(kBudgetRecordLength) + "-byte records";
  const int n = files.RecordCount(f);
  std::array<uint8_t, kBudgetAccountLength> previous{};
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    const uint8_t* account = AccountBytes(files.Buffer(f));
    if (r > 1) {
      const bool previousMarker = IsMarkerAccount(previous.data());
      const bool marker = IsMarkerAccount(account);
      const int order = std::memcmp(previous.data(), account, kBudgetAccountLength);
      // Two markers are equal and would fail the strict comparison, so after a marker the test is
      // only whether another one follows. Between accounts, strict less-than also rejects the same
      // number twice.
      const bool inOrder = previousMarker ? marker : (order < 0);
      if (!inOrder)
        return "its records are out of order (record " + std::to_string(r) + " does not sort after record " +
               std::to_string(r - 1) + ")";
    }
    // Copied because account points into the buffer, which the next read refills.
    std::memcpy(previous.data(), account, previous.size());
  }
  return "";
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

void BudgetFile::Write(int r, const BudgetRecord& budget) {
  budget.To(files_.Buffer(f_));
  files_.WriteRecord(f_, r);
}

void BudgetFile::Insert(int p, const BudgetRecord& budget) {
  const int n = Count();
  // n + 1 is allowed and appends; the copying loop below then does not run.
  if (p < 1 || p > n + 1) throw RunTimeError(kErrBadRecordNumber, files_.FileName(f_), "inserting a budget");
  // The new record and the moved ones in one write.
  const size_t length = kBudgetRecordLength;
  // One slot for the new record plus n - p + 1 for the moved ones. With n = 3 and p = 2 the three
  // slots become records 2 to 4.
  std::vector<uint8_t> run(static_cast<size_t>(n - p + 2) * length);
  std::memcpy(run.data(), budget.bytes.data(), length);
  for (int r = p; r <= n; ++r) {
    files_.ReadRecord(f_, r);
    std::memcpy(run.data() + static_cast<size_t>(r - p + 1) * length, files_.Buffer(f_), length);
  }
  files_.WriteRecords(f_, p, n - p + 2, run.data());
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
  // n - p slots for the records that move down and one for the marker, so the file keeps its
  // length. With n = 3 and p = 1, records 2 and 3 fill the first two slots and the marker the
  // third.
  std::vector<uint8_t> run(static_cast<size_t>(n - p + 1) * length);
  for (int r = p + 1; r <= n; ++r) {
    files_.ReadRecord(f_, r);
    std::memcpy(run.data() + static_cast<size_t>(r - p - 1) * length, files_.Buffer(f_), length);
  }
  // The marker keeps the bytes of the record that was last.
  files_.ReadRecord(f_, n);
  uint8_t* marker = run.data() + static_cast<size_t>(n - p) * length;
  std::memcpy(marker, files_.Buffer(f_), length);
  std::memcpy(marker + bf::kBudgetAccount.offset, kDeletedBudgetAccount.data(), kBudgetAccountLength);
  // By now the old tail has been read completely, so the write cannot destroy a record still to be
  // moved.
  files_.WriteRecords(f_, p, n - p + 1, run.data());
}

}  // namespace qm
