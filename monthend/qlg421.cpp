// QLG421: starting the new month's files, carrying balances forward, the
// fiscal year-end closing.
#include "monthend/monthend_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::MonthEndProgram(), qm::OpenTerminal); }
