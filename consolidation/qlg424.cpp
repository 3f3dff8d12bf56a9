// QLG424: consolidation entities - keeping the entities and their members,
// the entity report, and consolidating an entity's members into one ledger.
#include "consolidation/consolidation_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ConsolidationProgram(), qm::OpenTerminal); }
