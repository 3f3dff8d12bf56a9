// The chart change log "GLC": one small file per client, beside its
// ledgers, in which the chart maintenance notes every account it adds,
// changes or deletes, for the account changes report.
//
// Name: "C" + designation + ".GLC" in the client data path (DataPath slot
// 1).  Like the batch file it carries no period: each record names the
// period of the ledger it changed, so the report of a month picks that
// month's changes.  Records of 128 bytes, numbered from 1, appended in the
// order of the changes; no header record and no end marker (the count is the
// file length / 128, a partial record at the end is not counted).
//
//   bytes   field                width  encoding
//   0       Action               1      text: "A" added, "C" changed, "D" deleted
//   1-4     Period               4      text MMYY of the ledger changed
//   5-12    ChangeDate           8      text MM/DD/YY: the system date of the change
//   13-14   Workstation          2      16-bit integer: the network user number
//                                       (the session item items::kNetworkUser), 0 single-user
//   15-24   AccountNumber        10     the account after the change (for a
//                                       deletion: as it was deleted)
//   25-54   AccountName          30
//   55-56   FsLine               2
//   57      SdCode               1
//   58-67   OldAccountNumber     10     a change: the account before it;
//   68-97   OldAccountName       30     blanks for an addition or a deletion
//   98-99   OldFsLine            2
//   100     OldSdCode            1
//   101-127 -                    27     zero bytes
//
// Appending takes the file lock of mode 5 (one appender at a time) in shared
// operation, as the posting journal does.  An entry is appended only
// together with the chart change it records, in one record transaction
// (chartmaint/chart_store.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kChangeRecordLength = 128;

namespace change_fields {
inline constexpr Field kAction{"Action", 0, 1, FieldKind::kText};
inline constexpr Field kPeriod{"Period", 1, 4, FieldKind::kText};
inline constexpr Field kChangeDate{"ChangeDate", 5, 8, FieldKind::kText};
inline constexpr Field kWorkstation{"Workstation", 13, 2, FieldKind::kInt16};
inline constexpr Field kAccountNumber{"AccountNumber", 15, 10, FieldKind::kText};
inline constexpr Field kAccountName{"AccountName", 25, 30, FieldKind::kText};
inline constexpr Field kFsLine{"FsLine", 55, 2, FieldKind::kText};
inline constexpr Field kSdCode{"SdCode", 57, 1, FieldKind::kText};
inline constexpr Field kOldAccountNumber{"OldAccountNumber", 58, 10, FieldKind::kText};
inline constexpr Field kOldAccountName{"OldAccountName", 68, 30, FieldKind::kText};
inline constexpr Field kOldFsLine{"OldFsLine", 98, 2, FieldKind::kText};
inline constexpr Field kOldSdCode{"OldSdCode", 100, 1, FieldKind::kText};
inline constexpr Field kUnused{"Unused101", 101, 27, FieldKind::kRaw};
inline constexpr Field kChangeFields[] = {kAction,      kPeriod,    kChangeDate, kWorkstation,      kAccountNumber,
                                          kAccountName, kFsLine,    kSdCode,     kOldAccountNumber, kOldAccountName,
                                          kOldFsLine,   kOldSdCode, kUnused};
}  // namespace change_fields

inline constexpr RecordFormat kChangeRecordFormat{"ChartChange", kChangeRecordLength, change_fields::kChangeFields};

enum class ChangeAction : char { kAdded = 'A', kChanged = 'C', kDeleted = 'D' };

struct ChangeRecord {
  std::array<uint8_t, kChangeRecordLength> bytes{};

  // A record of `action` on the account `now` (after the change, or as
  // deleted) and, for a change, `before` (nullptr otherwise).
  static ChangeRecord Make(ChangeAction action, std::string_view period, std::string_view date, int workstation,
                           const AccountRecord& now, const AccountRecord* before);
  static ChangeRecord From(const uint8_t* record);

  char Action() const { return static_cast<char>(bytes[0]); }
  std::string Get(const Field& field) const { return GetField(bytes.data(), field); }
  int Workstation() const { return GetInt16(bytes.data() + change_fields::kWorkstation.offset); }
};

// The change log's name for a client: "C" + designation + ".GLC".
std::string ChangeLogName(std::string_view prefix, std::string_view designation);

// Every record of the log open as file f that names `period`, in order.
std::vector<ChangeRecord> ChangesOfPeriod(RecordFiles& files, int f, std::string_view period);

}  // namespace qm
