/*
 * Looks the client's batch file up by path and name, and opens it for totalling only once that
 * lookup succeeds.
 */
#include "batch/batch_total.h"

#include "batch/file_slots.h"
#include "formats/batch_file.h"
#include "frame/client_selection.h"

namespace qm {

bool BatchFileExists(Frame& f) {
  const DataFileLocation where = DataFileName(f, DataFile::kBatch);
  return f.files.FileExists(f.DataPath[static_cast<size_t>(where.slot)], where.name);
}

// BatchTotal gets only the file set, so the batch must be open in slot kBatchFile until it
// returns.
double ClientBatchTotal(Frame& f) {
  if (!BatchFileExists(f)) return 0;
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kShared);
  const double total = BatchTotal(f.files);
  f.files.CloseDataFile(kBatchFile);
  return total;
}

}  // namespace qm
