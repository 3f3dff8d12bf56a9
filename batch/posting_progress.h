// What a posting run reports as it goes: where the payroll passes are, and
// the outcome of each line of the ledger pass.  The posting screens show it
// (the pass counter, the listing with each line's outcome); a run driven
// without a terminal may keep what it needs or nothing.
#pragma once

#include <string_view>

#include "formats/batch_file.h"

namespace qm {

// One line of the ledger pass, as the pass left it.
struct LineOutcome {
  int lineNo = 0;
  // Posted is "Y" (posted, or a memo line, which has no ledger account) or
  // "R" (refused: an account, vendor or employee not on file).
  const BatchLine& line;
  // The account's name, empty for a memo line, or the reason the line was
  // refused (">>> INVALID ACCOUNT NUMBER <<<"); valid until the next line.
  std::string_view accountName;

  bool Rejected() const { return line.Posted() != 'Y'; }
};

class PostingProgress {
 public:
  virtual ~PostingProgress() = default;
  // The payroll passes are about to run, the files of their first pass
  // open; and they have run.
  virtual void PayrollPassesStarting() {}
  virtual void PayrollPassesEnded() {}
  // Pass 1 (the accounts of check and payroll lines) or 2 (the payables
  // and payroll files) starts; has reached line `lineNo` (told often: the
  // one told decides how often it shows); has ended at its `lastLine`.
  virtual void PayrollPassStarted(int /*pass*/) {}
  virtual void PayrollPassAt(int /*lineNo*/) {}
  virtual void PayrollPassEnded(int /*lastLine*/) {}
  // The ledger pass has posted or refused a line.
  virtual void LineDone(const LineOutcome& /*outcome*/) {}
};

}  // namespace qm
