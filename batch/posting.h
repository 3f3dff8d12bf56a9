// Posting the batch: "Update General Ledger For Batch Transactions".
//
// Every unposted line is carried, first, into the payables (check lines:
// the vendor's payment total) and the payroll files (payroll lines: the
// employee's earnings and deduction histories), then into its ledger
// account and the month's posting journal; every line is listed with its
// outcome, the ledger and the client record are stamped with the date, and
// a batch that posted without rejections may be deleted.
//
// The work is the posting engine's (posting_engine.h), what the user sees
// and answers the posting screens' (posting_screens.h); this option runs
// the one beside the other.
//
// Crash safety: every record the run changes goes through a record
// transaction whose posting log lies beside the batch file, so a crash, a
// full disk or a kill at any point leaves each group of lines either wholly
// posted or not at all, and the next program to open the batch completes a
// group that was on its way.  The log also remembers the lines whose
// payroll or payables part is applied while the ledger pass has not yet
// marked them posted, so running the posting again never applies that part
// twice.
#pragma once

#include "batch/batch_context.h"
#include "frame/frame.h"

namespace qm {

// The menu option.
void UpdateLedger(Frame& f, BatchContext& context);

}  // namespace qm
