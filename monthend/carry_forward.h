// Carrying the old month's ending balances into the current month's ledger
// (the second step of the two-step month start, new-month methods 3 and 4).
//
// Every account of the old ledger in use adds its Balance to the current
// account of the same number (found by binary search), or, when the
// current chart has no such account, to the unmatched total.  Then every
// current account i of 2..L becomes
//   UnclosedBalance = UnclosedBalance - Balance + Carried[i] + PeriodActivity
//   Balance         = Carried[i] + PeriodActivity
// (the old Balance in the first line), so its own activity of the new month
// stays on top of what the old month ended with, and an account new this
// month holds its activity alone.  An unmatched total beyond 0.005 is booked
// on the error adjustment account "zzzzzzzzzz" (appended as record L + 1
// when missing), whose Balance becomes that total.
//
// The carried table has one place per record of the current ledger, so a
// ledger of any size is carried.  Nothing is written here: every changed
// record goes into the caller's record transaction, which writes them all
// or none.
#pragma once

#include "records/record_file.h"
#include "records/record_transaction.h"

namespace qm {

inline constexpr const char* kErrorAccountNumber = "zzzzzzzzzz";
inline constexpr const char* kErrorAccountName = "ERROR ADJUSTMENT ACCOUNT";
// An unmatched total at or below this creates no error adjustment.
inline constexpr double kUnmatchedTolerance = 0.005;

struct CarryForwardResult {
  int accounts = 0;           // current accounts rebuilt (records 2..L)
  double unmatched = 0;       // UnmatchedTotal
  bool errorBooked = false;   // the unmatched total went to "zzzzzzzzzz"
  bool errorCreated = false;  // ... which was appended for it
};

// The old ledger is open as `oldFile`, the current one as `currentFile`
// (held so that nobody changes it meanwhile); `lockRecords` takes record
// locks for the changed records (not needed when the file is held alone).
CarryForwardResult CarryBalancesForward(RecordFiles& files, int oldFile, int currentFile, RecordTransaction& tx,
                                        bool lockRecords);

}  // namespace qm
