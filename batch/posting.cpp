#include "batch/posting.h"

#include "batch/file_slots.h"
#include "batch/posting_engine.h"
#include "batch/posting_screens.h"
#include "formats/batch_file.h"
#include "frame/client_selection.h"
#include "frame/posting_recovery.h"

namespace qm {

void UpdateLedger(Frame& f, BatchContext& context) {
  while (f.ClientState < 1) SelectClient(f);
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kAlone);
  f.ClearScreen();
  const PostingResume resume = RecoverPosting(f);
  if (f.files.RecordCount(kBatchFile) == 0) {
    ShowNoBatchToPost(f);
    return;
  }
  // A log set aside may stand for lines the ledger holds already.
  if (!PostDespiteSetAsideLogs(f, f.Designation)) return;
  ListingState listing = BeginPostingListing(f);
  PostingScreens screens(f, listing);
  // The engine's record transaction and posting log stay until the run's
  // last question is answered, the batch deleted or not.
  PostingEngine engine(f, context, resume, screens);
  engine.PostPayroll();
  const bool anyRejected = engine.PostLedger();
  EndPostingListing(f, listing);
  engine.Finish();
  AfterPosting(f, anyRejected);
}

}  // namespace qm
