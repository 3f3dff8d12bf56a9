/*
 * Builds the definition of program QLG425, its name, version, family and menu, on the first call
 * and returns a reference to that one object afterwards.
 */
#include "bankimport/bankimport_program.h"

#include "bankimport/bank_profiles_screen.h"
#include "bankimport/import_statement.h"
#include "bankimport/offset_rules_screen.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& BankImportProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG425";
    p.version = "4.00";
    // The 4.00 family: the batch is shared and locked as batch entry holds
    // it.
    p.family = ProgramFamily::kFour;
    // The position is the number a user types, so 2 starts the import. The last entry has no
    // function to run.
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Import a Bank Statement", ImportBankStatement},
        {"Bank Profiles", MaintainBankProfiles},
        {"Rules for Offset Accounts", MaintainOffsetRules},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
