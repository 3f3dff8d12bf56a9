// Adding a new closing entry: the questions before its lines (reversing,
// monthly or annual, the description), then the journal-entry screen, which
// keeps running debit and credit totals and saves only a balanced entry.
#pragma once

#include <string_view>

#include "closing/closing_common.h"
#include "frame/frame.h"

namespace qm::closing {

// Action 1 on the free slot the entry-number question chose.  `title` is
// the action's text.  The entry is saved once it balances (the first one
// saved makes the file; should another workstation have taken the slot
// meanwhile, nothing is saved); ESC, or an entry still out of balance after
// its eleventh line, leaves for the menu with nothing saved.
void AddEntry(Frame& f, ChosenSlot& slot, std::string_view title);

}  // namespace qm::closing
