// Menu option "Import a Bank Statement": a bank's CSV read under its
// profile, the rows placed by the client's rules, the preview, and on
// "Write these lines to the batch" the lines added to the client's batch.
#pragma once

#include "frame/frame.h"

namespace qm {

void ImportBankStatement(Frame& f);

}  // namespace qm
