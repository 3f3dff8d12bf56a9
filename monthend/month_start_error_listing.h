// The error listing of a selected-clients month start: for each client
// whose month did not start cleanly, what was wrong, on the screen or on
// the printer as the user chooses.
#pragma once

#include <vector>

#include "frame/frame.h"
#include "monthend/month_start.h"

namespace qm::monthend {

// Whether the client's line belongs in the listing.
bool AnyFlag(const MonthStartClient& c);

// Asks screen (F1) or printer (F2) and lists every flagged client.
void ErrorListing(Frame& f, const std::vector<MonthStartClient>& list);

}  // namespace qm::monthend
