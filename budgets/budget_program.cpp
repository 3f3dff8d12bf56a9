#include "budgets/budget_program.h"

#include "budgets/budget_maintenance.h"
#include "budgets/budget_maintenance_report.h"
#include "budgets/budget_setup_report.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& BudgetProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG417";
    p.version = "4.10";
    // The later family: a version text of its own, no sharing, options by
    // their number alone.
    p.family = ProgramFamily::kLater;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Set Up / Change Budgets", MaintainBudgets},
        {"Print Budget Maintenance Report", PrintBudgetMaintenanceReport},
        {"Print Budget Set-Up Report", PrintBudgetSetUpReport},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
