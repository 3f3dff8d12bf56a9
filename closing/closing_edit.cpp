/*
 * Shows one existing closing or reversing entry on a numbered-field screen and lets the user
 * change or delete it. The form works directly on the bytes of the chosen slot's entry, so changes
 * alter the record in memory first. Edit takes field numbers until ENTER finds the entry balanced,
 * then writes it and releases the slot; Delete asks once, and releases the slot whatever the
 * answer. Typed accounts are looked up in the ledger under kLedgerFile, which must be open
 * beforehand.
 */
#include "closing/closing_edit.h"

#include <array>

#include "closing/closing_common.h"
#include "closing/closing_replies.h"
#include "formats/ledger_file.h"
#include "frame/forms.h"
#include "records/picture.h"

namespace qm::closing {
namespace {

namespace cf = closing_fields;

constexpr int kQuestionRow = 22;
constexpr int kMessageRow = 23;
constexpr int kFirstLineRow = 6;

// Slot k of the form is the record's field k: 1-11 the lines' accounts,
// 12-22 their amounts (slot 0 names nothing the form uses).
constexpr std::array<Field, 23> MakeSlots() {
  std::array<Field, 23> slots{};
  slots[0] = cf::kUsedLength;
  for (int i = 1; i <= kClosingLines; ++i) {
    slots[static_cast<size_t>(i)] = cf::kLineAccount[i];
    slots[static_cast<size_t>(i + kClosingLines)] = cf::kLineAmount[i];
  }
  return slots;
}
constexpr std::array<Field, 23> kSlots = MakeSlots();

constexpr int kAccountHook = 1;
constexpr int kMoneyMask = 1;

std::vector<FormField> MakeTable() {
  std::vector<FormField> table;
  for (int i = 1; i <= kClosingLines; ++i)
    table.push_back({"Acct.#", i, {kFirstLineRow - 1 + i, 20}, FormKind::kText, 0, 10, kAccountHook});
  for (int i = 1; i <= kClosingLines; ++i)
    table.push_back(
        {"Amount", kClosingLines + i, {kFirstLineRow - 1 + i, 48}, FormKind::kDouble, kMoneyMask, 13, kAccountHook});
  return table;
}
const std::vector<FormField>& Table() {
  static const std::vector<FormField> table = MakeTable();
  return table;
}

// The screen of one entry: its description, type, period and status, and
// its eleven lines through the form routines.
class EntryScreen {
 public:
  EntryScreen(Frame& f, ChosenSlot& slot, std::string_view title)
      : f_(f), slot_(slot), title_(title), form_(f, Table(), kSlots, slot.entry.bytes.data()) {
    form_.Formats[kMoneyMask] = "$$###,######.##-";
    // The hook keeps a pointer to this object, so an EntryScreen must stay where it was built
    // while its form is in use.
    form_.Hooks[kAccountHook] = [this](Frame&, Form&, int field, Reply& reply) { return Refuses(field, reply); };
  }

  void Draw() {
    ShowHeader(f_, title_);
    DrawTop();
    for (int i = 1; i <= kClosingLines; ++i) At(f_, kFirstLineRow - 1 + i, 9, "Line " + FormatPicture("##", i));
    form_.RunForm(FormMode::kShow);
  }

  void DrawTop() {
    const ClosingEntry& e = slot_.entry;
    ClearRow(f_, 3);
    ClearRow(f_, 4);
    // An even record number alone makes the entry REVERSING; type R adds the suffix only on an odd
    // record.
    const std::string type =
        slot_.reversing() ? "REVERSING" : std::string("CLOSING") + (e.EntryType() == 'R' ? "...AUTO-REVERSES" : "");
    At(f_, 3, 8, "23) Description : " + e.UserText());
    At(f_, 3, 44, "24) Type : " + type);
    At(f_, 4, 0, "25) Period : " + std::string(e.Period() == 'A' ? "ANNUAL" : "MONTHLY"));
    At(f_, 4, 44,
       "Status : " + std::string(e.NotYetPosted() > 0 ? "Not yet posted this period" : "Already posted this period"));
  }

  void Edit() {
    for (;;) {
      ClearRow(f_, kQuestionRow);
      At(f_, kQuestionRow, 2, "Press ENTER to validate the above (or enter field # for changes) ? ");
      const int field = EntryFieldOf(f_.InputLine());
      if (field >= 1 && field <= 22) {
        form_.EnterField(field);
        // Takes away a refusal message that Refuses may have left on this row.
        ClearRow(f_, kMessageRow);
        continue;
      }
      if (field >= 23) {
        EditTopField(field);
        DrawTop();
        continue;
      }
      ClosingEntry& e = slot_.entry;
      // The form changes the record's bytes directly, so Recount runs before the balance is judged
      // and the record written.
      e.Recount();
      if (!e.Balanced()) {
        f_.Bell();
        ClearRow(f_, kQuestionRow);
        At(f_, kQuestionRow, 2, ">>> This entry is not balanced - press ENTER to correct : ");
        f_.InputLine();
        form_.RunForm(FormMode::kShow);
        continue;
      }
      ClosingEntryFile(f_.files, kClosingFile).Write(slot_.record, e);
      ReleaseSlot(f_, slot_);
      return;
    }
  }

  void Delete() {
    At(f_, 18, 2, "Do you want to DELETE this entry ? ");
    if (f_.AskYes()) {
      slot_.entry.MarkDeleted();
      ClosingEntryFile(f_.files, kClosingFile).Write(slot_.record, slot_.entry);
      ReleaseSlot(f_, slot_);
      At(f_, 20, 2, "ENTRY DELETED...Press ENTER to continue : ");
      f_.InputLine();
      return;
    }
    // Answering no must still give up the record lock, or the slot would stay held.
    ReleaseSlot(f_, slot_);
  }

 private:
  // The screen's own check of a typed value: an account must be in the
  // ledger, an amount must be a number.
  bool Refuses(int field, const Reply& reply) {
    // True turns the value down. Fields 1-11 are accounts, padded to ten characters for the
    // search; the higher ones are amounts.
    if (field <= kClosingLines) {
      const SearchResult found = LedgerFile(f_.files, kLedgerFile).FindAccount(PadText(reply.text, 10));
      return !found.found;
    }
    if (IsAmountText(reply.text)) return false;
    f_.Bell();
    ClearRow(f_, kMessageRow);
    At(f_, kMessageRow, 2, ">>> The amount must be a number <<<");
    return true;
  }

  // One character at (row, column); empty keeps the value.
  char AskLetter(int row, int column, std::string_view allowed) {
    for (;;) {
      const Reply reply = f_.InputField({row, column}, 1);
      // Zero tells EditTopField to keep the old value.
      if (reply.IsCommand()) return 0;
      if (const char c = LetterOf(reply, allowed)) return c;
      f_.Bell();
    }
  }

  void EditTopField(int field) {
    ClosingEntry& e = slot_.entry;
    if (field == 23) {
      const Reply reply = f_.InputField({3, 25}, 16);
      if (!reply.IsCommand()) e.SetUserText(reply.text);
    } else if (field == 24) {
      if (const char c = AskLetter(3, 54, "CR")) e.SetEntryType(c);
    } else if (field == 25) {
      // Eight blanks from column 12 wipe the old word, as MONTHLY runs from column 13 to 19.
      // DrawTop writes the word again even when no letter was chosen.
      At(f_, 4, 12, std::string(8, ' '));
      if (const char c = AskLetter(4, 12, "AM")) e.SetPeriod(c);
    }
  }

  Frame& f_;
  ChosenSlot& slot_;
  std::string title_;
  Form form_;
};

}  // namespace

void EditEntry(Frame& f, ChosenSlot& slot, std::string_view title) {
  EntryScreen screen(f, slot, title);
  screen.Draw();
  screen.Edit();
}

void DeleteEntry(Frame& f, ChosenSlot& slot, std::string_view title) {
  EntryScreen screen(f, slot, title);
  screen.Draw();
  screen.Delete();
}

}  // namespace qm::closing
