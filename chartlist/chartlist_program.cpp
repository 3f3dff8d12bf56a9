#include "chartlist/chartlist_program.h"

#include "chartlist/chart_listing.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& ChartListProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG413";
    p.version = "4.10";
    // The later family: a version text of its own, no sharing, options by
    // their number alone.
    p.family = ProgramFamily::kLater;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Print Chart of Accounts", PrintChartOfAccounts},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
