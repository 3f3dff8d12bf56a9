// Posting closing entries ("Post Closing Entries to Ledger") and reversing
// entries ("Post Reversing Entries to Ledger"): every entry of the kind that
// is due and not yet posted this period is added to its accounts in the
// month's ledger, recorded as one journal entry in the month's posting
// journal and marked posted; the ledger header and the client record are
// stamped with the date.
//
// Due: monthly entries every period; annual closing entries only in the
// month of the fiscal year-end, annual reversing entries only in the month
// after it; with no year-end month (0, or above 12) annual entries never.
// An entry with an account that is not in the ledger is reported and left
// as it is; an entry whose lines are all zero (below 0.008) is not marked.
//
// Each entry is all or nothing: its account records, its journal entry and
// its own record go through one record transaction, whose posting log lies
// beside the closing-entry file (C<designation>.GLQ), so a crash, a full
// disk or an abandoned error at any point leaves every entry either wholly
// posted and marked or untouched.  The accounts are changed under the same
// record locks the batch posting takes, so two workstations posting into
// one ledger never lose each other's amounts; the closing-entry file is
// held alone (LockMode::kAlone) for the run, so only one posting of
// closing entries runs per client at a time.
#pragma once

#include "frame/frame.h"

namespace qm {

enum class ClosingRun { kClosing, kReversing };

// Menu options 4 and 5 of QLG423.
void PostClosingEntries(Frame& f, ClosingRun run);

// Whether an entry with `period` ("A" annual, else monthly) is due in
// `month` (1-12) of a run, given the ledger's fiscal year-end month as
// stored.
bool ClosingEntryDue(ClosingRun run, char period, int month, int fiscalYearEndMonth);

}  // namespace qm
