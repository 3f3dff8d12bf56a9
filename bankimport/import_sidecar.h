// The sidecar of a client's imports (C<designation>.GLI, beside the batch):
// one 256-byte record for every bank row written to the batch, kept when the
// batch is deleted after posting, so a later import of an overlapping
// statement knows what came in before.  Records from 1, no end marker (the
// record length is not below 128); written in the same record transaction
// as the batch lines, so the two never disagree.
//
//   0        Status       "I": imported
//   1-16     Fingerprint  16 hex digits (row_fingerprint.h)
//   17-26    RowDate      YYYY-MM-DD
//   27-41    Cents        the bank's signed amount in cents, right-aligned
//   42-61    Reference    the bank's reference
//   62-91    Profile      the bank profile read with
//   92-99    ImportedOn   MM/DD/YY, the system date of the import
//   100-105  BatchLine    the batch line of the row's cash line
//   106-255  BankText     the bank's whole description (150 characters)
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

inline constexpr int kSidecarRecordLength = 256;

namespace sidecar_fields {
inline constexpr Field kStatus{"Status", 0, 1, FieldKind::kText};
inline constexpr Field kFingerprint{"Fingerprint", 1, 16, FieldKind::kText};
inline constexpr Field kRowDate{"RowDate", 17, 10, FieldKind::kText};
inline constexpr Field kCents{"Cents", 27, 15, FieldKind::kText};
inline constexpr Field kReference{"Reference", 42, 20, FieldKind::kText};
inline constexpr Field kProfile{"Profile", 62, 30, FieldKind::kText};
inline constexpr Field kImportedOn{"ImportedOn", 92, 8, FieldKind::kText};
inline constexpr Field kBatchLine{"BatchLine", 100, 6, FieldKind::kText};
inline constexpr Field kBankText{"BankText", 106, 150, FieldKind::kText};
inline constexpr Field kSidecarFields[] = {kStatus,  kFingerprint, kRowDate,   kCents,   kReference,
                                           kProfile, kImportedOn,  kBatchLine, kBankText};
}  // namespace sidecar_fields

inline constexpr RecordFormat kSidecarFormat{"ImportedRow", kSidecarRecordLength, sidecar_fields::kSidecarFields};

// How often each fingerprint was imported, from the sidecar open as file f
// (records that are not "I" left out).
std::map<std::string, int> ImportedFingerprints(RecordFiles& files, int f);

}  // namespace qm
