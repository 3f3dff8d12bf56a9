// What the client's other files say about an account: the lines of the
// batch not yet posted, the closing entries and the budgets that name it.
// An account they name may not be deleted (nor renumbered), or they would
// point at nothing.
//
// Each file is only read, and only when it exists: a missing file names
// nothing and is not created.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// The first line of the batch (C + designation + ".GL6") not posted yet
// ("N", or "R" rejected by the last run) whose account is `number`; 0 when
// none.
int UnpostedBatchLineNaming(Frame& f, std::string_view number);

// A closing entry (C + designation + ".GL7") with a line on `number`: the
// entry number, negative for a reversing entry; 0 when none.
int ClosingEntryNaming(Frame& f, std::string_view number);

// True when the budget file (C + designation + ".GL9") holds a budget for
// `number`.
bool BudgetNaming(Frame& f, std::string_view number);

// Why `number` may not leave the chart ("" when nothing names it): the
// message the user is shown.
std::string ReferencesToAccount(Frame& f, std::string_view number);

}  // namespace qm
