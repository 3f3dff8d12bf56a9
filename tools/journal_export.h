// `gltool export-journal`: the posting journal as a ledger-cli journal, so
// that its postings can be checked or reported by other tools.
//
// Each journal entry becomes one transaction dated from its MMDDYY (years
// 50-99 are 19xx, 00-49 20xx), with the entry's description, the check or
// payroll reference as its code, and one virtual posting per pair
// "(ACCOUNT)  AMOUNT".  Virtual postings need not balance: an entry holds at
// most 11 pairs, so one journal entry of the batch may be split over
// several entries of the journal.
#pragma once

#include <ostream>

#include "records/record_file.h"

namespace qm {

// Writes every entry of the journal open as file f; returns the number of
// entries written.  Records whose counts are damaged are read only as far
// as their entries fit.
int ExportJournal(RecordFiles& files, int f, std::ostream& out);

}  // namespace qm
