// The batch file "GL6": journal lines collected for posting, one 60-byte
// record per line (records from 1, no header), ended by the end-marker
// record.  Lines stay after posting, marked "Y", until the user deletes the
// whole file; the name carries no period, so a batch survives a change of
// month.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kBatchRecordLength = 60;
constexpr int kBatchFile = 3;               // the file number the programs open it as
constexpr int kLineDataLength = 37;         // source, date, reference, description
constexpr int kPayrollLineDataLength = 34;  // the same less the "/NN" code

enum BatchSource : int {
  kSourceCheck = 1,
  kSourceReceivable = 2,
  kSourcePayroll = 3,
  kSourceCashReceipt = 4,
  kSourceJournal = 5,
  kSourceClosing = 6,
  kSourceUnnamed = 7,
};

// Why the last posting run rejected a line (negative LineStatus values).
enum RejectReason : int {
  kRejectedAccount = -1,
  kRejectedVendor = -2,
  kRejectedEmployee = -3,
};

namespace batch_fields {
inline constexpr Field kSource{"Source", 0, 1, FieldKind::kByte};
inline constexpr Field kEntryDate{"EntryDate", 1, 8, FieldKind::kText};
inline constexpr Field kReference{"Reference", 9, 4, FieldKind::kMbfSingle};
inline constexpr Field kDescription{"Description", 13, 24, FieldKind::kText};
inline constexpr Field kLineAccount{"LineAccount", 37, 10, FieldKind::kText};
inline constexpr Field kAmount{"Amount", 47, 8, FieldKind::kMbfDouble};
inline constexpr Field kPosted{"Posted", 55, 1, FieldKind::kText};
inline constexpr Field kAccountVerified{"AccountVerified", 56, 1, FieldKind::kText};
inline constexpr Field kLineStatus{"LineStatus", 57, 2, FieldKind::kInt16};
inline constexpr Field kUnused{"Unused59", 59, 1, FieldKind::kRaw};
inline constexpr Field kBatchFields[] = {kSource, kEntryDate, kReference,       kDescription, kLineAccount,
                                         kAmount, kPosted,    kAccountVerified, kLineStatus,  kUnused};
}  // namespace batch_fields

inline constexpr RecordFormat kBatchLineFormat{"BatchLine", kBatchRecordLength, batch_fields::kBatchFields};

struct BatchLine {
  std::array<uint8_t, kBatchRecordLength> bytes{};

  static BatchLine From(const uint8_t* record);
  void To(uint8_t* record) const;
  // A new line: source 5, blank texts, zero amounts, "N".
  static BatchLine Blank();

  int Source() const { return bytes[batch_fields::kSource.offset]; }
  std::string EntryDate() const { return GetField(bytes.data(), batch_fields::kEntryDate); }
  double Reference() const { return GetMbfField(bytes.data(), batch_fields::kReference); }
  std::string Description() const { return GetField(bytes.data(), batch_fields::kDescription); }
  std::string LineAccount() const { return GetField(bytes.data(), batch_fields::kLineAccount); }
  double Amount() const { return GetMbfField(bytes.data(), batch_fields::kAmount); }
  char Posted() const { return static_cast<char>(bytes[batch_fields::kPosted.offset]); }
  char AccountVerified() const { return static_cast<char>(bytes[batch_fields::kAccountVerified.offset]); }
  int LineStatus() const { return GetInt16(bytes.data() + batch_fields::kLineStatus.offset); }
  // Bytes 0-36: source, date, reference and description as one text.
  std::string_view LineData() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), kLineDataLength);
  }

  void SetSource(int source) { bytes[batch_fields::kSource.offset] = static_cast<uint8_t>(source); }
  void SetEntryDate(std::string_view v) { PutField(bytes.data(), batch_fields::kEntryDate, v); }
  void SetReference(double v) { PutMbfField(bytes.data(), batch_fields::kReference, v); }
  void SetDescription(std::string_view v) { PutField(bytes.data(), batch_fields::kDescription, v); }
  void SetLineAccount(std::string_view v) { PutField(bytes.data(), batch_fields::kLineAccount, v); }
  void SetAmount(double v) { PutMbfField(bytes.data(), batch_fields::kAmount, v); }
  void SetPosted(char c) { bytes[batch_fields::kPosted.offset] = static_cast<uint8_t>(c); }
  void SetAccountVerified(char c) { bytes[batch_fields::kAccountVerified.offset] = static_cast<uint8_t>(c); }
  void SetLineStatus(int v) { PutInt16(bytes.data() + batch_fields::kLineStatus.offset, v); }
  void SetLineData(std::string_view data) {
    std::memcpy(bytes.data(), data.data(), data.size() < kLineDataLength ? data.size() : kLineDataLength);
  }

  // A payroll line whose account is the letter T, U or V: it updates the
  // employee's history only and counts in no total.
  bool IsMemo() const;
  // The earning/deduction code of a payroll line: the number of the
  // description's last two characters (0 when they are no number).
  int PayrollCode() const;
  // True when two lines belong to one journal entry: equal LineData (for
  // payroll lines the first 34 bytes, so the code is ignored).
  bool SameEntryAs(const BatchLine& other) const;
};

// The batch total: the sum of the amounts of the lines not yet posted,
// memo lines left out.  The batch is open as file kBatchFile.
double BatchTotal(RecordFiles& files, int f = kBatchFile);

}  // namespace qm
