// The form routines: clearing, showing, reading and storing the fields of a
// record through a program's field table.
#include "frame/forms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "qmlib/screen/screen.h"
#include "records/binary_fields.h"
#include "records/mbf.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {

namespace {

// Bytes a kind needs in its slot (text takes whatever the slot holds).
int BytesOfKind(FormKind kind) {
  switch (kind) {
    case FormKind::kByte:
      return 1;
    case FormKind::kInteger:
      return 2;
    case FormKind::kText:
      return 0;
    case FormKind::kSingle:
      return 4;
    case FormKind::kDate:
      return 3;
    default:
      return 8;
  }
}

bool IsNumberKind(FormKind kind) { return kind != FormKind::kText && kind != FormKind::kDate; }

// A date reply as stored: padded with "0" to 8 characters, and cut there.
std::string PaddedDate(const std::string& text) {
  std::string date = text.substr(0, 8);
  date.resize(8, '0');
  return date;
}

// Month, day and year of a padded date: the numbers at characters 1-2, 4-5
// and 7-8, rounded as a character code is.
std::array<double, 3> DateParts(const std::string& date) {
  return {RoundHalfEven(Val(date.substr(0, 2))), RoundHalfEven(Val(date.substr(3, 2))),
          RoundHalfEven(Val(date.substr(6, 2)))};
}

// A date part as shown: two digits with a leading zero; a byte above 99 in
// full rather than cut to a different number.
std::string DatePart(uint8_t b) {
  std::string digits = std::to_string(b);
  return digits.size() < 2 ? "0" + digits : digits;
}

bool InRange(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

Form::Form(Frame& frameRef, std::span<const FormField> table, std::span<const Field> slots, uint8_t* record)
    : frame(frameRef), Table(table), Slots(slots), Record(record) {
  ReadTable();
}

const FormField& Form::FieldAt(int i) const {
  if (i < 1 || i > FormFieldCount()) throw std::out_of_range("form field " + std::to_string(i) + " does not exist");
  return FormFields[static_cast<size_t>(i - 1)];
}

void Form::ReadTable() {
  for (const FormField& f : Table) {
    if (f.slot < 0 || f.slot >= static_cast<int>(Slots.size()))
      throw std::invalid_argument("form field \"" + f.label + "\" names record field " + std::to_string(f.slot) +
                                  ", which the record does not have");
    if (Slots[static_cast<size_t>(f.slot)].width < BytesOfKind(f.kind))
      throw std::invalid_argument("form field \"" + f.label + "\" needs " + std::to_string(BytesOfKind(f.kind)) +
                                  " bytes; its record field is narrower");
  }
  FormFields.assign(Table.begin(), Table.end());
}

void Form::RunForm(FormMode mode, int first) {
  if (mode == FormMode::kReadTable) {
    ReadTable();
    return;
  }
  if (mode != FormMode::kClear && mode != FormMode::kShow && mode != FormMode::kEnter)
    throw std::invalid_argument("form mode " + std::to_string(static_cast<int>(mode)) + " does not exist");
  StopEntry = 0;
  for (int i = std::max(1, first); i <= FormFieldCount() && StopEntry == 0; ++i) {
    if (mode == FormMode::kClear)
      ClearField(i);
    else if (mode == FormMode::kShow)
      ShowField(i);
    else
      EnterField(i);
  }
}

void Form::ClearField(int i) {
  DateText = "00000000";
  StoreField(i, Reply{});
}

const Field& Form::SlotOf(const FormField& f) const { return Slots[static_cast<size_t>(f.slot)]; }

bool Form::IsMoney(const FormField& f) const {
  if (!IsNumberKind(f.kind) || f.mask <= 0) return false;
  const std::string& picture = Formats.at(f.mask);
  return picture.find('$') != std::string::npos && picture.find('.') != std::string::npos;
}

double Form::StoredNumber(const FormField& f) const {
  const uint8_t* p = SlotOf(f).in(Record);
  switch (f.kind) {
    case FormKind::kByte:
      return p[0];
    case FormKind::kInteger:
      return GetInt16(p);
    case FormKind::kSingle:
      return DecodeMbfSingle(p);
    default:
      return DecodeMbfDouble(p);
  }
}

std::string Form::ValueText(const FormField& f, int column) const {
  const Field& slot = SlotOf(f);
  std::string text;
  // At least as wide as what the user may type, so that the value covers a
  // reply echoed there; a plain number two more, for its sign place and
  // trailing blank, so that it also covers a longer number shown before.
  int least = f.width;
  if (f.kind == FormKind::kText) {
    text = GetField(Record, slot);
  } else if (f.kind == FormKind::kDate) {
    const uint8_t* p = slot.in(Record);
    text = DatePart(p[0]) + "/" + DatePart(p[1]) + "/" + DatePart(p[2]);
  } else if (f.mask > 0) {
    text = FormatPicture(Formats.at(f.mask), StoredNumber(f));
  } else {
    const double v = StoredNumber(f);
    text = f.kind == FormKind::kSingle ? StrSingle(v) + " " : PrintNumber(v);
    least += 2;
  }
  // The padding never runs past the end of the row, where printing wraps.
  const int room = Screen::kColumns - (column + frame.WindowColumn);
  const int padded = std::min(least, room);
  if (static_cast<int>(text.size()) < padded) text.resize(static_cast<size_t>(padded), ' ');
  return text;
}

int Form::ShowLabel(int i) {
  const FormField& f = FieldAt(i);
  frame.LocateAt(f.position.row, f.position.column);
  const std::string number = !FirstFieldUnnumbered ? FormatPicture("##", i)
                             : i == 1              ? std::string("  ")
                                                   : FormatPicture("##", i - 1);
  frame.Print(number + ") " + f.label + " : ");
  return f.position.column + static_cast<int>(f.label.size()) + 7;
}

void Form::ShowField(int i) {
  const int column = ShowLabel(i);
  frame.LocateAt(FieldAt(i).position.row, column);
  frame.Print(ValueText(FieldAt(i), column));
}

void Form::EnterField(int i) {
  const FormField& f = FieldAt(i);
  for (;;) {
    const int column = ShowLabel(i);
    // The reply is typed one column left of the value and echoed one column
    // right of where typing starts; blank the value's area first so that
    // neither the old value nor a refused reply shows beside the new one.
    frame.LocateAt(f.position.row, column);
    frame.Print(std::string(ValueText(f, column).size(), ' '));
    Reply reply = frame.InputField({f.position.row, column - 1}, f.width);
    if (reply == "*") {
      StopEntry = 1;
      ShowField(i);
      return;
    }
    if (reply.empty() || reply == "@") {
      ShowField(i);
      return;
    }
    if (!Accepts(i, reply)) continue;
    StoreField(i, reply);
    ShowField(i);
    return;
  }
}

bool Form::Accepts(int i, Reply& reply) {
  const FormField& f = FieldAt(i);
  HookRejects = 0;
  if (f.hook != 0 && Hooks.at(f.hook)(frame, *this, i, reply)) HookRejects = 1;
  if (HookRejects != 0) return false;
  if (f.kind == FormKind::kText && f.mask == kYesNoMask) {
    reply.text = Capitals(reply.text);
    if (reply != "Y" && reply != "N") return false;
  }
  if (f.kind == FormKind::kByte && !(reply.value >= 0 && reply.value < 128)) return false;
  if (f.kind == FormKind::kInteger && !(reply.value >= 0 && reply.value < 32768)) return false;
  std::vector<uint8_t> bytes;
  double stored = 0;
  return Encode(f, reply, &bytes, &stored);
}

bool Form::Encode(const FormField& f, const Reply& reply, std::vector<uint8_t>* bytes, double* stored) const {
  const Field& slot = SlotOf(f);
  if (f.kind == FormKind::kText) {
    const std::string text = PadText(reply.text, static_cast<size_t>(slot.width));
    bytes->assign(text.begin(), text.end());
    return true;
  }
  if (f.kind == FormKind::kDate) {
    bytes->clear();
    for (const double part : DateParts(PaddedDate(reply.text))) {
      if (!InRange(part, 0, 255)) return false;
      bytes->push_back(static_cast<uint8_t>(part));
    }
    return true;
  }
  const double v = IsMoney(f) ? reply.value / 100 : reply.value;
  *stored = v;
  switch (f.kind) {
    case FormKind::kByte: {
      const double n = RoundHalfEven(v);
      if (!InRange(n, 0, 255)) return false;
      bytes->assign(1, static_cast<uint8_t>(n));
      return true;
    }
    case FormKind::kInteger: {
      const double n = RoundHalfEven(v);
      if (!InRange(n, -32768, 32767)) return false;
      bytes->assign(2, 0);
      PutInt16(bytes->data(), static_cast<int>(n));
      return true;
    }
    default: {
      // The MBF encoders refuse a value beyond their range with error 6.
      bytes->assign(static_cast<size_t>(BytesOfKind(f.kind)), 0);
      try {
        if (f.kind == FormKind::kSingle)
          EncodeMbfSingle(v, bytes->data());
        else
          EncodeMbfDouble(v, bytes->data());
      } catch (const RunTimeError&) {
        return false;
      }
      return true;
    }
  }
}

double Form::StoreField(int i, const Reply& reply) {
  const FormField& f = FieldAt(i);
  std::vector<uint8_t> bytes;
  double stored = 0;
  if (!Encode(f, reply, &bytes, &stored))
    throw RunTimeError(kErrOverflow, "", "the value does not fit the field \"" + f.label + "\"");
  std::memcpy(SlotOf(f).in(Record), bytes.data(), bytes.size());
  if (f.kind == FormKind::kDate) DateText = PaddedDate(reply.text);
  return IsNumberKind(f.kind) ? stored : 0;
}

double Form::LoadField(int i) const {
  const FormField& f = FieldAt(i);
  if (f.kind == FormKind::kDate) throw std::invalid_argument("form field \"" + f.label + "\" is a date");
  return f.kind == FormKind::kText ? Val(GetField(Record, SlotOf(f))) : StoredNumber(f);
}

}  // namespace qm
