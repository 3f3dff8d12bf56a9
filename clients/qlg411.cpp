// QLG411: client control - the client register and its printout, the
// client master data, and starting client ledgers.
#include "clients/clients_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::ClientsProgram(), qm::OpenTerminal); }
