// Form routines: a maintenance screen shows one record as a numbered list of
// labelled fields and lets the user fill them in order or change any one.
//
// A program describes its fields once, in a table of FormField entries (its
// constant data); one set of routines clears, shows, reads and stores them.
// The values live in a record buffer (the raw bytes of a record, normally the
// buffer of the open data file); each form field names one of the record's
// fields, its "slot", and the field's kind says how typed text becomes the
// stored bytes and back.
//
// On the screen field i at its position (row, column) reads
//     " 1) File Designation : AB"
// i right-aligned in two places, ") ", the label, " : ", then the value,
// which therefore starts at column + label length + 7.  A field is typed one
// column to the left of where its value is shown.
//
// Replies while entering a field (EnterField):
//   ENTER alone   keeps the value;
//   F1 ("@")      keeps the value too: F1 means void or cancel, so it never
//                 writes "@" into a text or 0 into a number;
//   F2 ("*")      keeps the value and ends the pass (StopEntry = 1);
//   ESC           leaves the work for the menu, the record as it stands;
//   anything else is data.  It is asked again, at the same place, when the
//   field's hook refuses it, when a Y/N field gets anything but Y or N
//   (small letters are taken as capitals), when a byte field's value is not
//   0 to 127 or an integer field's is not 0 to 32767, or when the value
//   cannot be stored in the field at all (a 16-bit value rounding to 32768,
//   a negative part of a date).  An accepted reply is stored and the field
//   shown again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "records/record_format.h"

namespace qm {

// How a form field's value is stored in its slot.
enum class FormKind : int {
  kByte = 1,     // one byte: the character of the value
  kInteger = 2,  // 16-bit integer, low byte first
  kText = 3,     // fixed-width text, blank-padded
  kSingle = 4,   // 4-byte MBF real
  kDate = 5,     // 3 bytes: month, day, year as byte values
  kDouble = 8,   // 8-byte MBF real
};

// What RunForm does for each field.
enum class FormMode : int {
  kClear = 1,
  kShow = 2,
  kReadTable = 3,
  kEnter = 4,
};

// The mask of a text field that takes only "Y" or "N".
inline constexpr int kYesNoMask = 1;

// One entry of a form's table.
struct FormField {
  std::string label;        // shown before the value
  int slot;                 // index of the record field holding the value
  ScreenPosition position;  // where the field's number is shown
  FormKind kind;
  // Numbers: index of one of the program's display formats, 0 = none (a
  // format holding both "$" and "." makes it a money field, typed in cents).
  // Text: kYesNoMask for a Y/N field.  Dates: unused.
  int mask;
  int width;  // the most characters the user may type
  int hook;   // index of the program's check routine for replies, 0 = none
};

class Form;

// A program's check of `reply` (its number as typed) for field `field`
// (1-based).  Returns true to refuse it; setting form.HookRejects = 1
// refuses it too.  A hook may show its own message before the field is
// asked again, and may change the reply before it is stored (the entity
// name gets its "*").
using FormHook = std::function<bool(Frame& frame, Form& form, int field, Reply& reply)>;

class Form {
 public:
  // Binds the form to the program's frame, its field table (the constant
  // data, read at once as RunForm(FormMode::kReadTable) reads it), the
  // table of the record's fields (slot index -> offset and width in the
  // record) and the record buffer.  The table and the slots must outlive
  // the form.  Throws std::invalid_argument when a field names a slot that
  // does not exist or is too narrow for the field's kind.
  Form(Frame& frame, std::span<const FormField> table, std::span<const Field> slots, uint8_t* record);

  Frame& frame;
  std::span<const FormField> Table;   // the program's constant field data
  std::vector<FormField> FormFields;  // the fields as read: field i is FormFields[i - 1]
  std::span<const Field> Slots;
  uint8_t* Record;  // may be pointed at another buffer between calls
  // The program's display formats (index -> picture such as
  // "$$##,###,###.##-") and check routines, by the indices the table uses.
  std::map<int, std::string> Formats;
  std::map<int, FormHook> Hooks;

  // The variant that shows field 1 without a number: "  ) " before its
  // label, and field k >= 2 numbered k - 1 (the budget screen, where field
  // 1 is the account's name and the user types 1 to 12 for the months).
  bool FirstFieldUnnumbered = false;
  int StopEntry = 0;                  // set by F2 while entering; RunForm starts each pass with 0
  int HookRejects = 0;                // set by a hook to refuse the reply
  std::string DateText = "00000000";  // the last date text stored, padded to 8

  int FormFieldCount() const { return static_cast<int>(FormFields.size()); }
  // Field i, 1-based.  Throws std::out_of_range.
  const FormField& FieldAt(int i) const;

  // For i = first .. FormFieldCount(), the mode's routine for field i,
  // stopping early when StopEntry is set: clear (the field's value becomes
  // blank text, 0, or a date of three zero bytes), show, or enter.  Reading
  // the table (FormMode::kReadTable) takes the table again from its start,
  // undoing any change the program made to FormFields.  Throws
  // std::invalid_argument for another mode.
  void RunForm(FormMode mode, int first = 1);

  // Number, label and value of field i at its position.
  //   text     as stored, the whole slot;
  //   date     MM/DD/YY, each part the byte value with a leading zero;
  //   numbers  through the field's display format when it has one, else as
  //            PRINT shows them (sign place, digits, one blank).
  // The value is padded with blanks to the typed width (a plain number to
  // the typed width + 2), short of the end of the row, so that it covers the
  // reply echoed there and a longer plain number shown before.
  void ShowField(int i);

  // Reads field i from the user as described at the top of this file.
  void EnterField(int i);

  // Stores `reply` into field i's slot and returns the value stored (for a
  // number; 0 otherwise):
  //   text     the text, blank-padded or cut to the slot;
  //   date     the text padded with "0" to 8 characters (kept in DateText);
  //            characters 1-2, 4-5 and 7-8 read as numbers are month, day
  //            and year, whatever stands at 3 and 6: "3/5/87" is month 3,
  //            day 0, year 0, since every part is typed with two digits;
  //   numbers  in a money field the reply's number is first divided by 100
  //            (1250 is 12.50), then the byte (nearest integer, halves to
  //            even), the 16-bit integer (nearest), the single or the
  //            double.
  // A value its slot cannot hold (a byte outside 0-255, an integer outside
  // -32768..32767, a date part outside 0-255, a real beyond the MBF range)
  // is run-time error 6, overflow; then the record does not change.
  double StoreField(int i, const Reply& reply);

  // The value of field i: the byte, the integer, the single or the double;
  // a text field gives the number its text reads as (blank is 0).  Throws
  // std::invalid_argument for a date.
  double LoadField(int i) const;

 private:
  void ReadTable();
  void ClearField(int i);
  // Shows field i's number and label; the column its value starts at.
  int ShowLabel(int i);
  bool Accepts(int i, Reply& reply);
  const Field& SlotOf(const FormField& f) const;
  bool IsMoney(const FormField& f) const;
  double StoredNumber(const FormField& f) const;
  // The value of f as shown from `column`: padded to cover a reply.
  std::string ValueText(const FormField& f, int column) const;
  // The bytes field f takes for `reply`, and the value stored; false when
  // the slot cannot hold it.
  bool Encode(const FormField& f, const Reply& reply, std::vector<uint8_t>* bytes, double* stored) const;
};

}  // namespace qm
