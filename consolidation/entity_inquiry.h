// Looking at consolidation entities one after another.
#pragma once

#include "consolidation/entity_screens.h"
#include "frame/frame.h"

namespace qm {

// Menu entry "Make Consolidation Entity File Inquiry": one entity after
// another, until the number is left empty.
void EntityInquiry(Frame& f, ConsolidationState& state);

}  // namespace qm
