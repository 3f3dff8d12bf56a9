// QLG413: the chart of accounts listing - every account of the client's
// ledger with its F/S line and, when asked for, its balance and the total.
#include "chartlist/chartlist_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ChartListProgram(), qm::OpenTerminal); }
