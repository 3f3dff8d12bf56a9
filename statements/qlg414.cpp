// QLG414: financial statements.
#include "qmlib/curses/open_terminal.h"
#include "statements/statements_program.h"

// Passes OpenTerminal uncalled; RunProgram's result becomes the exit status.
int main() { return qm::RunProgram(qm::StatementsProgram(), qm::OpenTerminal); }
