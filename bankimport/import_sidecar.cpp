/*
 * Counts the sidecar's imported rows by fingerprint in one pass from record 1, so two equal bank
 * rows give 2 and an empty sidecar an empty map.
 */
#include "bankimport/import_sidecar.h"

namespace qm {

std::map<std::string, int> ImportedFingerprints(RecordFiles& files, int f) {
  std::map<std::string, int> counts;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    const uint8_t* record = files.RecordBytes(f, r);
    if (FieldText(record, sidecar_fields::kStatus) != "I") continue;
    ++counts[std::string(FieldText(record, sidecar_fields::kFingerprint))];
  }
  return counts;
}

}  // namespace qm
