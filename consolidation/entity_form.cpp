/*
 * Lays the entity record out as a form tied to the stored bytes. One table, computed from the
 * member number, gives each field its slot, screen position and mask; the constructor adds the
 * formats and the name's hook and then reads that table in. Labels and typed widths are set on the
 * form's own fields, so the shared table keeps the widths of the record.
 */
#include "consolidation/entity_form.h"

#include <algorithm>
#include <array>

#include "consolidation/entity_file.h"

namespace qm {
namespace {

constexpr int kPercentMask = 4;

std::array<FormField, kEntityFormFields> MakeTable() {
  std::array<FormField, kEntityFormFields> table{};
  table[0] = {"ENTITY NAME", 1, {4, 9}, FormKind::kText, 0, kEntityNameWidth, kEntityNameHook};
  for (int j = 1; j <= kMaxMembers; ++j) {
    // Five members to a column, three rows apart: member 7 gets column 20 * (6 / 5) = 20 and row 6
    // + 3 * (6 % 5) = 9, with its percentage on row 10.
    const int column = 20 * ((j - 1) / 5);
    const int row = 6 + 3 * ((j - 1) % 5);
    table[static_cast<size_t>(2 * j - 1)] = {
        "", entity_fields::DesignationSlot(j), {row, column}, FormKind::kText, 0, kMemberDesignationWidth, 0};
    table[static_cast<size_t>(2 * j)] = {
        "% Own ", entity_fields::PercentSlot(j), {row + 1, column}, FormKind::kInteger, kPercentMask, 3, 0};
  }
  return table;
}

}  // namespace

std::span<const FormField> EntityFormTable() {
  // Static because the span returned has to outlive the call.
  static const std::array<FormField, kEntityFormFields> table = MakeTable();
  return table;
}

EntityForm::EntityForm(Frame& programFrame, uint8_t* record)
    : Form(programFrame, EntityFormTable(), entity_fields::kEntityFields, record) {
  Formats = {{1, "$$#,###,###.##-"}, {2, "######"}, {3, "$$#####.##-"}, {kPercentMask, "###"}};
  // The reply is stored as typed with "*" after it, the way every name of
  // the system is kept.
  Hooks[kEntityNameHook] = [](Frame&, Form&, int, Reply& reply) {
    reply.text += '*';
    return false;
  };
  ReadTable();
}

void EntityForm::ReadTable() {
  RunForm(FormMode::kReadTable);
  for (int j = 1; j <= kMaxMembers; ++j) {
    FormField& designation = FormFields[static_cast<size_t>(2 * j - 1)];
    designation.label = "Co.#  ";
    // ClientRegisterLookup::Find refuses a designation of more than two characters.
    designation.width = 2;
  }
}

std::vector<FormField> FieldsInScreenOrder(const Form& form) {
  // Sorts a copy: row 6 then gives members 1, 6, 11 and 16 in turn, while the form itself keeps
  // the order by member.
  std::vector<FormField> fields = form.FormFields;
  std::stable_sort(fields.begin(), fields.end(),
                   [](const FormField& a, const FormField& b) { return a.position < b.position; });
  return fields;
}

}  // namespace qm
