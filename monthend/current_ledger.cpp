/*
 * Opens the current client's ledger in the ways the month-end options need: alone for a change,
 * shared for a look at its header, or under a caller's file number once it is known to hold an
 * account. f.CurrentFile is set before each open. HoldCurrentLedger leaves its file open for the
 * caller, while CurrentHeader closes its own.
 */
#include "monthend/current_ledger.h"

#include "frame/client_selection.h"
#include "frame/file_slots.h"
#include "monthend/file_slots.h"
#include "monthend/monthend_log.h"

namespace qm::monthend {

void HoldCurrentLedger(Frame& f) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kCurrentFile, kLedgerRecordLength, f.DataPath[1], ledger.name, LockMode::kAlone);
  // Recovery comes after the open, so the ledger is already held alone when an interrupted change
  // is completed.
  RecoverMonthEndChanges(f);
}

bool CommitChanges(RecordTransaction& tx) {
  if (tx.Changes() == 0) return false;
  tx.Commit();
  tx.Finish();
  return true;
}

LedgerHeader CurrentHeader(Frame& f) {
  for (;;) {
    while (f.ClientState < 1) SelectClient(f);
    const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
    f.CurrentFile = ledger.name;
    if (f.files.FileExists(f.DataPath[1], ledger.name)) {
      f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[1], ledger.name, LockMode::kShared,
                           f.ShareMode > 0 ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly);
      // The header alone is enough here; OpenLedgerWithAccounts asks for two records, the header
      // and one account.
      if (f.files.RecordCount(kLedgerFile) >= 1) {
        const LedgerHeader header = LedgerFile(f.files, kLedgerFile).ReadHeader();
        f.files.CloseDataFile(kLedgerFile);
        return header;
      }
      f.files.CloseDataFile(kLedgerFile);
    }
    // A missing or empty ledger ends here: ClientState 0 makes the inner loop ask for a client
    // again.
    f.ClientState = 0;
  }
}

bool OpenLedgerWithAccounts(Frame& f, int fileNo, const std::string& path, const std::string& name, LockMode mode) {
  f.CurrentFile = name;
  if (!f.files.FileExists(path, name)) return false;
  f.files.OpenDataFile(fileNo, kLedgerRecordLength, path, name, mode);
  if (f.files.RecordCount(fileNo) >= 2) return true;
  f.files.CloseDataFile(fileNo);
  return false;
}

}  // namespace qm::monthend
