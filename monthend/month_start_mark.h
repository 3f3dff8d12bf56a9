// The mark that a month start has its new ledger in place (or about to be)
// and the closing entries and the batch still to do: "C" + designation +
// ".GLN" beside the new ledger, holding that ledger's name.  It is made
// durable before the ledger is renamed into place and removed (durably)
// once the rest is done, so a crash between the two leaves it, and the
// next month start of the client finishes the work: re-arming and deleting
// a fully posted batch are both safe to do again.
#pragma once

#include "frame/frame.h"
#include "monthend/month_start_files.h"

namespace qm::monthend {

// Writes the mark durably; false when the user skipped a failing write.
bool MarkPending(Frame& f, const ClientFiles& c);

// Whether a month start of this new ledger was interrupted after the
// ledger was in place: the mark names it and the ledger holds records.
bool StartWasInterrupted(Frame& f, const ClientFiles& c);

// Removes the mark durably, when there is one.
void ClearPending(Frame& f, const ClientFiles& c);

}  // namespace qm::monthend
