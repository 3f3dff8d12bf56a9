// Writing an import: two batch lines per bank row and a sidecar record, in
// one record transaction.
//
// Each row becomes a line on the cash account (the bank's amount: a
// deposit a debit) and one on the offset account (the same amount the
// other way), sharing source, date and description so that posting makes
// them one journal entry.  Deposits are source 4 (CR) and withdrawals 5
// (JE), or the rule's source; never 1 (CK): a check line whose description
// reads as a number names a vendor, and a bank text such as "7-ELEVEN"
// would post to vendor 7 or be rejected.
//
// The lines and the sidecar records go through one record transaction whose
// log is the posting log beside the batch: the log is made durable before
// the batch changes, so a crash at any write leaves the batch as it was or
// with every new line (completed from the log by whatever opens the batch
// next), and the sidecar with it.  The batch file's end marker moves with
// the last line the record layer writes.
#pragma once

#include <stdexcept>
#include <string>

#include "bankimport/import_plan.h"
#include "bankimport/import_target.h"
#include "formats/batch_file.h"
#include "records/record_file.h"

namespace qm {

// The largest batch line: the entry screen's line number holds three
// digits, so a line past it could never be corrected or voided before
// posting.
inline constexpr int kLargestBatchLine = 999;

// Refused before anything is written.
class ImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The two lines of planned row `row`: the cash line, then the offset line.
std::pair<BatchLine, BatchLine> BatchLinesOf(const PlannedRow& row, const std::string& cashAccount);

struct AppendResult {
  int firstLine = 0;  // the first new batch line
  int lines = 0;      // lines added
};

// Appends the rows of `plan` that are not skipped to the batch open (alone)
// as kBatchFile, and their records to the sidecar open as kSidecarFile.
// Throws ImportRefused when the plan has a problem or the batch would grow
// past kLargestBatchLine; a failing write is the run-time error of the file
// layer, the transaction's log left for recovery.
AppendResult AppendImport(RecordFiles& files, const ImportTarget& target, const ImportPlan& plan);

}  // namespace qm
