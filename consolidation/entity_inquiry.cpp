/*
 * Shows one entity after another through a single record and form, clearing each away before the
 * next number is asked for.
 */
#include "consolidation/entity_inquiry.h"

#include <string>

namespace qm {
namespace {

constexpr int kPromptRow = 22;

}  // namespace

void EntityInquiry(Frame& f, ConsolidationState& state) {
  EntityFile entities = OpenEntityFile(f, state, LockMode::kShared);
  EntityRecord entity = EntityRecord::New(0);
  EntityForm form(f, entity.bytes.data());
  StartScreen(f, std::string(kEntityWord) + " File Inquiry");
  for (;;) {
    const int record = AskEntityOnFile(f, entities);
    if (record == 0) return;
    // Assigned into the object the form was built on, so the form shows the new entity without
    // being rebuilt.
    entity = entities.ReadEntity(record);
    ShowEntity(f, form, entity.EntityNumber());
    PromptOnRow(f, kPromptRow, std::string("Press ENTER to review another ") + kEntityWord + " :");
    f.InputLine();
    ClearFrom(f, 2);
  }
}

}  // namespace qm
