// The ledger file "GL1": one file per client and month, the client's master
// data in record 1 and the chart of accounts with the month's balances in
// records 2 onward.  Records are 128 bytes.
//
// Invariants every writer keeps:
//   1. Account records are sorted ascending by AccountNumber, compared as
//      10-byte blank-padded strings in byte order ("10" < "100" < "2").
//   2. The accounts in use are records 2..L with no gap; every record after
//      L is an empty slot: Status 0 and an AccountNumber of ten bytes 255, so
//      a binary search over the whole file still finds every account.
// A posting of x adds x to PeriodActivity, Balance and UnclosedBalance and
// sets LastEntryDate.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kLedgerRecordLength = 128;
constexpr int kAccountNumberLength = 10;

namespace ledger_fields {
// AccountRecord, records 2 onward.
inline constexpr Field kStatus{"Status", 0, 1, FieldKind::kByte};
inline constexpr Field kAccountNumber{"AccountNumber", 1, 10, FieldKind::kText};
inline constexpr Field kAccountName{"AccountName", 11, 30, FieldKind::kText};
inline constexpr Field kFsLine{"FsLine", 41, 2, FieldKind::kText};
inline constexpr Field kSdCode{"SdCode", 43, 1, FieldKind::kText};
inline constexpr Field kLastEntryDate{"LastEntryDate", 44, 8, FieldKind::kText};
inline constexpr Field kPeriodActivity{"PeriodActivity", 52, 8, FieldKind::kMbfDouble};
inline constexpr Field kBalance{"Balance", 60, 8, FieldKind::kMbfDouble};
inline constexpr Field kUnclosedBalance{"UnclosedBalance", 68, 8, FieldKind::kMbfDouble};
inline constexpr Field kExtraAmount1{"ExtraAmount1", 76, 8, FieldKind::kMbfDouble};
inline constexpr Field kExtraAmount2{"ExtraAmount2", 84, 8, FieldKind::kMbfDouble};
inline constexpr Field kAccountUnused{"Unused92", 92, 36, FieldKind::kRaw};

// LedgerHeader, record 1: the same 128 bytes with other meanings.
inline constexpr Field kHeaderByte0{"Unused0", 0, 1, FieldKind::kRaw};
inline constexpr Field kMainCashAccount{"MainCashAccount", 1, 10, FieldKind::kText};
inline constexpr Field kCompanyName{"CompanyName", 11, 30, FieldKind::kText};
inline constexpr Field kNewMonthMethod{"NewMonthMethod", 41, 2, FieldKind::kText};
inline constexpr Field kFiscalYearEndMonth{"FiscalYearEndMonth", 43, 1, FieldKind::kByte};
inline constexpr Field kLastPostingDate{"LastPostingDate", 44, 8, FieldKind::kText};
inline constexpr Field kHeaderUnused52{"Unused52", 52, 40, FieldKind::kRaw};
inline constexpr Field kTwoPageBalanceSheet{"TwoPageBalanceSheet", 92, 1, FieldKind::kText};
inline constexpr Field kPriorMonthBalances{"PriorMonthBalances", 93, 1, FieldKind::kText};
inline constexpr Field kIntercompanyAccount{"IntercompanyAccount", 94, 10, FieldKind::kText};
inline constexpr Field kFirstIncomeStatementLine{"FirstIncomeStatementLine", 104, 2, FieldKind::kText};
inline constexpr Field kLastRecordInUse{"LastRecordInUse", 106, 2, FieldKind::kInt16};
inline constexpr Field kHeaderUnused108{"Unused108", 108, 20, FieldKind::kRaw};

inline constexpr Field kAccountFields[] = {
    kStatus,         kAccountNumber, kAccountName,     kFsLine,       kSdCode,       kLastEntryDate,
    kPeriodActivity, kBalance,       kUnclosedBalance, kExtraAmount1, kExtraAmount2, kAccountUnused,
};
inline constexpr Field kHeaderFields[] = {
    kHeaderByte0,         kMainCashAccount,          kCompanyName,
    kNewMonthMethod,      kFiscalYearEndMonth,       kLastPostingDate,
    kHeaderUnused52,      kTwoPageBalanceSheet,      kPriorMonthBalances,
    kIntercompanyAccount, kFirstIncomeStatementLine, kLastRecordInUse,
    kHeaderUnused108,
};
}  // namespace ledger_fields

inline constexpr RecordFormat kAccountRecordFormat{"AccountRecord", kLedgerRecordLength, ledger_fields::kAccountFields};
inline constexpr RecordFormat kLedgerHeaderFormat{"LedgerHeader", kLedgerRecordLength, ledger_fields::kHeaderFields};

// The texts shown for the new-month methods 0-4.
std::string_view NewMonthMethodText(int method);
// Year-end closing needs a method of 2 or more other than 3; the
// carry-forward of balances needs 3 or more.
inline bool AllowsYearEndClosing(int method) { return method >= 2 && method != 3; }
inline bool AllowsCarryForward(int method) { return method >= 3; }

struct AccountRecord {
  std::array<uint8_t, kLedgerRecordLength> bytes{};

  static AccountRecord From(const uint8_t* record);
  void To(uint8_t* record) const;
  // An empty slot: Status 0, AccountNumber ten bytes 255, the rest zero.
  static AccountRecord EmptySlot();

  bool InUse() const { return bytes[0] != 0; }
  int Status() const { return bytes[0]; }
  std::string AccountNumber() const { return GetField(bytes.data(), ledger_fields::kAccountNumber); }
  std::string AccountName() const { return GetField(bytes.data(), ledger_fields::kAccountName); }
  std::string FsLineText() const { return GetField(bytes.data(), ledger_fields::kFsLine); }
  // The F/S line as a number (blank = 0).
  int FsLine() const;
  char SdCode() const { return static_cast<char>(bytes[ledger_fields::kSdCode.offset]); }
  std::string LastEntryDate() const { return GetField(bytes.data(), ledger_fields::kLastEntryDate); }
  double PeriodActivity() const { return GetMbfField(bytes.data(), ledger_fields::kPeriodActivity); }
  double Balance() const { return GetMbfField(bytes.data(), ledger_fields::kBalance); }
  double UnclosedBalance() const { return GetMbfField(bytes.data(), ledger_fields::kUnclosedBalance); }
  double ExtraAmount1() const { return GetMbfField(bytes.data(), ledger_fields::kExtraAmount1); }
  double ExtraAmount2() const { return GetMbfField(bytes.data(), ledger_fields::kExtraAmount2); }

  void SetStatus(int status) { bytes[0] = static_cast<uint8_t>(status); }
  void SetAccountNumber(std::string_view v) { PutField(bytes.data(), ledger_fields::kAccountNumber, v); }
  void SetAccountName(std::string_view v) { PutField(bytes.data(), ledger_fields::kAccountName, v); }
  void SetFsLineText(std::string_view v) { PutField(bytes.data(), ledger_fields::kFsLine, v); }
  void SetSdCode(char c) { bytes[ledger_fields::kSdCode.offset] = static_cast<uint8_t>(c); }
  void SetLastEntryDate(std::string_view v) { PutField(bytes.data(), ledger_fields::kLastEntryDate, v); }
  void SetPeriodActivity(double v) { PutMbfField(bytes.data(), ledger_fields::kPeriodActivity, v); }
  void SetBalance(double v) { PutMbfField(bytes.data(), ledger_fields::kBalance, v); }
  void SetUnclosedBalance(double v) { PutMbfField(bytes.data(), ledger_fields::kUnclosedBalance, v); }
  void SetExtraAmount1(double v) { PutMbfField(bytes.data(), ledger_fields::kExtraAmount1, v); }
  void SetExtraAmount2(double v) { PutMbfField(bytes.data(), ledger_fields::kExtraAmount2, v); }

  // A posting of `amount` on `date`: added to the period activity, the
  // balance and the unclosed balance; the date becomes the last entry date.
  // Overflow of an amount is run-time error 6 and changes nothing.
  void Post(double amount, std::string_view date);
  // The same on an account record where it lies (a posting run's own copy).
  static void PostInPlace(uint8_t* record, double amount, std::string_view date);
  // Balance-sheet account (F/S line below the first income-statement line)
  // or income-statement account.
  bool IsBalanceSheet(int firstIncomeStatementLine) const { return FsLine() < firstIncomeStatementLine; }
};

struct LedgerHeader {
  std::array<uint8_t, kLedgerRecordLength> bytes{};

  static LedgerHeader From(const uint8_t* record);
  void To(uint8_t* record) const;

  std::string MainCashAccount() const { return GetField(bytes.data(), ledger_fields::kMainCashAccount); }
  // The stored 30 characters, "*" and all.
  std::string CompanyNameField() const { return GetField(bytes.data(), ledger_fields::kCompanyName); }
  // The company name: the text before the first "*" (all 30 characters
  // when there is none).
  std::string CompanyName() const;
  int NewMonthMethod() const;
  int RawFiscalYearEndMonth() const { return bytes[ledger_fields::kFiscalYearEndMonth.offset]; }
  // The fiscal year-end month; a stored value outside 1-12 reads as 12.
  int FiscalYearEndMonth() const;
  std::string LastPostingDate() const { return GetField(bytes.data(), ledger_fields::kLastPostingDate); }
  bool TwoPageBalanceSheet() const { return bytes[ledger_fields::kTwoPageBalanceSheet.offset] == '1'; }
  bool PriorMonthBalances() const { return bytes[ledger_fields::kPriorMonthBalances.offset] == '1'; }
  std::string IntercompanyAccount() const { return GetField(bytes.data(), ledger_fields::kIntercompanyAccount); }
  int FirstIncomeStatementLine() const;
  int LastRecordInUse() const { return GetInt16(bytes.data() + ledger_fields::kLastRecordInUse.offset); }

  void SetMainCashAccount(std::string_view v) { PutField(bytes.data(), ledger_fields::kMainCashAccount, v); }
  // Stores the name followed by "*" (cut to the field's 30 characters).
  void SetCompanyName(std::string_view name);
  // Written as a blank and the digit (" 1" ... " 4"); 0 as two blanks.
  void SetNewMonthMethod(int method);
  void SetFiscalYearEndMonth(int month) {
    bytes[ledger_fields::kFiscalYearEndMonth.offset] = static_cast<uint8_t>(month);
  }
  void SetLastPostingDate(std::string_view v) { PutField(bytes.data(), ledger_fields::kLastPostingDate, v); }
  void SetTwoPageBalanceSheet(bool on) { bytes[ledger_fields::kTwoPageBalanceSheet.offset] = on ? '1' : ' '; }
  void SetPriorMonthBalances(bool on) { bytes[ledger_fields::kPriorMonthBalances.offset] = on ? '1' : ' '; }
  void SetIntercompanyAccount(std::string_view v) { PutField(bytes.data(), ledger_fields::kIntercompanyAccount, v); }
  void SetFirstIncomeStatementLine(std::string_view v) {
    PutField(bytes.data(), ledger_fields::kFirstIncomeStatementLine, v);
  }
  void SetLastRecordInUse(int r) { PutInt16(bytes.data() + ledger_fields::kLastRecordInUse.offset, r); }
};

// The answer of a binary search: found at `record`, or not found with
// `record` the position where the key would be inserted.
struct SearchResult {
  bool found;
  int record;
  // The last record the search looked at (the last middle position, or the
  // last low bound for the number searches): where a lookup window starts.
  int last = 0;
};

// The account numbers of a ledger's records as they were when read: a run
// that alone holds the ledger (no other workstation can add or remove an
// account) searches them in memory rather than reading a record at every
// probe.  Find takes the same probes as LedgerFile::FindAccount, so both
// give the same answer on any file, ordered or not.
class AccountKeys {
 public:
  SearchResult Find(std::string_view key) const;

 private:
  friend class LedgerFile;
  // Each record's account number as two numbers that order as its bytes
  // do (the first eight, most significant first, and the last two), record
  // 1's first: two integer comparisons a probe.
  struct Key {
    uint64_t high = 0;
    uint16_t low = 0;
  };
  static Key KeyOf(const char* number);
  // When the numbers are in order (a ledger as the system keeps it), the
  // search finds a number that occurs once at its one record, whatever its
  // probes: such numbers are also kept in a hash table (record numbers, 0
  // for a free place), which answers them with a look or two instead of a
  // dozen probes all over the keys.  Anything else is searched.
  void BuildTable();
  static uint64_t Hash(const Key& key);
  std::vector<Key> keys_;
  std::vector<int32_t> table_;
  int count_ = 0;
};

// The ledger open as file number f of `files`; every operation goes through
// the record-file layer.
class LedgerFile {
 public:
  LedgerFile(RecordFiles& files, int f) : files_(files), f_(f) {}

  int FileNumber() const { return f_; }
  RecordFiles& Files() const { return files_; }

  LedgerHeader ReadHeader();
  // Writes record 1 under a record lock (read, lock, write, unlock).
  void WriteHeader(const LedgerHeader& header);

  // Binary search over the whole file for a 10-character key (shorter keys
  // are padded with blanks, longer ones cut).  Record 1 is never compared.
  SearchResult FindAccount(std::string_view key);
  // The account number of every record, read once (see AccountKeys).
  AccountKeys Keys();
  // L: the last record of the run of accounts in use that starts at record
  // 2 (1 when record 2 is empty or missing).
  int LastAccountRecord();
  AccountRecord ReadAccount(int r);
  // The update pattern of every posting: read, lock (which reads again),
  // change, write, unlock.  `change` gets the record as it is on disk.
  template <typename Change>
  void UpdateAccount(int r, Change change) {
    files_.ReadRecord(f_, r);
    files_.LockRecord(f_, r);
    AccountRecord account = AccountRecord::From(files_.Buffer(f_));
    change(account);
    account.To(files_.Buffer(f_));
    files_.WriteRecord(f_, r);
    files_.UnlockRecord(f_);
  }
  // Calls visit(record number, account) for records 2..L in record order.
  template <typename Visit>
  void ForEachAccount(Visit visit) {
    for (int r = 2;; ++r) {
      if (r > files_.RecordCount(f_)) return;
      files_.ReadRecord(f_, r);
      const AccountRecord account = AccountRecord::From(files_.Buffer(f_));
      if (!account.InUse()) return;
      visit(r, account);
    }
  }

 private:
  RecordFiles& files_;
  int f_;
};

}  // namespace qm
