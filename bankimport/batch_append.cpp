/*
 * Writes the kept rows of an import plan to the batch and the sidecar in one record transaction.
 * Both refusals come before the transaction starts, so a refused plan changes neither file. After
 * that one loop numbers the new records from the files' current counts, builds a row's pair of
 * lines with BatchLinesOf and stores the cash line's number in the row's sidecar record.
 */
#include "bankimport/batch_append.h"

#include <cstring>

#include "bankimport/bank_amount.h"
#include "bankimport/file_slots.h"
#include "bankimport/import_sidecar.h"
#include "bankimport/row_fingerprint.h"
#include "records/record_transaction.h"

namespace qm {

namespace {

void FillSidecarRecord(uint8_t* record, const PlannedRow& row, const ImportPlan& plan, const ImportTarget& target,
                       int cashLine) {
  std::memset(record, ' ', kSidecarRecordLength);
  using namespace sidecar_fields;
  PutField(record, kStatus, "I");
  PutField(record, kFingerprint, row.fingerprint);
  PutField(record, kRowDate, row.row.date.SortText());
  const std::string cents = std::to_string(row.row.cents);
  // Padded on the left by hand to the field's 15 characters: -799 is four characters, so eleven
  // blanks go before it.
  PutField(record, kCents, std::string(kCents.width - cents.size(), ' ') + cents);
  PutField(record, kReference, row.row.reference);
  PutField(record, kProfile, plan.profile);
  PutField(record, kImportedOn, target.systemDate);
  PutField(record, kBatchLine, std::to_string(cashLine));
  PutField(record, kBankText, row.row.description);
}

}  // namespace

std::pair<BatchLine, BatchLine> BatchLinesOf(const PlannedRow& row, const std::string& cashAccount) {
  BatchLine cash = BatchLine::Blank();
  cash.SetSource(row.source);
  cash.SetEntryDate(row.row.date.BatchText());
  cash.SetReference(0);
  cash.SetDescription(BatchDescription(row.row));
  cash.SetAccountVerified('Y');
  // Copied before account and amount are set, so the shared fields match and posting can pair the
  // two lines.
  BatchLine offset = cash;
  // Whole cents to the batch's MBF double once, here.
  const double amount = static_cast<double>(row.row.cents) / 100;
  cash.SetLineAccount(cashAccount);
  cash.SetAmount(amount);
  offset.SetLineAccount(row.account);
  offset.SetAmount(-amount);
  return {cash, offset};
}

AppendResult AppendImport(RecordFiles& files, const ImportTarget& target, const ImportPlan& plan) {
  if (const std::string problem = plan.Problem(); !problem.empty()) throw ImportRefused(problem);
  AppendResult result;
  const int count = files.RecordCount(kBatchFile);
  result.firstLine = count + 1;
  result.lines = 2 * plan.Written();
  if (result.lines == 0) return result;
  // With 993 lines in the batch, 6 more end exactly at 999 and pass; with 994 they would reach
  // 1000 and are refused.
  if (count + result.lines > kLargestBatchLine) {
    throw ImportRefused("the batch holds " + std::to_string(count) + " lines; " + std::to_string(result.lines) +
                        " more would pass line " + std::to_string(kLargestBatchLine) +
                        ", the last the batch entry screen can reach: post the batch first");
  }
  RecordTransaction tx(files, target.dataPath, target.LogName());
  int line = count;
  int sidecar = files.RecordCount(kSidecarFile);
  for (const PlannedRow& row : plan.rows) {
    if (row.skip) continue;
    const auto [cash, offset] = BatchLinesOf(row, plan.cashAccount);
    cash.To(tx.Record(kBatchFile, ++line));
    tx.Changed(kBatchFile, line);
    offset.To(tx.Record(kBatchFile, ++line));
    tx.Changed(kBatchFile, line);
    FillSidecarRecord(tx.Record(kSidecarFile, ++sidecar), row, plan, target, line - 1);
    tx.Changed(kSidecarFile, sidecar);
  }
  tx.Commit();
  tx.Finish();
  return result;
}

}  // namespace qm
