// Damaged data files named before any work starts on them.
//
// Every OpenDataFile of a ledger, journal, batch, client control, F/S line,
// report, field, chart change log or consolidation entity file first runs
// the checks of formats/file_check.h over the file as it is on disk.  A
// problem is the error dialog (error 203, the file, the record and what is
// wrong): R checks again (after the file was put right), A goes back to the
// menu without opening it.  S goes on with the file as it is where the
// programs read past what they cannot use (a ledger, a journal, a batch,
// the register, the F/S line names); the other kinds are read whole and
// written from (a statement, a copy, a change appended, the entities
// rewritten), so for them S goes back to the menu too and nothing is used
// or written.
//
// The closing-entry file, the budget file and the configuration are
// checked by their readers with the same checks (ClosingEntryFile::
// CheckSound, BudgetFileDamage, ConfigFile::Load), as their programs answer
// a damaged one in their own way: the month start lists it among the
// clients' errors, the budget program in its window, QM before it starts.
#pragma once

#include <string_view>

namespace qm {

class Frame;

// Installed on the frame's files by the Frame constructor, after posting
// recovery.
void CheckBeforeOpening(Frame& f, std::string_view filePath, std::string_view name);

}  // namespace qm
