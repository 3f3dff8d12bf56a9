/*
 * Enters the closing date stamps in the run's transaction: a record is fetched with tx.Record,
 * edited in place and reported with tx.Changed, the ledger header before the client register.
 */
#include "frame/posting_stamps.h"

#include "formats/client_control.h"
#include "formats/ledger_file.h"

namespace qm {

void StampPostingRun(Frame& f, RecordTransaction& tx, int ledgerFile, int controlFile, bool payrollPosted) {
  uint8_t* header = tx.Record(ledgerFile, 1);
  PutField(header, ledger_fields::kLastPostingDate, f.SystemDate);
  tx.Changed(ledgerFile, 1);

  if (!f.files.FileExists(f.DataPath[0], kClientControlName)) return;
  f.files.OpenDataFile(controlFile, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kAlone);
  const std::string key = Capitals(f.Designation);
  const SearchResult found = ClientControlFile(f.files, controlFile).FindClient(key);
  // The register stays open on this return too, and the ledger stamp already entered remains in
  // the transaction.
  if (!found.found || found.record < 1) return;
  uint8_t* record = tx.Record(controlFile, found.record);
  PutField(record, client_fields::kLastGlEntry, f.SystemDate);
  if (payrollPosted) PutField(record, client_fields::kLastPrEntry, f.SystemDate);
  tx.Changed(controlFile, found.record);
}

}  // namespace qm
