/*
 * Fills in one program definition: menu texts paired with the functions that carry them out, and a
 * hook run on opening a ledger.
 */
#include "monthend/monthend_program.h"

#include "frame/client_selection.h"
#include "monthend/month_start.h"
#include "monthend/monthend_log.h"
#include "monthend/update_balances.h"
#include "monthend/year_end_closing.h"

namespace qm {

const ProgramDefinition& MonthEndProgram() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls get the same object.
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG421";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Start New Month's File", StartNewMonthsFile},
        {"Update Balances from Prior Month", UpdateBalancesFromPriorMonth},
        {"Perform Fiscal Year-end Closing", PerformYearEndClosing},
        {"Return to Program Menu", nullptr},
    };
    p.onClientLedgerOpened = RecoverMonthEndChanges;
    return p;
  }();
  return program;
}

}  // namespace qm
