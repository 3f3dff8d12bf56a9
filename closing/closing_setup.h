// "Set-Up or Edit Closing Entries": the sub-menu of five actions, the entry
// number they all begin with, and adding a new entry on the journal-entry
// screen, which keeps running debit and credit totals and saves only a
// balanced entry.  Editing and deleting are in closing_edit.h.
#pragma once

#include "frame/frame.h"

namespace qm {

// Menu option 2 of QLG423.
void SetUpClosingEntries(Frame& f);

}  // namespace qm
