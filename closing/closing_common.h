// What the options of the closing-entries program share: opening the
// closing-entry file (completing an interrupted posting first and refusing
// a damaged file), the screen header and the fiscal year-end.
#pragma once

#include <string_view>

#include "closing/file_slots.h"
#include "formats/closing_file.h"
#include "frame/client_selection.h"
#include "frame/frame.h"

namespace qm::closing {

// Where the client's closing-entry file lies: its name and DOS directory.
struct ClosingLocation {
  std::string name;
  std::string path;
};
ClosingLocation LocateClosingFile(const Frame& f);

// The slot the entry-number question chose: entry n, its record, the record
// as read, and whether it is held under a record lock.
struct ChosenSlot {
  int n = 0;
  int record = 0;
  ClosingEntry entry;
  bool locked = false;
  bool reversing() const { return record % 2 == 0; }
};

// The window that refuses to add to a slot in use, naming its entry.
void ShowSlotInUse(Frame& f, const ClosingEntry& entry);

// The slot's record lock released, when it holds one.
void ReleaseSlot(Frame& f, ChosenSlot& slot);

// Opens the closing-entry file as kClosingFile in lock mode `lock` (the
// frame completes an interrupted posting of the client first).  A missing
// file is created when `create` (only to save an entry: no question makes
// an empty file), else nothing is opened and the answer is false.  A
// damaged file is a run-time error for the error dialog: nothing is read
// from it or written to it.
bool OpenClosingFile(Frame& f, LockMode lock, bool create);

// The client's ledger for the current period as kLedgerFile, lock `lock`.
void OpenLedger(Frame& f, LockMode lock);

// The first two rows of every screen: "Company : " with the designation,
// `gap` blanks and the company name, centred; then `title`, centred.
void ShowHeader(Frame& f, std::string_view title, int gap = 3);

// Text at a screen position (0-based).
void At(Frame& f, int row, int column, std::string_view text);

// Clears screen row `row` (0-based), the cursor left at its start.
void ClearRow(Frame& f, int row);

// FiscalYearEndMonth of the open ledger's header as stored (0 or above 12
// mean none).
int FiscalYearEndMonth(Frame& f);

}  // namespace qm::closing
