// The entity form: the 41 fields of an entity record on the screen, the
// name and the designation and percentage of each of the 20 members.
//
//   field 1       "ENTITY NAME" at row 4, column 9, text of 30
//   field 2j      member j's designation (6 wide in the record, 2 typed)
//   field 2j + 1  member j's percentage, one row below, "###"
// Members 1-5, 6-10, 11-15 and 16-20 stand in columns 0, 20, 40 and 60, on
// rows 6, 9, 12, 15 and 18 within their column.
#pragma once

#include <span>
#include <vector>

#include "frame/forms.h"

namespace qm {

inline constexpr int kEntityFormFields = 41;
// The check routine of the name: a name typed is stored followed by "*".
inline constexpr int kEntityNameHook = 1;

// The table as the program keeps it: the designation fields without a
// label and 6 wide, as in the record.
std::span<const FormField> EntityFormTable();

// The form on `record`, its table read and the designation fields given
// their label "Co.#  " and the width of 2 typed characters, with the
// program's display formats and the name's hook.
class EntityForm : public Form {
 public:
  EntityForm(Frame& programFrame, uint8_t* record);
  // Reads the table again (undoing a reordering) and labels the members.
  void ReadTable();
};

// The fields of the form in screen order: by row, then by column.
std::vector<FormField> FieldsInScreenOrder(const Form& form);

}  // namespace qm
