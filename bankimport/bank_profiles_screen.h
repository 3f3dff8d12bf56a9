// Menu option "Bank Profiles": the installation's profiles, one added,
// changed setting by setting, or deleted; kept in the profiles file.
#pragma once

#include "frame/frame.h"

namespace qm {

void MaintainBankProfiles(Frame& f);

}  // namespace qm
