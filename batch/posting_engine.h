// The posting engine: the passes that carry the batch into the payables and
// payroll files, the ledger and the month's posting journal, with no screen
// of its own.  What it does as it goes it tells a PostingProgress, the
// outcome of every line included; the posting screens (posting_screens.h)
// show that, and a test or a tool can drive the engine and read it.
//
// Crash safety: every record the run changes goes through the record
// transaction the engine holds, whose posting log lies beside the batch
// file; the group bounds are those of posting_groups.h.  The log's markers
// remember the lines whose payroll or payables part is applied while the
// ledger pass has not yet marked them posted (RecoverPosting reads them
// back), so running the posting again never applies that part twice.
#pragma once

#include <optional>
#include <set>

#include "batch/batch_context.h"
#include "batch/payroll_posting.h"
#include "batch/posting_progress.h"
#include "formats/ledger_file.h"
#include "frame/frame.h"
#include "frame/posting_recovery.h"
#include "records/record_transaction.h"

namespace qm {

// What an interrupted posting run left to its next run.
struct PostingResume {
  std::set<int> applied;  // lines whose payroll and payables part is applied
  int journalRecord = 0;  // the journal entry still being merged, if any
  int journalOffset = 0;
};

// Completes a posting interrupted by a crash, if its log says so, and tells
// the user in one line.  Called right after the batch file is opened.
PostingResume RecoverPosting(Frame& f);

// One posting run over the batch open alone as kBatchFile, the client's
// ledger closed.  The run's record transaction and its posting log live as
// long as the engine: the phases are called in order, PostPayroll,
// PostLedger, Finish.
class PostingEngine {
 public:
  PostingEngine(Frame& f, BatchContext& context, const PostingResume& resume, PostingProgress& progress);
  // What this workstation is doing goes back to nothing in particular.
  ~PostingEngine();
  PostingEngine(const PostingEngine&) = delete;
  PostingEngine& operator=(const PostingEngine&) = delete;

  // The two payroll passes, with the files they need opened and closed
  // again; a batch without check or payroll lines to post needs neither.
  void PostPayroll();
  // The ledger pass: every line not yet posted into its account and the
  // journal, its outcome told to the progress.  True when a line was
  // refused.
  bool PostLedger();
  // The ledger and the client record stamped with the date of the run, and
  // the log ended: nothing is left for a recovery.
  void Finish();

 private:
  void OpenPersonFiles();
  void ClosePersonFiles();

  Frame& f_;
  BatchContext& context_;
  const PostingResume& resume_;
  PostingProgress& progress_;
  RecordTransaction tx_;
  const PostingScope scope_;
  PayrollPassState payroll_;
  // The chart's account numbers, searched in memory: nobody adds or removes
  // an account while the run holds the ledger open (that takes it alone).
  // Alone on the files they are read once for both passes; shared, again
  // each time the ledger is opened.
  std::optional<AccountKeys> keys_;
};

// The sum of the balances of the ledger open as kLedgerFile (0 when it
// balances).
double LedgerBalanceSum(Frame& f);

// Deletes the batch file, every file of the run closed first.
void DeleteBatch(Frame& f);

}  // namespace qm
