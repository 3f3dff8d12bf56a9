/*
 * Puts together the menu of the consolidation program. The options work on one shared state,
 * created per call of ConsolidationProgram and kept alive by the callbacks that hold it.
 */
#include "consolidation/consolidation_program.h"

#include <memory>

#include "consolidation/consolidate.h"
#include "consolidation/entity_maintenance.h"
#include "consolidation/entity_report.h"
#include "frame/client_selection.h"

namespace qm {

ProgramDefinition ConsolidationProgram() {
  const auto state = std::make_shared<ConsolidationState>();
  // Turns a function of frame and state into the one-argument callback that a menu option takes.
  const auto with = [state](void (*option)(Frame&, ConsolidationState&)) {
    return [state, option](Frame& f) { option(f, *state); };
  };
  ProgramDefinition program;
  program.name = "QLG424";
  program.version = "4.00";
  program.family = ProgramFamily::kFour;
  program.options = {
      {"Change Client/System Date",
       [state](Frame& f) {
         // Cleared first, so it is cleared even if the change ends in an error.
         state->loaded = false;
         ChangeClientSystemDate(f);
       }},
      {"Make Consolidation Entity File Inquiry", with(EntityInquiry)},
      {"Perform Consolidation Entity File Maintenance", with(MaintainEntities)},
      {"Print Consolidation Entity Maintenance Report", with(PrintEntityReport)},
      {"Consolidate an Entity", with(ConsolidateEntity)},
      {"Return to Program Menu", nullptr},
  };
  return program;
}

}  // namespace qm
