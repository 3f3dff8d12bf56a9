/*
 * Defines the QLG423 program: its name, version, family and menu, each option pairing a text with
 * its routine. Both posting options lead to PostClosingEntries and differ only in the run they
 * pass. Options are chosen by position, so moving a row changes the number users type.
 */
#include "closing/closing_program.h"

#include "closing/closing_posting.h"
#include "closing/closing_report.h"
#include "closing/closing_setup.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& ClosingProgram() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG423";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Set-Up or Edit Closing Entries", SetUpClosingEntries},
        {"Print Closing Entry Report", PrintClosingEntryReport},
        {"Post Closing Entries to Ledger", [](Frame& f) { PostClosingEntries(f, ClosingRun::kClosing); }},
        {"Post Reversing Entries to Ledger", [](Frame& f) { PostClosingEntries(f, ClosingRun::kReversing); }},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
