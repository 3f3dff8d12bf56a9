// QLG414: financial statements - the client's custom statements or the
// standard ones, printed or on the screen with the detail of a line.
#include "qmlib/curses/open_terminal.h"
#include "statements/statements_program.h"

// Passes OpenTerminal uncalled; RunProgram's result becomes the exit status.
int main() { return qm::RunProgram(qm::StatementsProgram(), qm::OpenTerminal); }
