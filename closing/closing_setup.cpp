/*
 * Runs the sub-menu of actions on closing entries: choose an action, lock the closing file as it
 * requires, then ask for entry numbers until an empty answer. AskEntryNumber turns a number into a
 * ChosenSlot that already suits the action, free for adding and in use for the others, and
 * RunAction hands it to the function that does the work. The closing file may be absent
 * throughout, so its use here is guarded by IsOpen.
 */
#include "closing/closing_setup.h"

#include <optional>

#include "closing/closing_add.h"
#include "closing/closing_common.h"
#include "closing/closing_edit.h"
#include "closing/closing_replies.h"
#include "frame/ask_choice.h"

namespace qm {
namespace {

using namespace closing;

// The values index kActionText and kLockOf and follow the order of the menu choices, so all of
// these must change together.
enum Action : int { kAdd = 1, kEditClosing, kEditReversing, kDeleteClosing, kDeleteReversing };

constexpr const char* kActionText[] = {
    "",
    "Add a New Closing Entry",
    "Edit a Closing Entry",
    "Edit a Reversing Entry",
    "Delete a Closing Entry",
    "Delete a Reversing Entry",
};
// Adding, which can lengthen the file, takes kAlone; editing and deleting work on existing records
// and take kPosting.
constexpr LockMode kLockOf[] = {LockMode::kNone,    LockMode::kAlone,   LockMode::kPosting,
                                LockMode::kPosting, LockMode::kPosting, LockMode::kPosting};

bool OnReversing(int action) { return action == kEditReversing || action == kDeleteReversing; }

// The entry-number question of every action; nothing on an empty answer.
std::optional<ChosenSlot> AskEntryNumber(Frame& f, int action) {
  for (;;) {
    ShowHeader(f, kActionText[action]);
    At(f, 4, 2, "What is the closing entry number ? ");
    const Reply reply = f.InputLine();
    // Tested before the number is judged, because an empty reply would otherwise count as a
    // refused number and the question could not be left.
    if (reply.empty()) return std::nullopt;
    const int n = EntryNumberOf(reply);
    if (n == 0) {
      f.InvalidEntry(0);
      continue;
    }
    ChosenSlot slot;
    slot.n = n;
    // Entry 5 is record 11 as a closing entry and record 10 as a reversing one.
    slot.record = OnReversing(action) ? ReversingRecordOf(slot.n) : ClosingRecordOf(slot.n);
    slot.entry = ClosingEntry::BlankSlot();
    // Without a file yet every slot is free (the first entry saved makes it).
    if (f.files.IsOpen(kClosingFile) && slot.record <= f.files.RecordCount(kClosingFile)) {
      f.files.ReadRecord(kClosingFile, slot.record);
      // The lock outlasts this function when the slot is returned, with slot.locked recording it.
      // Both refusals below release the slot before asking again.
      if (f.ShareMode > 0) {
        f.files.LockRecord(kClosingFile, slot.record);
        slot.locked = true;
      }
      slot.entry = ClosingEntry::From(f.files.Buffer(kClosingFile));
    }
    const bool inUse = slot.entry.InUse();
    if (action == kAdd && inUse) {
      ReleaseSlot(f, slot);
      ShowSlotInUse(f, slot.entry);
      continue;
    }
    if (action != kAdd && !inUse) {
      ReleaseSlot(f, slot);
      f.InvalidEntry(0);
      continue;
    }
    return slot;
  }
}

void RunAction(Frame& f, int action) {
  for (;;) {
    std::optional<ChosenSlot> slot = AskEntryNumber(f, action);
    if (!slot) return;
    switch (action) {
      case kAdd:
        AddEntry(f, *slot, kActionText[action]);
        break;
      case kEditClosing:
      case kEditReversing:
        EditEntry(f, *slot, kActionText[action]);
        break;
      default:
        DeleteEntry(f, *slot, kActionText[action]);
        break;
    }
  }
}

}  // namespace

void SetUpClosingEntries(Frame& f) {
  EnsureClient(f);
  OpenLedger(f, LockMode::kShared);
  // Only a file that is there is opened: asking for entry numbers makes no
  // file, the first entry saved does (AddEntry).
  OpenClosingFile(f, LockMode::kShared, false);
  for (;;) {
    ShowHeader(f, "Set-Up or Edit Closing Entries");
    const int action = ChooseFrom(f, "WHAT DO YOU WANT TO DO",
                                  {kActionText[1], kActionText[2], kActionText[3], kActionText[4], kActionText[5]});
    if (action < kAdd || action > kDeleteReversing) return;
    // Another workstation may have made the file since.
    if (!f.files.IsOpen(kClosingFile)) OpenClosingFile(f, kLockOf[action], false);
    // The file may still be held as kShared from the start, or in the mode of the previous action,
    // so the lock is changed whenever it differs from what this action needs.
    if (f.files.IsOpen(kClosingFile) && f.files.HeldLockMode(kClosingFile) != kLockOf[action])
      f.files.LockDataFile(kClosingFile, kLockOf[action]);
    RunAction(f, action);
  }
}

}  // namespace qm
