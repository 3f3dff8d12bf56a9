// Menu option "Rules for Offset Accounts": the client's rules listed, and a
// rule added, changed or deleted by typing it as the rules file holds it.
#pragma once

#include "frame/frame.h"

namespace qm {

void MaintainOffsetRules(Frame& f);

}  // namespace qm
