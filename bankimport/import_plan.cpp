/*
 * Works out what an import would write, without writing it. PlanImport joins the statement rows
 * with the offset rules, the ledger's accounts and the counts of earlier imports; SetRowAccount
 * and SkipDuplicates then change the plan, and Problem tells whether it can be appended. The
 * preview functions just read the plan, numbering rows by their position from 1. The ledger must
 * be open as kLedgerFile for PlanImport and SetRowAccount.
 */
#include "bankimport/import_plan.h"

#include <cstdio>

#include "bankimport/bank_amount.h"
#include "bankimport/file_slots.h"
#include "bankimport/import_sidecar.h"
#include "bankimport/row_fingerprint.h"
#include "formats/ledger_file.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

// The name of an account of the ledger, found or not.
bool LookUp(RecordFiles& files, const std::string& account, std::string& name) {
  // Cleared first, so a failed search leaves no name from an earlier account.
  name.clear();
  if (TrimBlanks(account).empty()) return false;
  LedgerFile ledger(files, kLedgerFile);
  const SearchResult found = ledger.FindAccount(account);
  if (!found.found) return false;
  name = TrimTrailingBlanks(ledger.ReadAccount(found.record).AccountName());
  return true;
}

// Text wider than the column is returned whole, not cut.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

int ImportPlan::Duplicates() const {
  int n = 0;
  for (const PlannedRow& r : rows) n += r.duplicate ? 1 : 0;
  return n;
}

int ImportPlan::Written() const {
  int n = 0;
  for (const PlannedRow& r : rows) n += r.skip ? 0 : 1;
  return n;
}

// Reports the first obstacle found, the cash account before the rows. A skipped row cannot block
// the import, so leaving out a row with an unknown account is enough to get past it.
std::string ImportPlan::Problem() const {
  if (!cashFound) return "the cash account \"" + cashAccount + "\" is not in the ledger";
  for (size_t k = 0; k < rows.size(); ++k) {
    const PlannedRow& r = rows[k];
    if (r.skip || r.accountFound) continue;
    return "row " + std::to_string(k + 1) + " (line " + std::to_string(r.row.line) + "): " +
           (TrimBlanks(r.account).empty() ? std::string("no offset account (no rule matches and no suspense account)")
                                          : "the account \"" + r.account + "\" is not in the ledger");
  }
  return "";
}

ImportPlan PlanImport(RecordFiles& files, const ImportTarget& target, const std::string& profile,
                      const std::string& cashAccount, const std::vector<StatementRow>& rows, const OffsetRules& rules) {
  ImportPlan plan;
  plan.profile = profile;
  plan.suspenseAccount = rules.suspenseAccount;
  plan.cashAccount = TrimBlanks(cashAccount);
  // An argument that is empty or all blanks falls back to the account in the ledger header.
  if (plan.cashAccount.empty())
    plan.cashAccount = TrimBlanks(LedgerFile(files, kLedgerFile).ReadHeader().MainCashAccount());
  plan.cashFound = LookUp(files, plan.cashAccount, plan.cashName);
  const std::map<std::string, int> sidecar =
      files.IsOpen(kSidecarFile) ? ImportedFingerprints(files, kSidecarFile) : std::map<std::string, int>{};
  const std::map<std::string, int> journal = files.IsOpen(kJournalFile)
                                                 ? JournalCashKeys(files, kJournalFile, plan.cashAccount)
                                                 : std::map<std::string, int>{};
  // Done for the whole list at once, since equal rows are counted against earlier imports;
  // duplicates[k] belongs to rows[k].
  const std::vector<bool> duplicates = MarkDuplicates(rows, sidecar, journal);
  for (size_t k = 0; k < rows.size(); ++k) {
    PlannedRow p;
    p.row = rows[k];
    p.fingerprint = FingerprintOf(rows[k]);
    const OffsetRule* rule = rules.Match(rows[k].description, rows[k].cents);
    p.byRule = rule != nullptr;
    p.account = rule != nullptr ? rule->account : rules.suspenseAccount;
    p.source = SourceFor(rule, rows[k].cents);
    p.accountFound = LookUp(files, p.account, p.accountName);
    p.duplicate = duplicates[k];
    // Month and year from the batch's date text: 03/05/87 gives 0387, which is compared with the
    // period.
    const std::string mmyy = rows[k].date.BatchText().substr(0, 2) + rows[k].date.BatchText().substr(6, 2);
    p.outsidePeriod = mmyy != target.period;
    // A duplicate is marked here but not skipped; it would be written unless SkipDuplicates or the
    // user sets skip.
    plan.rows.push_back(std::move(p));
  }
  return plan;
}

// k counts from 0 and must be below the number of rows. The source stays as planned, even when a
// rule had chosen it.
void SetRowAccount(RecordFiles& files, ImportPlan& plan, size_t k, const std::string& account) {
  PlannedRow& r = plan.rows[k];
  r.account = TrimBlanks(account);
  r.byRule = false;
  r.accountFound = LookUp(files, r.account, r.accountName);
}

// With skip false this also brings back duplicates that were left out one by one; other rows keep
// their setting.
void SkipDuplicates(ImportPlan& plan, bool skip) {
  for (PlannedRow& r : plan.rows)
    if (r.duplicate) r.skip = skip;
}

std::vector<std::string> PreviewHeading() {
  return {RightAligned("#", 4) + " " + PadText("Date", 8) + " " + RightAligned("Amount", 11) + " " +
              PadText("Description", 24) + " " + PadText("Account", 10) + " " + PadText("Account Name", 14) + " " +
              "Mk",
          std::string(4, '-') + " " + std::string(8, '-') + " " + std::string(11, '-') + " " + std::string(24, '-') +
              " " + std::string(10, '-') + " " + std::string(14, '-') + " " + "--"};
}

std::string PreviewLine(const ImportPlan& plan, size_t k) {
  const PlannedRow& r = plan.rows[k];
  std::string marks;
  // S hides D, so a skipped duplicate shows S.
  marks += r.skip ? 'S' : r.duplicate ? 'D' : ' ';
  marks += r.outsidePeriod ? 'P' : ' ';
  const std::string name = r.accountFound ? r.accountName : ">> not in the ledger";
  return RightAligned(std::to_string(k + 1), 4) + " " + r.row.date.BatchText() + " " +
         RightAligned(CentsText(r.row.cents), 11) + " " + PadText(BatchDescription(r.row), 24) + " " +
         PadText(r.account, 10) + " " + PadText(name, 14) + " " + marks;
}

std::vector<std::string> PreviewSummary(const ImportPlan& plan) {
  // Withdrawals add up below zero: rows of 120000, -799 and -4599 cents give in 120000 and out
  // -5398.
  int64_t in = 0, out = 0;
  for (const PlannedRow& r : plan.rows) {
    if (r.skip) continue;
    (r.row.cents > 0 ? in : out) += r.row.cents;
  }
  std::vector<std::string> lines;
  lines.push_back(std::to_string(plan.rows.size()) + " rows, " + std::to_string(plan.Written()) + " to write (" +
                  std::to_string(2 * plan.Written()) + " batch lines); deposits " + CentsText(in) + ", withdrawals " +
                  CentsText(out));
  lines.push_back("Cash account " + plan.cashAccount + " " + (plan.cashFound ? plan.cashName : ">> not in the ledger"));
  lines.push_back("Marks: D a duplicate of an earlier import (" + std::to_string(plan.Duplicates()) +
                  "), S left out, P outside the period");
  return lines;
}

}  // namespace qm
