/*
 * Finishes a ledger change that was cut short, using the log named after the client. With no log
 * there is nothing to do; otherwise its groups are applied, the user is told if there were any,
 * and the transaction is finished last.
 */
#include "monthend/monthend_log.h"

#include "monthend/file_slots.h"
#include "records/record_transaction.h"

namespace qm {

std::string MonthEndLogName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + ".GLM";
}

void RecoverMonthEndChanges(Frame& f) {
  const std::string name = MonthEndLogName(f.FilePrefix, f.Designation);
  if (!f.files.FileExists(f.DataPath[1], name)) return;
  RecordTransaction tx(f.files, f.DataPath[1], name);
  const RecordTransaction::Recovery r = tx.Recover(monthend::kSpareFile);
  if (r.groupsApplied > 0) {
    f.NextLine();
    f.Print("An interrupted change of the balances was completed from its log.");
    if (r.recordsLeft > 0)
      f.Print("  " + std::to_string(r.recordsLeft) + " records changed by another workstation were left as they are.");
    f.NextLine();
  }
  tx.Finish();
}

}  // namespace qm
