// QLG423: setting up, editing, reporting and posting recurring closing
// entries and their reversing entries.
#include "closing/closing_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ClosingProgram(), qm::OpenTerminal); }
