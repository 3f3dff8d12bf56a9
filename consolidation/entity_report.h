// Menu entry "Print Consolidation Entity Maintenance Report": the entities
// of a range, each with the fields of its form where the screen shows them.
#pragma once

#include <string>
#include <vector>

#include "consolidation/entity_form.h"
#include "consolidation/entity_screens.h"

namespace qm {

inline constexpr int kEntityReportWidth = 72;

void PrintEntityReport(Frame& f, ConsolidationState& state);

// The printed lines of one entity: "Entity # : n" at column 11, then one
// line per screen row of the form, each field at its screen column as its
// label, " : " and its value.  `fields` in screen order.
std::vector<std::string> EntityReportLines(const EntityRecord& entity, const std::vector<FormField>& fields,
                                           const Form& form);

}  // namespace qm
