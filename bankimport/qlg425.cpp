// QLG425: bank statement import - a bank's CSV export read under a saved
// profile into the client's batch, offset accounts placed by rules.
#include "bankimport/bankimport_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::BankImportProgram(), qm::OpenTerminal); }
