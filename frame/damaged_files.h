// Damaged data files named before any work starts on them.
//
// Every OpenDataFile of a ledger, journal, batch, client control or F/S line
// file first runs the checks of formats/file_check.h over the file as it is
// on disk.  A problem is the error dialog (error 203, the file, the record
// and what is wrong): R checks again (after the file was put right), S goes
// on with the file as it is, A goes back to the menu without opening it.
#pragma once

#include <string_view>

namespace qm {

class Frame;

// Installed on the frame's files by the Frame constructor, after posting
// recovery.
void CheckBeforeOpening(Frame& f, std::string_view filePath, std::string_view name);

}  // namespace qm
