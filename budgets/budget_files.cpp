/*
 * Opens the two files budget work needs and turns the fiscal year-end month into month names. The
 * ledger comes first, because that step ensures a client is chosen before the budget file's name
 * is looked up. Both openers record the file name in the frame before opening it.
 */
#include "budgets/budget_files.h"

#include "budgets/file_slots.h"
#include "formats/budget_file.h"
#include "formats/ledger_file.h"
#include "frame/client_selection.h"

namespace qm {

int OpenLedgerForBudgets(Frame& f) {
  EnsureClient(f);
  // Only read: a ledger that vanished since the client was chosen is a
  // "file not found" for the error dialog, never an empty file left behind.
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
  return LedgerFile(f.files, kLedgerFile).ReadHeader().FiscalYearEndMonth();
}

BudgetFileState OpenBudgetFile(Frame& f, bool create, LockMode lockRequest) {
  const DataFileLocation where = DataFileName(f, DataFile::kBudgets);
  const std::string& path = f.DataPath[static_cast<size_t>(where.slot)];
  f.CurrentFile = where.name;
  const bool exists = f.files.FileExists(path, where.name);
  // Tested before opening, so a caller that only reads gets kMissing back instead of an open
  // error.
  if (!exists && !create) return BudgetFileState::kMissing;
  f.files.OpenDataFile(kBudgetFile, kBudgetRecordLength, path, where.name, lockRequest,
                       create ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly);
  // Opening can return with the file still closed, and the checks below need it open.
  if (!f.files.IsOpen(kBudgetFile)) throw AbandonWork{};  // "skip" in the error dialog
  // Takes the length in bytes, since a record count alone could hide a partial record at the end.
  const uint64_t size = f.files.env().Open(f.files.ResolvePath(path, where.name), OpenMode::kReadOnly)->Size();
  const std::string damage = BudgetFileDamage(f.files, kBudgetFile, size);
  if (damage.empty()) return BudgetFileState::kOpen;
  // Closed before the message waits for ENTER, so the damaged file is not held open meanwhile.
  f.files.CloseDataFile(kBudgetFile);
  f.Bell();
  f.AskInWindow("{16}The budget file " + where.name + " is damaged:|" + damage + ".|" +
                "It has not been changed; please restore it from a backup.|Press ENTER to continue :");
  return BudgetFileState::kDamaged;
}

std::array<std::string, 13> FiscalMonthNames(int fiscalYearEndMonth) {
  std::array<std::string, 13> names{};
  for (int m = 1; m <= kBudgetMonths; ++m) names[static_cast<size_t>(m)] = FiscalMonthName(fiscalYearEndMonth, m);
  return names;
}

}  // namespace qm
