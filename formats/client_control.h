// The client control file "CONTROL.GL0": the register of every client of the
// installation, in the system path.  Records of 765 bytes (three blocks of
// 255), sorted by Designation in byte order.
//
// Record 1 is a placeholder with a blank designation, written together with
// the first client as a copy of it; two blanks sort before every valid
// designation.  Deleted slots collect at the end with the designation two
// bytes 255, which sorts after every valid one; readers skip any record whose
// designation is above "ZZ".  The file never shrinks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ledger_file.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kClientRecordLength = 765;
inline constexpr const char* kClientControlName = "CONTROL.GL0";

namespace client_fields {
inline constexpr Field kDesignation{"Designation", 0, 2, FieldKind::kText};
inline constexpr Field kClientName{"ClientName", 2, 40, FieldKind::kText};
inline constexpr Field kContact{"Contact", 42, 40, FieldKind::kText};
inline constexpr Field kPhone{"Phone", 82, 13, FieldKind::kText};
inline constexpr Field kAddress{"Address", 95, 50, FieldKind::kText};
inline constexpr Field kCityStateZip{"CityStateZip", 145, 50, FieldKind::kText};
inline constexpr Field kFiscalYearEnd{"FiscalYearEnd", 195, 5, FieldKind::kText};
inline constexpr Field kLastGlEntry{"LastGlEntry", 200, 8, FieldKind::kText};
inline constexpr Field kLastPrEntry{"LastPrEntry", 208, 8, FieldKind::kText};
inline constexpr Field kLinkedFile1{"LinkedFile1", 216, 20, FieldKind::kText};
inline constexpr Field kLinkedFile2{"LinkedFile2", 236, 20, FieldKind::kText};
inline constexpr Field kLinkedFile3{"LinkedFile3", 256, 20, FieldKind::kText};
inline constexpr Field kNotes1{"Notes1", 276, 55, FieldKind::kText};
inline constexpr Field kNotes2{"Notes2", 331, 55, FieldKind::kText};
inline constexpr Field kAffiliates{"Affiliates", 386, 55, FieldKind::kText};
inline constexpr Field kStatusField1{"StatusField1", 441, 10, FieldKind::kText};
inline constexpr Field kStatusField2{"StatusField2", 451, 10, FieldKind::kText};
inline constexpr Field kStatusField3{"StatusField3", 461, 10, FieldKind::kText};
inline constexpr Field kStatusField4{"StatusField4", 471, 10, FieldKind::kText};
inline constexpr Field kUnused{"Unused481", 481, 284, FieldKind::kRaw};

// In record order; the register's form shows them in this order too.
inline constexpr Field kClientFields[] = {
    kDesignation, kClientName,   kContact,      kPhone,        kAddress,      kCityStateZip, kFiscalYearEnd,
    kLastGlEntry, kLastPrEntry,  kLinkedFile1,  kLinkedFile2,  kLinkedFile3,  kNotes1,       kNotes2,
    kAffiliates,  kStatusField1, kStatusField2, kStatusField3, kStatusField4, kUnused,
};
}  // namespace client_fields

inline constexpr RecordFormat kClientRecordFormat{"ClientRecord", kClientRecordLength, client_fields::kClientFields};

struct ClientRecord {
  std::array<uint8_t, kClientRecordLength> bytes{};

  // A record of blanks (every field empty).
  static ClientRecord Blank();
  static ClientRecord From(const uint8_t* record);
  void To(uint8_t* record) const;

  std::string Get(const Field& field) const { return GetField(bytes.data(), field); }
  void Set(const Field& field, std::string_view value) { PutField(bytes.data(), field, value); }

  std::string Designation() const { return Get(client_fields::kDesignation); }
  void SetDesignation(std::string_view v) { Set(client_fields::kDesignation, v); }
  // A deleted slot: the designation is above "ZZ" (normally two bytes 255).
  bool IsDeleted() const;
};

// The client control file open as file number f of `files`.
class ClientControlFile {
 public:
  ClientControlFile(RecordFiles& files, int f) : files_(files), f_(f) {}

  // Binary search by designation (padded with blanks to 2 characters).
  SearchResult FindClient(std::string_view designation);
  ClientRecord ReadClient(int r);
  // Inserts at position p, moving records p..n one place up; into an empty
  // file, the client becomes record 2 and its copy with a blank designation
  // record 1.
  void InsertClient(const ClientRecord& client, int p);
  // Deletes the client at record p: later records move one place down and
  // the last record becomes a deleted slot.  The file keeps its length.
  void DeleteClient(int p);
  // Writes a posting run's date into the client's LastGlEntry, and into
  // LastPrEntry when the run also posted to payroll, under a record lock.
  // Returns false when the client is not in the register.
  bool RecordPostingDates(std::string_view designation, std::string_view date, bool payroll);

 private:
  RecordFiles& files_;
  int f_;
};

}  // namespace qm
