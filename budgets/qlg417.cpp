// QLG417: budgets - setting up, changing and deleting the monthly budgets
// of a client's accounts, and the budget maintenance and set-up reports.
#include "budgets/budget_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::BudgetProgram(), qm::OpenTerminal); }
