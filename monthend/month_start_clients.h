// Which clients a month start is for: the client chosen and confirmed
// (one-client mode), or a list of up to 75 designations typed one by one
// (selected-clients mode).
#pragma once

#include <vector>

#include "frame/frame.h"
#include "monthend/month_start.h"

namespace qm::monthend {

// The selected-clients list; empty when the user typed none.  A designation
// is taken when its old ledger holds an account and the client is in the
// register (or is a consolidation entity, 50-99).
std::vector<MonthStartClient> SelectClients(Frame& f);

// The one-client mode's client, confirmed, appended to `list`; false to
// choose the mode again (another client was chosen meanwhile).
bool ConfirmOneClient(Frame& f, std::vector<MonthStartClient>& list);

}  // namespace qm::monthend
