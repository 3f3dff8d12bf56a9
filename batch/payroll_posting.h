// The two payroll passes of the posting run: check lines into the vendors'
// payment totals, payroll lines into the employees' earnings and deduction
// histories.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "batch/batch_context.h"
#include "batch/posting_progress.h"
#include "formats/ledger_file.h"
#include "frame/frame.h"
#include "records/record_transaction.h"

namespace qm {

// What a batch line is to the passes.
enum class PersonLine { kNone, kCheck, kPayroll };

struct PayrollPassState {
  Frame& f;
  BatchContext& context;
  RecordTransaction& tx;
  // Lines whose payroll or payables part an interrupted run already applied.
  const std::set<int>& applied;
  // Told where each pass is.
  PostingProgress& progress;
  bool hasEmployees = false;
  bool hasVendors = false;
  bool payrollPosted = false;
  // The ledger's account numbers, searched in memory.
  const AccountKeys* keys = nullptr;
  // The batch is held alone: the lines pass 1 took (none of them can
  // change kind before pass 2), so pass 2 reads only those.
  std::vector<std::pair<int, PersonLine>> personLines{};
  bool personLinesFound = false;
};

// Pass 1 validates the accounts of check and payroll lines; pass 2 posts
// them to the payables and payroll files.
void PayrollPass(PayrollPassState& s, int pass);
// Whether any line not yet posted is a check or payroll line the passes
// would take (a batch of journal entries alone needs neither pass).
bool NeedsPayrollPasses(RecordTransaction& tx);

}  // namespace qm
