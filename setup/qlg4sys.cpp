// QLG4SYS: the configuration program and the first installation.
#include "qmlib/curses/open_terminal.h"
#include "setup/config_program.h"

int main() { return qm::RunProgram(qm::ConfigurationDefinition(), qm::OpenTerminal); }
