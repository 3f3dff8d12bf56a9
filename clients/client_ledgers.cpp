/*
 * Composes ledger file names from the prefix, a designation and, for a period's ledger, the
 * current period, and counts a ledger's records by opening it briefly.
 */
#include "clients/client_ledgers.h"

#include "formats/ledger_file.h"

namespace qm {

std::string PeriodLedgerName(const Frame& f, std::string_view designation) {
  return f.FilePrefix + std::string(designation) + f.CurrentPeriod + ".GL1";
}

std::string MasterLedgerName(const Frame& f, std::string_view designation) {
  return f.FilePrefix + std::string(designation) + ".GL1";
}

int LedgerRecordCount(Frame& f, int fileNo, const std::string& name) {
  const std::string& path = f.DataPath[kLedgerPathSlot];
  if (!f.files.FileExists(path, name)) return 0;
  f.CurrentFile = name;
  f.files.OpenDataFile(fileNo, kLedgerRecordLength, path, name, LockMode::kShared, OpenMode::kReadOnly);
  // An open that leaves the file number closed counts as 0, the same answer as for a missing
  // ledger.
  const int n = f.files.IsOpen(fileNo) ? f.files.RecordCount(fileNo) : 0;
  f.files.CloseDataFile(fileNo);
  return n;
}

}  // namespace qm
