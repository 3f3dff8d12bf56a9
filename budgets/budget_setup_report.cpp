/*
 * Turns a typed account range into a printed worksheet. PrintBudgetSetUpReport opens the ledger,
 * asks for both bounds, collects the accounts in memory and then writes them between
 * BeginBudgetReport and EndReport. The ledger has to be open before the accounts are read, and the
 * bounds are settled before printing starts.
 */
#include "budgets/budget_setup_report.h"

#include <optional>

#include "budgets/budget_files.h"
#include "budgets/budget_report_layout.h"
#include "budgets/file_slots.h"

namespace qm {

std::vector<SetUpAccount> ComputeBudgetSetUpReport(LedgerFile& ledger, int lastRecord, const std::string& lower,
                                                   const std::string& upper) {
  std::vector<SetUpAccount> accounts;
  for (int r = 2; r <= lastRecord; ++r) {
    const AccountRecord account = ledger.ReadAccount(r);
    if (!account.InUse()) continue;
    const std::string number = account.AccountNumber();
    // Ending the walk here relies on the accounts in use standing in ascending order by number; an
    // account within the range but behind a higher number would be left off the worksheet.
    if (number > upper) break;
    if (number < lower) continue;
    accounts.push_back({number, account.AccountName()});
  }
  return accounts;
}

void WriteBudgetSetUpReport(Frame& f, const std::vector<SetUpAccount>& accounts) {
  std::string places;
  for (int k = 1; k <= kBudgetReportColumns; ++k) PutAt(places, 20 + 16 * k, kBudgetBlankPlace);
  for (const SetUpAccount& account : accounts) {
    f.CountPrinted();  // the page check before the account
    f.ReportLine(account.number);
    std::string line = places;
    PutAt(line, 0, " " + account.name);
    f.ReportLine(line);
    f.ReportLine(places);
    f.ReportLine(std::string(kBudgetReportWidth, '='));
    f.CountPrinted();
  }
}

void PrintBudgetSetUpReport(Frame& f) {
  const int fiscalYearEnd = OpenLedgerForBudgets(f);
  StartBudgetReportScreen(f, "Budget Set-Up Report");
  std::optional<std::string> lower;
  while (!(lower = AskBudgetReportBound(f, "Beginning ", kBudgetQuestionRow))) {
  }
  std::string upper;
  for (;;) {
    const std::optional<std::string> typed = AskBudgetReportBound(f, "Ending ", kBudgetQuestionRow + 2);
    if (!typed) continue;
    // An empty reply leaves the range open at the top: ten z's sort above digits and letters.
    upper = typed->empty() ? std::string(kBudgetAccountLength, 'z') : *typed;
    if (upper >= *lower) break;
    f.InvalidEntry(0);
  }
  BeginBudgetReport(f, fiscalYearEnd);
  LedgerFile ledger(f.files, kLedgerFile);
  WriteBudgetSetUpReport(f, ComputeBudgetSetUpReport(ledger, f.files.RecordCount(kLedgerFile), *lower, upper));
  f.EjectIfUsed();
  f.EndReport();
}

}  // namespace qm
