#include "statements/statements_program.h"

#include "frame/client_selection.h"
#include "statements/print_overview.h"
#include "statements/print_statements.h"

namespace qm {

const ProgramDefinition& StatementsProgram() {
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG414";
    p.version = "4.10";
    // The later family: a version text of its own, no sharing, options by
    // their number alone.
    p.family = ProgramFamily::kLater;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Print Custom Financial Statements", PrintCustomStatements},
        {"Print Standard Financial Statements", PrintStandardStatements},
        {"Print Twelve-Month Income Statement", PrintTwelveMonthStatement},
        {"Print Overview of Clients", PrintClientsOverview},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
