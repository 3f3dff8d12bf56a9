/*
 * Checks the batch before it goes to the ledger. PostBatchWhenBalanced opens the batch alone, lets
 * ConfirmUnbalancedBatch compare its unposted sum with zero and ask the user if needed, then
 * closes it and runs UpdateLedger. Without a batch file it goes straight to UpdateLedger.
 */
#include "batch/balance_question.h"

#include <cmath>

#include "batch/batch_total.h"
#include "batch/file_slots.h"
#include "batch/posting.h"
#include "formats/batch_file.h"
#include "frame/client_selection.h"
#include "records/picture.h"

namespace qm {

double UnpostedBatchSum(Frame& f) { return BatchTotal(f.files, kBatchFile); }

bool ConfirmUnbalancedBatch(Frame& f) {
  const double sum = UnpostedBatchSum(f);
  // Half a cent absorbs the rounding of summed doubles.
  if (std::fabs(sum) < 0.005) return true;
  f.ClearScreen();
  std::string amount = FormatPicture(Frame::MoneyFormat, sum);
  amount.erase(0, amount.find_first_not_of(' '));
  amount.erase(amount.find_last_not_of(' ') + 1);
  f.PrintCentredAt(8, "The lines to be posted do not balance: they sum to " + amount + ".");
  f.PrintCentredAt(10, "Posting them would leave the ledger out of balance by that amount.");
  f.PromptRow = 13;
  f.PromptColumn = 10;
  f.PromptAt("Do you want to post the batch anyway (Y/N, ENTER = N) ? ");
  return f.AskYes();
}

void PostBatchWhenBalanced(Frame& f, BatchContext& context) {
  while (f.ClientState < 1) SelectClient(f);
  if (BatchFileExists(f)) {
    OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kAlone);
    const bool go = ConfirmUnbalancedBatch(f);
    // Closed before the answer is acted on, so a No does not leave the batch open.
    f.files.CloseDataFile(kBatchFile);
    if (!go) return;
  }
  UpdateLedger(f, context);
}

}  // namespace qm
