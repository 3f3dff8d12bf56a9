// QLG412: chart of accounts maintenance - the accounts of a client's
// ledger, the F/S line names, the account inquiry and the changes report.
#include "chartmaint/chartmaint_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ChartMaintenanceProgram(), qm::OpenTerminal); }
