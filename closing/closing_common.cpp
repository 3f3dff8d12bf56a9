#include "closing/closing_common.h"

#include <cctype>

#include "formats/ledger_file.h"

namespace qm::closing {

ClosingLocation LocateClosingFile(const Frame& f) {
  const DataFileLocation where = DataFileName(f, DataFile::kClosingEntries);
  return {where.name, f.DataPath[static_cast<size_t>(where.slot)]};
}

bool OpenClosingFile(Frame& f, LockMode lock, bool create) {
  const ClosingLocation where = LocateClosingFile(f);
  f.CurrentFile = where.name;
  if (!create && !f.files.FileExists(where.path, where.name)) return false;
  // Opening the file completes an interrupted posting first (the frame's
  // recovery before every open of a client's files).
  f.files.OpenDataFile(kClosingFile, kClosingRecordLength, where.path, where.name, lock);
  ClosingEntryFile(f.files, kClosingFile).CheckSound();
  return true;
}

void OpenLedger(Frame& f, LockMode lock) {
  OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, lock);
}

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
