/*
 * Gathers the steps the closing-entry options have in common: finding, opening and checking the
 * client's closing-entry file, opening its ledger, letting go of a held slot, and placing text on
 * the screen. Files are opened into the frame's numbered slots, so a later call such as
 * FiscalYearEndMonth reaches its file by slot constant and needs the matching open done first.
 */
#include "closing/closing_common.h"

#include "formats/ledger_file.h"

namespace qm::closing {

ClosingLocation LocateClosingFile(const Frame& f) {
  const DataFileLocation where = DataFileName(f, DataFile::kClosingEntries);
  return {where.name, f.DataPath[static_cast<size_t>(where.slot)]};
}

bool OpenClosingFile(Frame& f, LockMode lock, bool create) {
  const ClosingLocation where = LocateClosingFile(f);
  // Set before the existence test, so the frame names this file even when the answer is false.
  f.CurrentFile = where.name;
  if (!create && !f.files.FileExists(where.path, where.name)) return false;
  // Opening the file completes an interrupted posting first (the frame's
  // recovery before every open of a client's files).
  f.files.OpenDataFile(kClosingFile, kClosingRecordLength, where.path, where.name, lock);
  ClosingEntryFile(f.files, kClosingFile).CheckSound();
  return true;
}

void ShowSlotInUse(Frame& f, const ClosingEntry& entry) {
  f.AskInWindow("{14}>> This Closing Entry already used for " + entry.Description() + " <<");
}

void ReleaseSlot(Frame& f, ChosenSlot& slot) {
  if (slot.locked) f.files.UnlockRecord(kClosingFile);
  // With the flag cleared, a second call does nothing.
  slot.locked = false;
}

void OpenLedger(Frame& f, LockMode lock) {
  OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, lock);
}

void ShowHeader(Frame& f, std::string_view title, int gap) {
  f.ClearScreen();
  f.PrintCentredOnClearLineAt(
      0, "Company : " + f.Designation + std::string(static_cast<size_t>(gap), ' ') + f.CompanyName);
  f.PrintCentredAt(1, title);
}

void At(Frame& f, int row, int column, std::string_view text) {
  f.LocateAt(row, column);
  f.Print(text);
}

void ClearRow(Frame& f, int row) {
  f.LocateAt(row, 0);
  f.ClearToEndOfLine();
}

int FiscalYearEndMonth(Frame& f) { return LedgerFile(f.files, kLedgerFile).ReadHeader().RawFiscalYearEndMonth(); }

}  // namespace qm::closing
