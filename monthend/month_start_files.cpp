/*
 * Builds the names of one client's files and looks at those files before the month start writes
 * its own. FilesOf puts the names together once, and the checks on the new ledger, the batch and
 * the closing entries take them from ClientFiles. LookAtBatch and LookAtClosing share the slot
 * kClientFile, so each closes its file before returning and hands back plain counts. Sizes are
 * read through the file environment without using a slot.
 */
#include "monthend/month_start_files.h"

#include <optional>

#include "formats/batch_file.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/posting_recovery.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"

namespace qm::monthend {

// With prefix "C", designation "AB", CurrentPeriod "1287" and SystemDate "12/15/87", the old
// ledger is CAB1287.GL1 and the new one CAB0188.GL1. The batch, CAB.GL6, and the mark, CAB.GLN,
// carry no period, so the same names serve every month.
ClientFiles FilesOf(const Frame& f, const std::string& designation) {
  ClientFiles c;
  c.designation = designation;
  c.oldPath = f.DataPath[1];
  c.oldName = f.FilePrefix + designation + f.CurrentPeriod + ".GL1";
  c.newPath = f.DataPath[4];
  c.newName = f.FilePrefix + designation + NextPeriod(f.SystemDate) + ".GL1";
  c.batchPath = f.DataPath[2];
  c.batchName = f.FilePrefix + designation + ".GL6";
  c.closingPath = f.DataPath[2];
  c.closingName = ClosingFileName(f.FilePrefix, designation);
  c.pendingName = f.FilePrefix + designation + ".GLN";
  return c;
}

OpenMode LookMode(const Frame& f) { return f.ShareMode > 0 ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly; }

namespace {

int64_t SizeAt(Frame& f, const std::optional<std::string>& host, const std::string& name) {
  if (!host) return -1;
  // Stays -1 when the trapped read does not complete, which gives the same answer as a missing
  // file; an empty file gives 0.
  int64_t size = -1;
  RunTrapped(
      f.files.errorTrap(), [&] { return "looking at " + name; },
      [&] { size = static_cast<int64_t>(f.files.env().Open(*host, OpenMode::kReadOnly)->Size()); });
  return size;
}

// Opens one of the client's files as kClientFile to look at it; false, and
// nothing opened, when there is none.
bool OpenToLook(Frame& f, const std::string& path, const std::string& name, int recordLength, LockMode lock) {
  if (!f.files.FileExists(path, name)) return false;
  f.CurrentFile = name;
  f.files.OpenDataFile(kClientFile, recordLength, path, name, lock, LookMode(f));
  return true;
}

}  // namespace

int64_t SizeOf(Frame& f, const std::string& path, const std::string& name) {
  return SizeAt(f, f.files.ExistingFile(path, name, RecordFiles::Lookup::kNeeding), name);
}

// Usually not there yet: asked of the listing the run keeps.
bool NewLedgerExists(Frame& f, const ClientFiles& c) {
  // A missing file (-1) and one shorter than a header both fall below this length and count as no
  // ledger.
  return SizeAt(f, f.files.ExistingFile(c.newPath, c.newName), c.newName) >= kLedgerRecordLength;
}

BatchLook LookAtBatch(Frame& f, const ClientFiles& c) {
  BatchLook look;
  look.exists = OpenToLook(f, c.batchPath, c.batchName, kBatchRecordLength, LockMode::kShared);
  if (!look.exists) return look;
  look.records = f.files.RecordCount(kClientFile);
  // Stops at the first line not marked 'Y': for lines Y, N, Y the result is 2 and the third is not
  // read.
  for (int r = 1; r <= look.records && look.firstUnposted == 0; ++r) {
    f.files.ReadRecord(kClientFile, r);
    if (BatchLine::From(f.files.Buffer(kClientFile)).Posted() != 'Y') look.firstUnposted = r;
  }
  f.files.CloseDataFile(kClientFile);
  return look;
}

ClosingLook LookAtClosing(Frame& f, const ClientFiles& c) {
  ClosingLook look;
  // Held alone, unlike the batch, because the recovery that follows may write to it.
  look.exists = OpenToLook(f, c.closingPath, c.closingName, kClosingRecordLength, LockMode::kAlone);
  if (!look.exists) return look;
  // A re-arming or posting a crash interrupted is completed first.
  RecoverClosingEntriesPosting(f, c.designation);
  ClosingEntryFile closing(f.files, kClientFile);
  // A RunTimeError here is an answer about the file and not the end of the run: its text becomes
  // `damage`, and the file is still closed below. CheckSound goes first, so that the counts come
  // only from a file that passed it.
  try {
    closing.CheckSound();
    look.records = closing.RecordCount();
    look.firstUnposted = closing.FirstNotYetPosted();
  } catch (const RunTimeError& error) {
    look.damage = error.what();
  }
  f.files.CloseDataFile(kClientFile);
  return look;
}

}  // namespace qm::monthend
