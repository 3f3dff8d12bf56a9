// The Input lines of a custom statement: amounts the user types each time
// the statements print (a figure the ledger does not hold).
#pragma once

#include "frame/frame.h"
#include "statements/statement_files.h"

namespace qm {

// Asks each Input line's two amounts with its own as defaults.  What is
// typed serves this statement (loaded.sources.inputs); it goes back into
// the report file only when the user says yes, and then only to lines the
// file still holds unchanged.
void AskInputLines(Frame& f, LoadedSources& loaded);

}  // namespace qm
