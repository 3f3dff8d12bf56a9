// The file numbers QLG422 opens its files as.  Some numbers serve two files
// in different phases: the journal shares 2 with the employee file of batch
// entry, and the payroll control file, read once as a client's ledger
// opens, shares 4 with the vendor file.  A posting opens the earnings and
// employee files as numbers of their own beside the ledger's and the
// journal's: alone on the files it keeps them open into the ledger pass,
// whose first group writes their changes.
#pragma once

#include "formats/batch_file.h"    // kBatchFile (3)
#include "formats/journal_file.h"  // kJournalFile (2)
#include "frame/file_slots.h"      // kLedgerFile (1)

namespace qm {

inline constexpr int kEarningsFile = 10;
inline constexpr int kEmployeeFile = 2;
inline constexpr int kPostingEmployeeFile = 11;
inline constexpr int kVendorFile = 4;
inline constexpr int kPayrollControlFile = 4;
inline constexpr int kDeductionFile = 5;
inline constexpr int kCodeFile = 6;
inline constexpr int kControlFile = 7;

}  // namespace qm
