#include "closing/closing_common.h"

#include <cctype>

#include "formats/ledger_file.h"

namespace qm::closing {

ClosingLocation LocateClosingFile(const Frame& f) {
  const DataFileLocation where = DataFileName(f, DataFile::kClosingEntries);
  return {where.name, f.DataPath[static_cast<size_t>(where.slot)]};
}

bool OpenClosingFile(Frame& f, int lock, bool create) {
  const ClosingLocation where = LocateClosingFile(f);
  f.CurrentFile = where.name;
  if (!create && !f.files.FileExists(where.path, where.name)) return false;
  if (f.files.FileExists(where.path, ClosingPostingLogName(where.name))) {
    f.files.OpenDataFile(kClosingFile, kClosingRecordLength, where.path, where.name, 7);
    RecordTransaction log(f.files, where.path, ClosingPostingLogName(where.name));
    const RecordTransaction::Recovery r = log.Recover(kSpareFile);
    log.Finish();
    if (r.groupsApplied > 0) {
      f.ClearScreen();
      f.Print("An interrupted posting of closing entries was completed from its log (" +
              std::to_string(r.groupsApplied) + (r.groupsApplied == 1 ? " entry" : " entries") + " written again).");
      f.NextLine();
      if (r.recordsLeft > 0) {
        f.Print("  " + std::to_string(r.recordsLeft) +
                " records changed by another workstation since were left as they are.");
        f.NextLine();
      }
      f.Print("Press ENTER to continue :");
      f.InputLine();
    }
    if (lock != 7) f.files.LockDataFile(kClosingFile, lock);
  } else {
    f.files.OpenDataFile(kClosingFile, kClosingRecordLength, where.path, where.name, lock);
  }
  ClosingEntryFile(f.files, kClosingFile).CheckSound();
  return true;
}

void OpenLedger(Frame& f, int lock) { OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, lock); }

void ShowHeader(Frame& f, std::string_view title, int gap) {
  f.ClearScreen();
  f.LibRow = 0;
  f.LibText = "Company : " + f.Designation + std::string(static_cast<size_t>(gap), ' ') + f.CompanyName;
  f.PrintCentredOnClearLine();
  f.LibRow = 1;
  f.LibText = std::string(title);
  f.PrintCentred();
  f.LibRow = 0;
}

void At(Frame& f, int row, int column, std::string_view text) {
  f.LibRow = row;
  f.LibColumn = column;
  f.Locate();
  f.Print(text);
  f.LibRow = 0;
  f.LibColumn = 0;
}

int FiscalYearEndMonth(Frame& f) { return LedgerFile(f.files, kLedgerFile).ReadHeader().RawFiscalYearEndMonth(); }

bool IsAmountText(std::string_view reply) {
  bool digit = false;
  int points = 0;
  for (const char c : reply) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.') {
      ++points;
    } else if (c != ' ' && c != '-' && c != '+' && c != '$' && c != ',') {
      return false;
    }
  }
  return digit && points <= 1;
}

}  // namespace qm::closing
