// The fiscal year-end closing: the income-statement accounts of the first
// month of the new fiscal year are closed into retained earnings.
//
// An account whose F/S line value is at or above the ledger's first
// income-statement line F keeps only the new month's activity: its Balance
// becomes the 8 bytes of its PeriodActivity, and the difference (Balance -
// PeriodActivity) is added to the net income closed.  The retained-earnings
// account (a balance-sheet account, F/S line below F) ends with its Balance
// before the closing plus the net income closed.  Nothing else changes: not
// the activity, the unclosed balance, the extra amounts or the header.
//
// Nothing is written here: the changed records go into the caller's record
// transaction, which writes all of them or none, so retained earnings are
// never seen at 0 or without the year's income.  A second closing in the
// same month closes only what changed since the first (normally nothing)
// and then writes nothing at all.
#pragma once

#include "records/record_file.h"
#include "records/record_transaction.h"

namespace qm {

struct YearEndResult {
  double retainedBefore = 0;   // RetainedBefore
  double netIncomeClosed = 0;  // NetIncomeClosed
  int accountsClosed = 0;      // income-statement accounts whose Balance changed
};

// The ledger is open as `ledgerFile` and held alone; `retainedRecord` is
// the retained-earnings account's record; `firstIncomeLine` is F.
YearEndResult CloseFiscalYear(RecordFiles& files, int ledgerFile, int retainedRecord, int firstIncomeLine,
                              RecordTransaction& tx);

// The fiscal year-end closing runs in the first month of the new fiscal
// year: the month before the system date's month (December before January)
// is the fiscal year-end month.
bool IsFirstMonthOfFiscalYear(int systemMonth, int fiscalYearEndMonth);

}  // namespace qm
