// Looking at, adding, changing and deleting consolidation entities.
#pragma once

#include "consolidation/entity_screens.h"
#include "frame/frame.h"

namespace qm {

// Menu entry "Make Consolidation Entity File Inquiry": one entity after
// another, until the number is left empty.
void EntityInquiry(Frame& f, ConsolidationState& state);

// Menu entry "Perform Consolidation Entity File Maintenance": adding,
// changing and deleting entities through the 41-field form.  The file is
// held with lock mode 3 while changing (the entity changed is locked from
// before it is shown until it is written), 7 otherwise.
//
// Validating an entity compacts its members (a percentage outside 1 to 100
// removes the member) and then refuses, until it is put right, a member
// whose designation is not in the client register or is named twice: such
// an entity could never be consolidated.
void MaintainEntities(Frame& f, ConsolidationState& state);

}  // namespace qm
