// The form routines through the scripted terminal: the screen they draw and
// the exact bytes they leave in the record.
#include "frame/forms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "records/mbf.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

// Keys after a test's own, so that a field asked once too often keeps its
// value instead of ending the test program for want of keys.
constexpr const char* kSpareKeys = "<ENTER><ENTER><ENTER>";

// A record holding one slot of every kind; bytes 26 and 27 belong to no slot.
constexpr int kRecordLength = 28;
// A form field names its slot by index here, from 0: Amount is slot 3. The offsets run on without
// gaps (7 + 3 = 10), so a write past one slot's end lands in the next. Tests that write Count
// directly use its offset, 18.
constexpr std::array<Field, 8> kSlots = {{
    {"Code", 0, 2, FieldKind::kText},
    {"Name", 2, 5, FieldKind::kText},
    {"Date", 7, 3, FieldKind::kRaw},
    {"Amount", 10, 8, FieldKind::kMbfDouble},
    {"Count", 18, 2, FieldKind::kInt16},
    {"Flag", 20, 1, FieldKind::kByte},
    {"Rate", 21, 4, FieldKind::kMbfSingle},
    {"Posted", 25, 1, FieldKind::kText},
}};
// Reached as mask 1 through the form's Formats. It is nine characters wide with the sign last, so
// -12.5 shows as "  $12.50-".
constexpr const char* kMoney = "$$###.##-";

MemFileEnv& WithSessionDirectory(MemFileEnv& mem) {
  mem.MakeDirectories("/h/SESSIONS");
  return mem;
}

// One program's frame in process, its keys from a key script.
struct Rig {
  // Members are built in the order of their declaration: mem before the drives that use it,
  // program (not listed, so empty) before the frame that refers to it. On destruction the frame
  // goes first, while the library its destructor calls still exists.
  explicit Rig(std::string_view keys)
      : drives(WithSessionDirectory(mem), "/h"),
        session(Session::Create("/h/SESSIONS/S1.SES")),
        terminal(ParseKeyScript(keys), TerminalState{}, ""),
        lib(session, mem, terminal),
        frame(lib, drives, program) {}

  std::string Row(int row) { return lib.screen().RowText(row); }
  uint64_t KeysUsed() const { return terminal.State().keyPosition; }

  MemFileEnv mem;
  DriveMap drives;
  Session session;
  ScriptedTerminal terminal;
  Library lib;
  ProgramDefinition program;
  Frame frame;
};

Bytes Slot(const std::array<uint8_t, kRecordLength>& record, int slot) {
  const Field& f = kSlots[static_cast<size_t>(slot)];
  return Bytes(record.begin() + f.offset, record.begin() + f.offset + f.width);
}

// Copies as many bytes as it is given, whatever the slot's width, so callers pass exactly a slot's
// worth.
void Put(std::array<uint8_t, kRecordLength>& record, int slot, const Bytes& bytes) {
  std::memcpy(record.data() + kSlots[static_cast<size_t>(slot)].offset, bytes.data(), bytes.size());
}

Bytes TextBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
Bytes Double(double v) {
  const auto b = EncodeMbfDouble(v);
  return Bytes(b.begin(), b.end());
}
Bytes Single(double v) {
  const auto b = EncodeMbfSingle(v);
  return Bytes(b.begin(), b.end());
}

TEST(FormShow, EachKindAtItsPositionAfterNumberAndLabel) {
  // The columns are label, slot index, screen position, kind, mask (an index into Formats, or
  // kYesNoMask), entry width and hook number. The number drawn before a label is the row's place
  // in this table from 1, not its slot: Plain is field 7 and reads slot 3, as Amount does, but
  // without the mask.
  const FormField table[] = {
      {"File Designation", 0, {4, 0}, FormKind::kText, 0, 2, 0},
      {"Date", 2, {4, 32}, FormKind::kDate, 0, 8, 0},
      {"Amount", 3, {5, 0}, FormKind::kDouble, 1, 9, 0},
      {"Count", 4, {6, 0}, FormKind::kInteger, 0, 5, 0},
      {"Flag", 5, {7, 0}, FormKind::kByte, 0, 3, 0},
      {"Rate", 6, {8, 0}, FormKind::kSingle, 0, 6, 0},
      {"Plain", 3, {9, 0}, FormKind::kDouble, 0, 9, 0},
      {"Posted", 7, {10, 0}, FormKind::kText, kYesNoMask, 1, 0},
  };
  std::array<uint8_t, kRecordLength> record{};
  Put(record, 0, TextBytes("AB"));
  Put(record, 2, {3, 5, 87});
  Put(record, 3, Double(-12.5));
  Put(record, 4, {7, 0});
  Put(record, 5, {65});
  Put(record, 6, Single(0.1));
  Put(record, 7, TextBytes("Y"));
  Rig rig("");
  Form form(rig.frame, table, kSlots, record.data());
  form.Formats = {{1, kMoney}};

  form.RunForm(FormMode::kShow);

  EXPECT_EQ(rig.Row(4), " 1) File Designation : AB" + std::string(7, ' ') + " 2) Date : 03/05/87");
  EXPECT_EQ(rig.Row(5), " 3) Amount :   $12.50-");
  EXPECT_EQ(rig.Row(6), " 4) Count :  7");
  // The byte 65 is shown as a number, not as the letter A. The extra blank is the place of the
  // sign, which -12.5 in row 9 fills.
  EXPECT_EQ(rig.Row(7), " 5) Flag :  65");
  EXPECT_EQ(rig.Row(8), " 6) Rate :  .1");
  EXPECT_EQ(rig.Row(9), " 7) Plain : -12.5");
  EXPECT_EQ(rig.Row(10), " 8) Posted : Y");
}

// The second number must blank out the first: " 5" written over "-12345" without that would leave
// " 52345". The longer text takes six columns although the field's width is 5, so the sign's
// column has to be covered too.
TEST(FormShow, ShorterPlainNumberCoversTheLongerOneShownBefore) {
  const FormField table[] = {{"Count", 4, {6, 0}, FormKind::kInteger, 0, 5, 0}};
  std::array<uint8_t, kRecordLength> record{};
  Rig rig("");
  Form form(rig.frame, table, kSlots, record.data());

  PutInt16(record.data() + 18, -12345);
  form.RunForm(FormMode::kShow);
  ASSERT_EQ(rig.Row(6), " 1) Count : -12345");
  PutInt16(record.data() + 18, 5);
  form.RunForm(FormMode::kShow);

  EXPECT_EQ(rig.Row(6), " 1) Count :  5");
}

TEST(FormClear, BlanksTextAndZeroesNumbersAndDatesOnlyInTheirSlots) {
  const FormField table[] = {
      {"Code", 0, {4, 0}, FormKind::kText, 0, 2, 0},     {"Name", 1, {5, 0}, FormKind::kText, 0, 5, 0},
      {"Date", 2, {6, 0}, FormKind::kDate, 0, 8, 0},     {"Amount", 3, {7, 0}, FormKind::kDouble, 1, 9, 0},
      {"Count", 4, {8, 0}, FormKind::kInteger, 0, 5, 0}, {"Flag", 5, {9, 0}, FormKind::kByte, 0, 3, 0},
      {"Rate", 6, {10, 0}, FormKind::kSingle, 0, 6, 0},  {"Posted", 7, {11, 0}, FormKind::kText, kYesNoMask, 1, 0},
  };
  std::array<uint8_t, kRecordLength> record;
  record.fill(0xEE);
  Rig rig("");
  Form form(rig.frame, table, kSlots, record.data());
  form.Formats = {{1, kMoney}};

  form.RunForm(FormMode::kClear);

  // Bytes 0 to 6 are blanks, 7 to 24 zeros (an MBF number of all zero bytes is 0), 25 a blank, and
  // 26 and 27 keep the 0xEE fill because no slot covers them.
  Bytes expected = TextBytes("       ");  // Code and Name
  expected.resize(26, 0);
  expected[25] = ' ';  // Posted
  expected.insert(expected.end(), {0xEE, 0xEE});
  EXPECT_EQ(Bytes(record.begin(), record.end()), expected);
  EXPECT_EQ(form.DateText, "00000000");

  form.RunForm(FormMode::kShow);
  EXPECT_EQ(rig.Row(6), " 3) Date : 00/00/00");
}

// One field entered on its own in a record filled with 0x11. `keys` holds what the entry should
// use and no more, since their number is checked; `stored` is the slot's whole content afterwards,
// padding included.
struct EntryCase {
  const char* name;
  int slot;
  FormKind kind;
  int mask;
  int width;
  const char* keys;
  Bytes stored;
  const char* shown;  // the field's row afterwards; nullptr: not checked
};

// Under the money mask a reply counts cents: 1250 becomes 12.50, and 12.50 becomes 0.125, shown as
// $.13. Date parts are read at characters 0, 3 and 6, so "3/5/87" gives 3, then "/8" and nothing,
// both 0. An integer reply of 32767.5, which rounds to 32768, is asked again, as is a negative
// one. A typed byte stops at 127.
TEST(FormEntry, RepliesStoredByKindOrAskedAgain) {
  const Bytes unchanged(8, 0x11);
  const EntryCase cases[] = {
      {"money typed in cents", 3, FormKind::kDouble, 1, 9, "1250<ENTER>", Double(12.5), " 1) Field :   $12.50"},
      {"money typed with a point", 3, FormKind::kDouble, 1, 9, "12.50<ENTER>", Double(0.125), " 1) Field :     $.13"},
      {"plain double", 3, FormKind::kDouble, 0, 9, "12.50<ENTER>", Double(12.5), " 1) Field :  12.5"},
      {"date parts at fixed places", 2, FormKind::kDate, 0, 8, "3/5/87<ENTER>", {3, 0, 0}, " 1) Field : 03/00/00"},
      {"date with two digits a part", 2, FormKind::kDate, 0, 8, "03/05/87<ENTER>", {3, 5, 87}, nullptr},
      {"date with other separators", 2, FormKind::kDate, 0, 8, "12-31-99<ENTER>", {12, 31, 99}, nullptr},
      {"date with a negative part", 2, FormKind::kDate, 0, 8, "-1/05/87<ENTER>01/05/87<ENTER>", {1, 5, 87}, nullptr},
      {"integer out of range",
       4,
       FormKind::kInteger,
       0,
       7,
       "32768<ENTER>-1<ENTER>32767.5<ENTER>32767<ENTER>",
       {0xFF, 0x7F},
       " 1) Field :  32767"},
      {"integer to the nearest, halves even", 4, FormKind::kInteger, 0, 5, "2.5<ENTER>", {2, 0}, nullptr},
      {"byte out of range", 5, FormKind::kByte, 0, 3, "128<ENTER>127<ENTER>", {127}, nullptr},
      {"byte to the nearest, halves even", 5, FormKind::kByte, 0, 3, "3.5<ENTER>", {4}, nullptr},
      {"single", 6, FormKind::kSingle, 0, 6, "0.1<ENTER>", Single(0.1), " 1) Field :  .1"},
      {"text blank-padded", 1, FormKind::kText, 0, 5, "AB<ENTER>", TextBytes("AB   "), " 1) Field : AB"},
      {"text cut to its slot", 1, FormKind::kText, 0, 8, "ABCDEFGH<ENTER>", TextBytes("ABCDE"), " 1) Field : ABCDE"},
      {"yes/no", 7, FormKind::kText, kYesNoMask, 3, "X<ENTER>yes<ENTER>y<ENTER>", TextBytes("Y"), nullptr},
      {"ENTER keeps the value", 3, FormKind::kDouble, 1, 9, "<ENTER>", unchanged, nullptr},
      {"F1 keeps the value", 1, FormKind::kText, 0, 5, "<F1>", Bytes(5, 0x11), nullptr},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FormField table[] = {{"Field", c.slot, {3, 0}, c.kind, c.mask, c.width, 0}};
    std::array<uint8_t, kRecordLength> record;
    record.fill(0x11);
    Rig rig(std::string(c.keys) + kSpareKeys);
    Form form(rig.frame, table, kSlots, record.data());
    form.Formats = {{1, kMoney}};

    form.RunForm(FormMode::kEnter);

    EXPECT_EQ(Slot(record, c.slot), c.stored);
    // An unwanted further question would take a spare ENTER and leave the stored bytes as they
    // were, so the key count is what gives it away.
    EXPECT_EQ(rig.KeysUsed(), ParseKeyScript(c.keys).size());
    EXPECT_EQ(form.StopEntry, 0);
    if (c.shown != nullptr) {
      EXPECT_EQ(rig.Row(3), c.shown);
    }
  }
}

TEST(FormEntry, RefusedReplyIsAskedAgainInTheSamePlace) {
  const FormField table[] = {{"Count", 4, {6, 0}, FormKind::kInteger, 0, 5, 1}};
  std::array<uint8_t, kRecordLength> record{};
  Rig rig(std::string("32768<ENTER>-1<ENTER>32767<ENTER>") + kSpareKeys);
  Form form(rig.frame, table, kSlots, record.data());
  std::vector<std::string> rowsSeen;
  // The hook runs before the range check, so it is called for the two refused replies as well and
  // can catch the row as it stood after each. Returning false raises no objection of its own.
  form.Hooks = {{1, [&](Frame&, Form&, int, Reply&) {
                   rowsSeen.push_back(rig.Row(6));
                   return false;
                 }}};

  form.EnterField(1);

  // A reply is echoed one blank after the colon, and "-1" must leave nothing of "32768" behind it.
  // The stored number is then drawn with a place for its sign, hence the second blank below.
  EXPECT_EQ(rowsSeen, (std::vector<std::string>{" 1) Count : 32768", " 1) Count : -1", " 1) Count : 32767"}));
  EXPECT_EQ(rig.Row(6), " 1) Count :  32767");
  EXPECT_EQ(GetInt16(record.data() + 18), 32767);
}

TEST(FormEntry, HooksSeeTheReplyAsTypedAndRefuseIt) {
  const FormField table[] = {
      {"Name", 1, {4, 0}, FormKind::kText, 0, 5, 1},
      {"Amount", 3, {5, 0}, FormKind::kDouble, 1, 9, 2},
  };
  std::array<uint8_t, kRecordLength> record{};
  Rig rig(std::string("BAD<ENTER>OK<ENTER>10001<ENTER>5000<ENTER>") + kSpareKeys);
  Form form(rig.frame, table, kSlots, record.data());
  form.Formats = {{1, kMoney}};
  std::vector<std::pair<int, std::string>> calls;
  form.Hooks = {
      {1,
       [&](Frame&, Form&, int field, Reply& reply) {
         calls.emplace_back(field, reply.text);
         return reply == "BAD";
       }},
      {2,
       [&](Frame&, Form& fm, int field, Reply& reply) {
         calls.emplace_back(field, reply.text);
         // The other way to refuse, beside returning true. 10001 is asked again and 5000 is stored
         // as 50. The hook does not set HookRejects back, so the form has to clear it before the
         // second reply, or 5000 would be refused as well.
         if (reply.value > 10000) fm.HookRejects = 1;  // cents, as typed
         return false;
       }},
  };

  form.RunForm(FormMode::kEnter);

  EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{1, "BAD"}, {1, "OK"}, {2, "10001"}, {2, "5000"}}));
  EXPECT_EQ(Slot(record, 1), TextBytes("OK   "));
  EXPECT_EQ(Slot(record, 3), Double(50));
}

TEST(FormEntry, F2EndsThePassAndTheNextPassStartsAfresh) {
  const FormField table[] = {
      {"Code", 0, {4, 0}, FormKind::kText, 0, 2, 0},
      {"Name", 1, {5, 0}, FormKind::kText, 0, 5, 0},
      {"Posted", 7, {6, 0}, FormKind::kText, 0, 1, 0},
  };
  std::array<uint8_t, kRecordLength> record{};
  Put(record, 0, TextBytes("AA"));
  Put(record, 1, TextBytes("BBBBB"));
  Put(record, 7, TextBytes("C"));
  // The first pass takes three keys: X, ENTER and F2. The second takes four, two ENTERs that keep
  // Code and Name and then Q with its ENTER, which makes the 7 checked at the end.
  Rig rig(std::string("X<ENTER><F2>"
                      "<ENTER><ENTER>Q<ENTER>") +
          kSpareKeys);
  Form form(rig.frame, table, kSlots, record.data());

  form.RunForm(FormMode::kEnter);

  EXPECT_EQ(form.StopEntry, 1);
  EXPECT_EQ(rig.KeysUsed(), 3u);  // the third field was not asked
  EXPECT_EQ(Slot(record, 0), TextBytes("X "));
  EXPECT_EQ(Slot(record, 1), TextBytes("BBBBB"));
  EXPECT_EQ(Slot(record, 7), TextBytes("C"));
  EXPECT_EQ(rig.Row(5), " 2) Name : BBBBB");

  form.RunForm(FormMode::kEnter);

  EXPECT_EQ(form.StopEntry, 0);
  EXPECT_EQ(rig.KeysUsed(), 7u);
  EXPECT_EQ(Slot(record, 0), TextBytes("X "));
  EXPECT_EQ(Slot(record, 1), TextBytes("BBBBB"));
  EXPECT_EQ(Slot(record, 7), TextBytes("Q"));
}

// Calls StoreField with replies made by hand, so the checks made during entry do not come in
// between. Numbers are taken from the value, the date from the text.
TEST(FormStore, ValueTheSlotCannotHoldIsOverflowAndChangesNothing) {
  struct Case {
    int slot;
    FormKind kind;
    const char* text;
    double value;
  };
  // 32767.5 fails because it rounds to the even 32768, and 1e39 is beyond the largest MBF single,
  // about 1.7e38. In the date the month is good and the day is not, so the parts must be checked
  // before the first is written.
  const Case cases[] = {
      {5, FormKind::kByte, "", 256},       {5, FormKind::kByte, "", -1},     {4, FormKind::kInteger, "", 32767.5},
      {4, FormKind::kInteger, "", -32769}, {6, FormKind::kSingle, "", 1e39}, {2, FormKind::kDate, "05/-1/87", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + c.text + " " + std::to_string(c.value));
    const FormField table[] = {{"Field", c.slot, {3, 0}, c.kind, 0, 8, 0}};
    std::array<uint8_t, kRecordLength> record;
    record.fill(0x11);
    const auto before = record;
    Rig rig("");
    Form form(rig.frame, table, kSlots, record.data());
    Reply reply;
    reply.text = c.text;
    reply.value = c.value;

    try {
      form.StoreField(1, reply);
      ADD_FAILURE() << "stored";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrOverflow);
    }
    EXPECT_EQ(record, before);
  }
}

// Loading gives back what the slot holds, not what was given: 2.5 in a byte returns as 2, 0.1 in a
// single as the nearest single. A double keeps 0.1 exactly, since the MBF double has more mantissa
// bits than the C++ one. Text is read as a number.
TEST(FormLoad, NumberOfEachKindReadsBackAsStored) {
  struct Case {
    int slot;
    FormKind kind;
    int mask;
    const char* text;
    double value;
    double loaded;
  };
  const Case cases[] = {
      {5, FormKind::kByte, 0, "", 2.5, 2},
      {4, FormKind::kInteger, 0, "", -5, -5},
      {6, FormKind::kSingle, 0, "", 0.1, RoundToSingle(0.1)},
      {3, FormKind::kDouble, 0, "", 0.1, 0.1},
      {3, FormKind::kDouble, 1, "", 1250, 12.5},
      {1, FormKind::kText, 0, " 42", 0, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.value));
    const FormField table[] = {{"Field", c.slot, {3, 0}, c.kind, c.mask, 8, 0}};
    std::array<uint8_t, kRecordLength> record{};
    Rig rig("");
    Form form(rig.frame, table, kSlots, record.data());
    form.Formats = {{1, kMoney}};
    Reply reply;
    reply.text = c.text;
    reply.value = c.value;
    form.StoreField(1, reply);

    EXPECT_EQ(form.LoadField(1), c.loaded);
  }
}

// The table is checked when the form is built, before a key is read or a byte written. Slot 8 is
// one past the last index, and a double needs 8 bytes where the Count slot has 2.
TEST(FormTable, FieldWithoutARoomySlotIsRefused) {
  std::array<uint8_t, kRecordLength> record{};
  Rig rig("");
  const FormField missing[] = {{"Field", 8, {3, 0}, FormKind::kText, 0, 5, 0}};
  const FormField narrow[] = {{"Field", 4, {3, 0}, FormKind::kDouble, 0, 5, 0}};
  EXPECT_THROW(Form(rig.frame, missing, kSlots, record.data()), std::invalid_argument);
  EXPECT_THROW(Form(rig.frame, narrow, kSlots, record.data()), std::invalid_argument);
}

}  // namespace
}  // namespace qm
