// Editing and deleting an existing closing or reversing entry on the
// numbered-field screen: fields 1-22 are the lines' accounts and amounts,
// drawn and changed by the form routines; 23-25 the description, the type
// and the period.  The entry is written back only when it balances.
#pragma once

#include "closing/closing_common.h"
#include "frame/frame.h"

namespace qm::closing {

// Actions 2 and 3: edits the entry until it is written back (balanced) or
// ESC leaves for the menu.  `title` is the action's text.
void EditEntry(Frame& f, ChosenSlot& slot, std::string_view title);
// Actions 4 and 5: shows the entry and deletes it when the user says so.
void DeleteEntry(Frame& f, ChosenSlot& slot, std::string_view title);

}  // namespace qm::closing
