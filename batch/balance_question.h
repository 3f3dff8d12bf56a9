// Before a batch is posted: a batch whose lines do not balance would leave
// the ledger out of balance, and nothing warns until afterwards.  So the
// difference is shown and the user decides, with No as the answer that
// ENTER gives.
#pragma once

#include "batch/batch_context.h"
#include "frame/frame.h"

namespace qm {

// The sum of the amounts of the lines the posting would carry into the
// ledger (not yet posted, memo lines aside), of the batch open as
// kBatchFile.
double UnpostedBatchSum(Frame& f);

// True to go on posting: the lines balance within 0.005, or the user
// answered Y to "post anyway".
bool ConfirmUnbalancedBatch(Frame& f);

// The menu's "Update General Ledger For Batch Transactions": the client
// chosen, the batch checked and, when the user goes on, UpdateLedger.
void PostBatchWhenBalanced(Frame& f, BatchContext& context);

}  // namespace qm
