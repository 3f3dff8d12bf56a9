// Batch entry and editing: menu option 2 of the batch program, where the
// user types journal lines into the client's batch file or corrects lines
// not yet posted.
//
// The screen is built for speed: every field repeats the prior line's value
// with ENTER (or, with F2, the field and all later ones of the line data),
// dates can be a day alone, amounts are cents without a decimal point, check
// and payroll lines resolve vendor and employee numbers into names, payroll
// lines take their account from an earning/deduction code, and the running
// journal-entry and batch totals show at once whether each entry balances.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_context.h"
#include "formats/batch_file.h"
#include "frame/frame.h"

namespace qm {

// The option.  Left only with ESC (AbandonWork, back to the menu) or the
// abort key; every line already written stays, the line being typed is
// lost.
void EnterBatch(Frame& f, BatchContext& context);

// A typed entry date as MM/DD/YY, or nothing when it is invalid.
//   - one or two characters worth 1-31: that day in the month and year of
//     `entryPeriod` (MMYY);
//   - six characters: MMDDYY;
//   - otherwise at least eight characters, the separators forced to "/".
// A month above 12, a zero (or non-numeric) month, day or year, or a year
// other than that of `systemDate` or the year before it is invalid; the day
// is not checked against the month.  A valid date moves `entryPeriod` to its
// month and year, so later day-only dates fall in that month.
std::optional<std::string> ParseEntryDate(std::string_view reply, std::string& entryPeriod,
                                          std::string_view systemDate);

// The journal-entry total around line `lineNo` whose contents are `line`:
// `oldAmount` (the line's amount before editing, 0 for a new line) plus the
// amounts of the adjacent lines of the same entry (equal line data, for
// payroll lines the first 34 bytes), going backwards and then forwards and
// stopping at the first line of another entry; memo lines add nothing.  The
// batch is open as file kBatchFile; its record buffer is used.
double ComputeJETotal(RecordFiles& files, const BatchLine& line, int lineNo, double oldAmount);

}  // namespace qm
