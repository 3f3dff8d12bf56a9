/*
 * Turns a client's budget file into CSV text. The ledger path leads to the rest: its name gives
 * the name of the budget file, and its header gives the year-end month that sets the order of the
 * month columns. The budget file is checked for damage before its records are turned into lines,
 * so a refusal yields no partial text.
 */
#include "tools/budget_csv.h"

#include "formats/budget_file.h"
#include "formats/ledger_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "records/binary_fields.h"
#include "records/csv_text.h"
#include "records/number_text.h"
#include "records/record_file.h"

namespace qm {
namespace {

// Only the ASCII letters change, whatever the locale; other bytes stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string TextField(const std::string& cp437) { return CsvField(Cp437ToUtf8(cp437)); }

}  // namespace

std::string BudgetFileForLedger(FileEnv& env, const std::string& ledgerPath) {
  const size_t slash = ledgerPath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : ledgerPath.substr(0, slash);
  const std::string name = Upper(slash == std::string::npos ? ledgerPath : ledgerPath.substr(slash + 1));
  // C + designation (1 or 2 characters) + MMYY + .GL1
  if (name.size() < 10 || name.size() > 11 || name[0] != 'C' || name.substr(name.size() - 4) != ".GL1")
    throw BudgetExportError("'" + ledgerPath + "' is not named as a client's ledger (C, the designation, MMYY, .GL1)");
  // The C, four period characters and .GL1 make 9, so the 11 characters of CAB0394.GL1 leave 2 for
  // the designation AB.
  const std::string budgets = BudgetFileName("C", name.substr(1, name.size() - 9));
  // Files copied from a DOS disk may be in either case.
  for (const std::string& entry : env.ListDirectory(dir))
    if (Upper(entry) == budgets) return dir + "/" + entry;
  // Nothing matched, so this path names a file that the caller's Exists test will report as
  // missing.
  return dir + "/" + budgets;
}

std::string ExportBudgetsFile(FileEnv& env, const std::string& ledgerPath) {
  if (!env.Exists(ledgerPath)) throw BudgetExportError("no ledger " + ledgerPath);
  const std::string budgetPath = BudgetFileForLedger(env, ledgerPath);
  if (!env.Exists(budgetPath)) throw BudgetExportError("no budget file " + budgetPath);
  DriveMap drives(env, "/");
  RecordFiles files(drives, 0);
  files.OpenHostFile(1, kLedgerRecordLength, ledgerPath, OpenMode::kReadOnly);
  // The header is a record of its own, so an empty file must be refused before ReadHeader.
  if (files.RecordCount(1) == 0) throw BudgetExportError(ledgerPath + " holds no ledger header");
  const int yearEnd = LedgerFile(files, 1).ReadHeader().FiscalYearEndMonth();
  files.OpenHostFile(2, kBudgetRecordLength, budgetPath, OpenMode::kReadOnly);
  const uint64_t size = env.Open(budgetPath, OpenMode::kReadOnly)->Size();
  const std::string damage = BudgetFileDamage(files, 2, size);
  if (!damage.empty()) throw BudgetExportError("the budget file " + budgetPath + " is damaged: " + damage);

  std::string csv = "Account Number,Account Name,F/S Line";
  // The month names are trimmed of their padding, which would otherwise end up in the header row.
  for (int m = 1; m <= kBudgetMonths; ++m) csv += "," + TrimTrailingBlanks(FiscalMonthName(yearEnd, m));
  csv += "\n";
  BudgetFile budgets(files, 2);
  for (int r = 1; r <= budgets.Count(); ++r) {
    const BudgetRecord b = budgets.Read(r);
    if (b.IsDeletionMarker()) continue;
    // The F/S line as a number is written: " 5" is 5.
    csv += TextField(TrimTrailingBlanks(b.BudgetAccount())) + "," + TextField(TrimTrailingBlanks(b.BudgetName())) +
           "," + TextField(TrimBlanks(b.BudgetFsLine()));
    for (int m = 1; m <= kBudgetMonths; ++m) csv += "," + PlainDecimal(b.MonthBudget(m));
    csv += "\n";
  }
  return csv;
}

}  // namespace qm
