// QLG4SYS: the configuration - paths, designation, printer, printed page,
// monitor, backup commands, colours and log-off - and the first installation.
#include "qmlib/curses/open_terminal.h"
#include "setup/setup_program.h"

int main() { return qm::RunProgram(qm::ConfigurationProgram(), qm::OpenTerminal); }
