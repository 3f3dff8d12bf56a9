/*
 * Releases batch lines at least four intervals behind.
 */
#include "batch/posting_groups.h"

#include "batch/file_slots.h"

namespace qm {

void ForgetLinesBehind(Frame& f, int r) {
  if (r % kForgetLinesEvery == 0 && r > 4 * kForgetLinesEvery)
    f.files.ForgetRecords(kBatchFile, 1, r - 4 * kForgetLinesEvery);
}

}  // namespace qm
