// The budget file "GL9": one file per client (no month in its name), one
// record per budgeted account with twelve monthly budget amounts.  The
// budget program keeps it; the financial statements and the chart
// maintenance read it.
//
// Records of 156 bytes, numbered from 1, no header record and no end
// marker: the number of records is the file length / 156.
//
//   bytes 0-1     Reserved      zero bytes, written when the record is made
//   bytes 2-11    BudgetAccount the ledger's AccountNumber, blank-padded; the
//                               sort key
//   bytes 12-41   BudgetName    the account's name, copied from the ledger
//   bytes 42-137  MonthBudget1..12  MBF doubles, fiscal month m at
//                               42 + 8 * (m - 1); signed, as entered
//   bytes 138-139 BudgetFsLine  the account's F/S line, copied from the ledger
//   bytes 140-155 Unused140     never written by the programs; zero in new
//                               records
//
// Fiscal month 1 is the month after the ledger's FiscalYearEndMonth, month 12
// the year-end month itself.
//
// Invariants every writer keeps:
//   1. Records stand in ascending order of BudgetAccount (byte order of the
//      10 bytes), so the file is searched by binary search over records 1
//      to the last.
//   2. Deleting moves the later records one place towards the start and
//      turns the last record into a deletion marker: BudgetAccount five
//      bytes 255 and five blanks, the other bytes those of the record that
//      was last.  Markers collect at the end (they sort after every account
//      number) and the file never shrinks.
// Inserts and deletes rewrite the moved records and the new one (or the
// marker) in one write, so a program killed halfway leaves the file as it
// was before or after, never with a record twice or lost.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kBudgetRecordLength = 156;
constexpr int kBudgetMonths = 12;
constexpr int kBudgetAccountLength = 10;
constexpr int kBudgetNameLength = 30;

namespace budget_fields {
inline constexpr Field kReserved{"Reserved", 0, 2, FieldKind::kRaw};
inline constexpr Field kBudgetAccount{"BudgetAccount", 2, 10, FieldKind::kText};
inline constexpr Field kBudgetName{"BudgetName", 12, 30, FieldKind::kText};
inline constexpr Field kMonthBudget[kBudgetMonths] = {
    {"MonthBudget1", 42, 8, FieldKind::kMbfDouble},   {"MonthBudget2", 50, 8, FieldKind::kMbfDouble},
    {"MonthBudget3", 58, 8, FieldKind::kMbfDouble},   {"MonthBudget4", 66, 8, FieldKind::kMbfDouble},
    {"MonthBudget5", 74, 8, FieldKind::kMbfDouble},   {"MonthBudget6", 82, 8, FieldKind::kMbfDouble},
    {"MonthBudget7", 90, 8, FieldKind::kMbfDouble},   {"MonthBudget8", 98, 8, FieldKind::kMbfDouble},
    {"MonthBudget9", 106, 8, FieldKind::kMbfDouble},  {"MonthBudget10", 114, 8, FieldKind::kMbfDouble},
    {"MonthBudget11", 122, 8, FieldKind::kMbfDouble}, {"MonthBudget12", 130, 8, FieldKind::kMbfDouble},
};
inline constexpr Field kBudgetFsLine{"BudgetFsLine", 138, 2, FieldKind::kText};
inline constexpr Field kUnused{"Unused140", 140, 16, FieldKind::kRaw};

// In record order.  The budget screen's form addresses its fields by their
// index here: 2 the name, 3 to 14 the months.
inline constexpr Field kBudgetFields[] = {
    kReserved,       kBudgetAccount,   kBudgetName,      kMonthBudget[0], kMonthBudget[1], kMonthBudget[2],
    kMonthBudget[3], kMonthBudget[4],  kMonthBudget[5],  kMonthBudget[6], kMonthBudget[7], kMonthBudget[8],
    kMonthBudget[9], kMonthBudget[10], kMonthBudget[11], kBudgetFsLine,   kUnused,
};
inline constexpr int kNameSlot = 2;
inline constexpr int kFirstMonthSlot = 3;
}  // namespace budget_fields

inline constexpr RecordFormat kBudgetRecordFormat{"BudgetRecord", kBudgetRecordLength, budget_fields::kBudgetFields};

// The BudgetAccount of a deletion marker.
inline constexpr std::string_view kDeletedBudgetAccount{"\xff\xff\xff\xff\xff     ", 10};

struct BudgetRecord {
  std::array<uint8_t, kBudgetRecordLength> bytes{};

  // A new budget: zero bytes with the account, name and F/S line filled in
  // (every month 0).
  static BudgetRecord New(std::string_view account, std::string_view name, std::string_view fsLine);
  // A new budget for a ledger account: its number, name and F/S line.
  static BudgetRecord ForAccount(const AccountRecord& account);
  static BudgetRecord From(const uint8_t* record);
  void To(uint8_t* record) const;

  std::string BudgetAccount() const { return GetField(bytes.data(), budget_fields::kBudgetAccount); }
  std::string BudgetName() const { return GetField(bytes.data(), budget_fields::kBudgetName); }
  std::string BudgetFsLine() const { return GetField(bytes.data(), budget_fields::kBudgetFsLine); }
  // Fiscal month m, 1 to 12.
  double MonthBudget(int m) const;
  bool IsDeletionMarker() const;

  void SetBudgetAccount(std::string_view v) { PutField(bytes.data(), budget_fields::kBudgetAccount, v); }
  void SetBudgetName(std::string_view v) { PutField(bytes.data(), budget_fields::kBudgetName, v); }
  void SetBudgetFsLine(std::string_view v) { PutField(bytes.data(), budget_fields::kBudgetFsLine, v); }
  // Run-time error 6 (overflow) for a value beyond the MBF range; the
  // record is then unchanged.
  void SetMonthBudget(int m, double v);
  // The account, name and F/S line of a ledger account.
  void CopyFromLedger(const AccountRecord& account);
};

// The name of a client's budget file: prefix + designation + ".GL9".
std::string BudgetFileName(std::string_view prefix, std::string_view designation);

// The 9-character name of fiscal month m (1-12) for a fiscal year ending in
// `fiscalYearEndMonth` (outside 1-12 counts as 12): with a year-end in June
// month 1 is "July     ".
std::string FiscalMonthName(int fiscalYearEndMonth, int m);

// What is wrong with the bytes of a budget file: a length that is not
// whole records, records out of order (an account not above the one before
// it, an account after a marker), or an account's month holding no amount
// (formats/file_check.h); `what` is "" when it is sound, `record` the
// record found wrong (0 for the length).  The one check of a budget file,
// made by every program that reads one and by gltool check.
struct BudgetDamage {
  long record = 0;
  std::string what;
};
BudgetDamage FindBudgetDamage(std::span<const uint8_t> bytes);

// FindBudgetDamage of a budget file of `byteSize` bytes whose records are
// in file f (already open with the budget record length), or "" when it is
// sound.  Every record is read; nothing is written.
std::string BudgetFileDamage(RecordFiles& files, int f, uint64_t byteSize);

// The budget file open as file number f of `files`.
class BudgetFile {
 public:
  BudgetFile(RecordFiles& files, int f) : files_(files), f_(f) {}

  int Count() { return files_.RecordCount(f_); }
  BudgetRecord Read(int r);
  // Binary search over records 1 to the last for an exact BudgetAccount
  // (shorter keys padded with blanks, longer ones cut).  Not found: `record`
  // is where the key would be inserted (1 to Count() + 1) and `last` the
  // last record probed (0 when the file holds none).  A deletion marker is
  // never found.
  SearchResult Find(std::string_view account);
  // Writes record r.  Each change below is made durable before it returns
  // (the file replaced at once, or on a network the records written in
  // place and synced), and the file is open as file f again as it stands.
  void Write(int r, const BudgetRecord& budget);
  // Inserts at position p (1 to Count() + 1): records p to the last move one
  // place towards the end and the budget becomes record p.
  void Insert(int p, const BudgetRecord& budget);
  // Inserts at the budget's sorted place; returns its record number.
  int InsertSorted(const BudgetRecord& budget);
  // Deletes record p: the later records move one place towards the start
  // and the last record becomes a deletion marker.
  void Delete(int p);

 private:
  // Shared and not held alone: others may change records beside ours.
  bool Shared() const;
  std::vector<uint8_t> Image();
  void Replace(const std::vector<uint8_t>& image);

  RecordFiles& files_;
  int f_;
};

}  // namespace qm
