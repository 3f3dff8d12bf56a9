// QLG4DOS: the DOS utilities - directory review, rename, delete, printer
// codes, and the commands QM carries out once the program has ended.
#include "dosutil/dosutil_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::DosUtilitiesProgram(), qm::OpenTerminal); }
