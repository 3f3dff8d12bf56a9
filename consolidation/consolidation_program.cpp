/*
 * Builds the menu definition of QLG424 on the first call and returns a reference to that one
 * object on every later call. The entity options are plain functions wrapped so that they all work
 * on the same ConsolidationState. Changing the client or date first clears the state's loaded
 * flag.
 */
#include "consolidation/consolidation_program.h"

#include <memory>

#include "consolidation/consolidate.h"
#include "consolidation/entity_inquiry.h"
#include "consolidation/entity_maintenance.h"
#include "consolidation/entity_report.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& ConsolidationProgram() {
  static const ProgramDefinition program = [] {
    // What the options share lives as long as the definition.
    const auto state = std::make_shared<ConsolidationState>();
    // Turns a two-parameter option into the one-parameter callable a menu entry takes; copying the
    // shared_ptr into it keeps the state alive after this initializer returns.
    const auto with = [state](void (*option)(Frame&, ConsolidationState&)) {
      return [state, option](Frame& f) { option(f, *state); };
    };
    ProgramDefinition p;
    p.name = "QLG424";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    p.options = {
        {"Change Client/System Date",
         [state](Frame& f) {
           state->loaded = false;
           ChangeClientSystemDate(f);
         }},
        {"Make Consolidation Entity File Inquiry", with(EntityInquiry)},
        {"Perform Consolidation Entity File Maintenance", with(MaintainEntities)},
        {"Print Consolidation Entity Maintenance Report", with(PrintEntityReport)},
        {"Consolidate an Entity", with(ConsolidateEntity)},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
