// QLG4DOS: the DOS utilities.
#include "dosutil/dos_utilities.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::DosUtilitiesDefinition(), qm::OpenTerminal); }
