/*
 * Builds the menu of QLG412 as data, pairing each option's text with the function that carries it
 * out.
 */
#include "chartmaint/chartmaint_program.h"

#include "chartmaint/account_inquiry.h"
#include "chartmaint/account_maintenance.h"
#include "chartmaint/changes_report.h"
#include "chartmaint/fs_line_maintenance.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& ChartMaintenanceProgram() {
  // Built once, on the first call, and kept, so the returned reference stays valid for later
  // callers.
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG412";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    // Order matters: the program tests choose options by position, 4 for the inquiry and 5 for the
    // changes report.
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Add/Change/Delete Accounts", MaintainAccounts},
        {"F/S Line Names", MaintainFsLines},
        {"Account Inquiry", AccountInquiry},
        {"Print Account Changes Report", PrintAccountChanges},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
