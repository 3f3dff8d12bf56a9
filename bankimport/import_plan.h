// The preview of an import, as a value: each bank row with the account the
// rules chose, that account's name, the batch source, and its marks (a
// duplicate of an earlier import, a date outside the current period, left
// out by the user).  The program shows it through the report viewer and
// lets the user change it; gltool prints it; both then write it with
// AppendImport (batch_append.h).
#pragma once

#include <string>
#include <vector>

#include "bankimport/import_target.h"
#include "bankimport/offset_rules.h"
#include "bankimport/statement_rows.h"
#include "records/record_file.h"

namespace qm {

struct PlannedRow {
  StatementRow row;
  std::string fingerprint;
  std::string account;      // the offset account
  std::string accountName;  // "" when the ledger has no such account
  bool accountFound = false;
  bool byRule = false;  // false: the suspense account (or changed by the user)
  int source = 0;
  bool duplicate = false;
  bool outsidePeriod = false;
  bool skip = false;
};

struct ImportPlan {
  std::string profile;
  std::string cashAccount;
  std::string cashName;
  bool cashFound = false;
  std::string suspenseAccount;
  std::vector<PlannedRow> rows;

  int Duplicates() const;
  int Written() const;  // rows not skipped
  // Why the plan cannot be written as it stands, "" when it can: the cash
  // account or an offset account not in the ledger.
  std::string Problem() const;
};

// The plan of `rows` for the client whose ledger is open as kLedgerFile,
// with its journal as kJournalFile and its sidecar as kSidecarFile when
// they are open.  `cashAccount` empty takes the ledger header's.
ImportPlan PlanImport(RecordFiles& files, const ImportTarget& target, const std::string& profile,
                      const std::string& cashAccount, const std::vector<StatementRow>& rows, const OffsetRules& rules);

// Changes row k's offset account, its name looked up again.
void SetRowAccount(RecordFiles& files, ImportPlan& plan, size_t k, const std::string& account);
// Skips or keeps every row marked as a duplicate.
void SkipDuplicates(ImportPlan& plan, bool skip);

// The preview's lines, 79 characters: a heading, then one line a row
// (number, date, amount, description, account and its name, marks).
std::vector<std::string> PreviewHeading();
std::string PreviewLine(const ImportPlan& plan, size_t k);
// The lines after the rows: counts and what the marks mean.
std::vector<std::string> PreviewSummary(const ImportPlan& plan);

}  // namespace qm
