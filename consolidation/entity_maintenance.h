// Adding, changing and deleting consolidation entities.
#pragma once

#include "consolidation/entity_screens.h"
#include "frame/frame.h"

namespace qm {

// Menu entry "Perform Consolidation Entity File Maintenance": adding,
// changing and deleting entities through the 41-field form.  The file is
// held with the posting lock while changing (the entity changed is locked
// from before it is shown until it is written), alone otherwise.
//
// Validating an entity compacts its members (a percentage outside 1 to 100
// removes the member) and then refuses, until it is put right, a member
// whose designation is not in the client register or is named twice: such
// an entity could never be consolidated.
void MaintainEntities(Frame& f, ConsolidationState& state);

}  // namespace qm
