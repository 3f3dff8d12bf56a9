// QLG422: batch journal entry, the trial balance, posting the batch to the
// ledger, and the batch listing.
#include "batch/batch_program.h"
#include "qmlib/curses/open_terminal.h"

int main() { return qm::RunProgram(qm::BatchProgram(), qm::OpenTerminal); }
