// "Set-Up or Edit Closing Entries": the sub-menu of five actions and the
// entry number they all begin with.  Adding is in closing_add.h, editing
// and deleting in closing_edit.h.
#pragma once

#include "frame/frame.h"

namespace qm {

// Menu option 2 of QLG423.
void SetUpClosingEntries(Frame& f);

}  // namespace qm
