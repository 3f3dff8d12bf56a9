// QLG424: consolidation entities and consolidating an entity.
#include "consolidation/consolidation_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ConsolidationProgram(), qm::OpenTerminal); }
