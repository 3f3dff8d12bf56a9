// Posting the batch: "Update General Ledger For Batch Transactions".
//
// Every unposted line is carried, first, into the payables (check lines:
// the vendor's payment total) and the payroll files (payroll lines: the
// employee's earnings and deduction histories), then into its ledger
// account and the month's posting journal; every line is listed with its
// outcome, the ledger and the client record are stamped with the date, and
// a batch that posted without rejections may be deleted.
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

#include <set>
#include <string>

#include "batch/batch_context.h"
#include "frame/frame.h"
#include "records/record_transaction.h"

namespace qm {

// The menu option.
void UpdateLedger(Frame& f, BatchContext& context);

// Alone on the files, a group of the posting is written once its records
// take this much memory (or it holds kMaxLinesPerGroup lines): each group
// costs a sync of the log and of every file it writes, and at a few
// megabytes the run stays small beside the files it posts to.
constexpr size_t kGroupMemory = size_t{4} << 20;
constexpr int kMaxLinesPerGroup = 1 << 17;

// What an interrupted posting run left to its next run.
struct PostingResume {
  std::set<int> applied;  // lines whose payroll and payables part is applied
  int journalRecord = 0;  // the journal entry still being merged, if any
  int journalOffset = 0;
};

// Completes a posting interrupted by a crash, if its log says so, and tells
// the user in one line.  Called right after the batch file is opened.
PostingResume RecoverPosting(Frame& f);

// Every pass of a posting reads the batch from its first line to its last:
// called for each line r, it lets the memory of the lines well behind it go
// (behind the group being posted, which its writing reads again) every few
// thousand lines, so a large batch never sits in memory whole.
void ForgetLinesBehind(Frame& f, int r);
constexpr int kForgetLinesEvery = 4096;

// The posting's rounding to whole cents.
double ToCents(double v);
// The part of x that still counts as limited wages, given the limited
// wages so far (L), the letter T's total (T) and the wage limit.
double LimitedPart(double x, double limitedSoFar, double letterTTotal, double wageLimit);

}  // namespace qm
