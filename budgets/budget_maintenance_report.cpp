/*
 * Opens the ledger and the budget file, asks which accounts to cover, gathers their budgets into
 * one value and prints it. Gathering reads both files and prints nothing; printing works from the
 * gathered value alone, so a budget skipped while gathering is absent from the rows and the totals
 * alike. A missing or empty budget file ends the option with a message before the range is asked
 * for.
 */
#include "budgets/budget_maintenance_report.h"

#include <optional>

#include "budgets/budget_files.h"
#include "budgets/budget_report_layout.h"
#include "budgets/file_slots.h"
#include "records/binary_fields.h"

namespace qm {
namespace {

const std::string kNotSetUp = ">>> Not Set Up <<<";

struct Range {
  int first;
  int last;
};

// The range of budget records from the two answers.
Range AskBudgetRange(Frame& f, BudgetFile& budgets) {
  const int n = budgets.Count();
  for (;;) {
    std::optional<std::string> begin;
    while (!(begin = AskBudgetReportBound(f, "Beginning ", kBudgetQuestionRow))) {
    }
    Range range{1, n};
    // For an account without a budget, Find's record is taken as the place it would fill, so the
    // range starts at the next budget: with 4000, 4500 and 5000 on file, 4200 gives record 2.
    if (!begin->empty()) range.first = budgets.Find(*begin).record;
    std::optional<std::string> end;
    while (!(end = AskBudgetReportBound(f, "Ending ", kBudgetQuestionRow + 2))) {
    }
    if (!end->empty()) {
      const SearchResult at = budgets.Find(*end);
      // With the same three budgets, 4700 would be record 3, so the range ends at record 2,
      // account 4500.
      range.last = at.found ? at.record : at.record - 1;
      // An answer before every budget: to the end of the file.
      if (range.last < 1) range.last = n;
    }
    if (range.last >= range.first) return range;
    f.InvalidEntry(0);
  }
}

// The trim matters because the stored number is padded with blanks, and "99999     " would sort
// above "99999". The comparison is by text, not by value.
bool LeftOutOfReport(const BudgetRecord& budget) { return TrimTrailingBlanks(budget.BudgetAccount()) > "99999"; }

void TellNoBudgets(Frame& f) {
  f.ClearScreen();
  f.LocateAt(3, 0);
  f.Print(std::string("No budgets have been set up for this company") + ".");
  f.LocateAt(5, 0);
  f.Print("Press ENTER to continue :");
  f.InputLine();
}

}  // namespace

BudgetMaintenanceReport ComputeBudgetMaintenanceReport(BudgetFile& budgets, LedgerFile& ledger, int first, int last) {
  BudgetMaintenanceReport report;
  for (int r = first; r <= last; ++r) {
    const BudgetRecord budget = budgets.Read(r);
    if (LeftOutOfReport(budget)) continue;
    const SearchResult at = ledger.FindAccount(budget.BudgetAccount());
    BudgetReportEntry entry{
        budget.BudgetAccount(), at.found ? ledger.ReadAccount(at.record).AccountName() : kNotSetUp, {}};
    for (int m = 1; m <= kBudgetMonths; ++m) {
      entry.amounts[static_cast<size_t>(m - 1)] = budget.MonthBudget(m);
      report.totals[static_cast<size_t>(m - 1)] += budget.MonthBudget(m);
    }
    report.budgets.push_back(std::move(entry));
  }
  return report;
}

void WriteBudgetMaintenanceReport(Frame& f, const BudgetMaintenanceReport& report) {
  for (const BudgetReportEntry& entry : report.budgets) {
    f.CountPrinted();  // the page check before the account
    f.ReportLine(entry.account);
    f.ReportLine(BudgetAmountRow(" " + entry.name, entry.amounts, 0));
    f.ReportLine(BudgetAmountRow("", entry.amounts, 1));
    f.ReportLine("");
    f.CountListed();
  }
  f.ReportLine(std::string(kBudgetReportWidth, '='));
  std::string lead;
  PutAt(lead, 15, "*** TOTALS :");
  f.ReportLine(BudgetAmountRow(lead, report.totals, 0));
  f.ReportLine(BudgetAmountRow("", report.totals, 1));
  f.CountListed();
}

void PrintBudgetMaintenanceReport(Frame& f) {
  const int fiscalYearEnd = OpenLedgerForBudgets(f);
  const BudgetFileState state = OpenBudgetFile(f, false, LockMode::kShared);
  if (state == BudgetFileState::kDamaged) return;
  BudgetFile budgets(f.files, kBudgetFile);
  // The missing state is tested first, so Count is not asked of a file that is not there.
  if (state == BudgetFileState::kMissing || budgets.Count() == 0) {
    TellNoBudgets(f);
    return;
  }
  StartBudgetReportScreen(f, "Budget Maintenance Report");
  const Range range = AskBudgetRange(f, budgets);
  BeginBudgetReport(f, fiscalYearEnd);
  LedgerFile ledger(f.files, kLedgerFile);
  WriteBudgetMaintenanceReport(f, ComputeBudgetMaintenanceReport(budgets, ledger, range.first, range.last));
  f.EjectIfUsed();
  // Finishing the report closes the printout (on the screen it waits for
  // ENTER first).
  f.EndReport();
}

}  // namespace qm
