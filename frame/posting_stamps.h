// What every posting run does when it ends: the ledger header and the
// client's record in the client register are stamped with the date of the
// run, through the run's record transaction, so that the stamps are as
// crash-safe as the postings they report.
#pragma once

#include "frame/frame.h"
#include "records/record_transaction.h"

namespace qm {

// The ledger open as `ledgerFile` gets LastPostingDate = SystemDate; the
// client register (opened here as `controlFile`, lock mode 7, when it
// exists) gets LastGlEntry = SystemDate, and LastPrEntry too when
// `payrollPosted`.  A client missing from the register is stamped in the
// ledger only.  The caller commits the transaction and closes
// `controlFile`.  The header is locked before the register, by every
// posting, so that two postings never wait on each other in a circle.
void StampPostingRun(Frame& f, RecordTransaction& tx, int ledgerFile, int controlFile, bool payrollPosted);

}  // namespace qm
