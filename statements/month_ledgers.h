// A client's ledgers of other months than the one the statements are for:
// the same month a year earlier (the last-year columns), and each month of
// the fiscal year (the twelve-month income statement and the charts).
// Every month's ledger stays on disk as C<designation><MMYY>.GL1.
//
// The months are read as they stand, without a lock: a month other than
// the current one is closed, and nothing posts to it.  The current month
// is the statements' own, read under its lock with the rest of their
// sources (statement_files.h); callers take it from there.  A damaged
// ledger is checked before it is used (formats/file_check.h) and counts as
// absent with what is wrong named, so a column it would fill prints blank
// and is never made of bad bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"
#include "records/record_file.h"
#include "statements/statement_files.h"

namespace qm {

// MonthLedger, what is read of one month, is declared with the statements'
// sources (statement.h), which carry last year's.

// MMYY a year before ("0386" -> "0385"; "0300" -> "0399").
std::string SamePeriodLastYear(std::string_view period);

// The ledger of `period` for the client of `place` (its period ignored).
MonthLedger ReadMonthLedger(RecordFiles& files, const StatementPlace& place, std::string_view period);

// The periods of the fiscal year that ends in month `fiscalYearEndMonth`,
// from its first month up to and including `period`, in order.
std::vector<std::string> FiscalYearPeriods(std::string_view period, int fiscalYearEndMonth);

}  // namespace qm
