// The work of one client's month start (month_start.h's CreateClientMonth):
// the new ledger written into place, then the closing entries re-armed and
// a fully posted batch deleted, in that order, so a crash leaves either the
// old month as it was or the mark that has the next start finish the rest.
#include "monthend/month_start.h"

#include <vector>

#include "formats/batch_file.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/posting_recovery.h"
#include "monthend/file_slots.h"
#include "monthend/month_start_files.h"
#include "monthend/month_start_mark.h"
#include "monthend/new_ledger.h"
#include "qmlib/os/file_util.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

using namespace monthend;

// Reads the old ledger (held alone meanwhile) and writes the new one into
// place; false when it was not written (missing, damaged, or the user
// skipped a failing write).
bool WriteNewLedger(Frame& f, MonthStartClient& client, const ClientFiles& c, bool workAfter) {
  f.CurrentFile = c.oldName;
  f.files.OpenDataFile(kOldLedgerFile, kLedgerRecordLength, c.oldPath, c.oldName, LockMode::kAlone, LookMode(f));
  std::vector<uint8_t> old;
  const bool read = RunTrapped(
      f.files.errorTrap(), [&] { return "reading the old month's ledger " + c.oldName; },
      [&] { old = ReadWholeFile(f.files.env(), f.files.ResolvePath(c.oldPath, c.oldName)); });
  if (!read) {
    f.files.CloseDataFile(kOldLedgerFile);
    return false;
  }
  if (old.size() < kLedgerRecordLength) {
    f.files.CloseDataFile(kOldLedgerFile);
    client.OldFileMissing = true;
    return false;
  }
  const NewMonthLedger built = BuildNewMonthLedger(old);
  if (!built.damage.empty()) {
    f.files.CloseDataFile(kOldLedgerFile);
    client.OldFileDamaged = true;
    client.damage = "The ledger " + c.oldName + " is damaged: " + built.damage + ".";
    return false;
  }
  if (workAfter && !MarkPending(f, c)) {
    f.files.CloseDataFile(kOldLedgerFile);
    return false;
  }
  f.CurrentFile = c.newName;
  const bool written = RunTrapped(
      f.files.errorTrap(), [&] { return "writing the new month's ledger " + c.newName; },
      [&] { WriteFileAtomically(f.files.env(), f.files.ResolvePath(c.newPath, c.newName), built.bytes); });
  f.files.CloseDataFile(kOldLedgerFile);
  // (A write that failed after its rename leaves the ledger in place: the
  // mark stays, and the next start finishes the work.)
  if (!written && workAfter && !NewLedgerExists(f, c)) ClearPending(f, c);
  return written;
}

// Every closing entry armed to post again, with its reversing entry in the
// record before it, as one group of the closing entries' log.  A file
// without records is deleted.
void RearmClosingEntries(Frame& f, const ClientFiles& c) {
  f.CurrentFile = c.closingName;
  f.files.OpenDataFile(kClientFile, kClosingRecordLength, c.closingPath, c.closingName, LockMode::kAlone);
  if (f.files.RecordCount(kClientFile) == 0) {
    f.files.DeleteDataFile(kClientFile, c.closingPath, c.closingName);
    return;
  }
  RecordTransaction tx(f.files, PostingLogPath(f), ClosingPostingLogName(f, c.designation));
  ClosingEntryFile(f.files, kClientFile).Rearm(tx);
  if (!tx.Empty()) tx.Commit();
  tx.Finish();
  f.files.CloseDataFile(kClientFile);
}

// Deletes the batch when every line is still posted (looked at again under
// the lock that deleting takes, so no line entered since is lost).
bool DeletePostedBatch(Frame& f, const ClientFiles& c) {
  f.CurrentFile = c.batchName;
  if (!f.files.FileExists(c.batchPath, c.batchName)) return false;
  f.files.OpenDataFile(kClientFile, kBatchRecordLength, c.batchPath, c.batchName, LockMode::kAlone);
  const int records = f.files.RecordCount(kClientFile);
  for (int r = 1; r <= records; ++r) {
    f.files.ReadRecord(kClientFile, r);
    if (BatchLine::From(f.files.Buffer(kClientFile)).Posted() != 'Y') {
      f.files.CloseDataFile(kClientFile);
      return false;
    }
  }
  f.files.DeleteDataFile(kClientFile, c.batchPath, c.batchName);
  return records > 0;
}

// The new month is in place: only now is the old month's work changed.
// (The batch is deleted only when every line is posted, looked at again.)
void FinishMonthStart(Frame& f, MonthStartClient& client, const ClientFiles& c) {
  client.created = true;
  if (f.files.FileExists(c.closingPath, c.closingName)) RearmClosingEntries(f, c);
  client.batchDeleted = DeletePostedBatch(f, c);
  ClearPending(f, c);
}

}  // namespace

void CreateClientMonth(Frame& f, MonthStartClient& client) {
  const ClientFiles c = FilesOf(f, client.designation);
  if (SizeOf(f, c.oldPath, c.oldName) < kLedgerRecordLength) {
    client.OldFileMissing = true;
    return;
  }
  if (StartWasInterrupted(f, c)) {
    client.completed = true;
    FinishMonthStart(f, client, c);
    return;
  }
  if (NewLedgerExists(f, c)) {
    client.NewFileExists = true;
    return;
  }
  const BatchLook batch = LookAtBatch(f, c);
  client.BatchNotPosted = batch.firstUnposted > 0;
  const ClosingLook closing = LookAtClosing(f, c);
  if (!closing.damage.empty()) {
    client.ClosingDamaged = true;
    client.damage = closing.damage;
    return;
  }
  client.ClosingNotPosted = closing.firstUnposted > 0;
  if (!WriteNewLedger(f, client, c, closing.exists || batch.exists)) return;
  FinishMonthStart(f, client, c);
}

}  // namespace qm
