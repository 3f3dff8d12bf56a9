#include "closing/closing_setup.h"

#include <array>
#include <cmath>
#include <optional>

#include "closing/closing_common.h"
#include "closing/closing_edit.h"
#include "formats/ledger_file.h"
#include "frame/ask_choice.h"
#include "frame/lookups.h"
#include "records/picture.h"

namespace qm {
namespace {

using namespace closing;

enum Action : int { kAdd = 1, kEditClosing, kEditReversing, kDeleteClosing, kDeleteReversing };

constexpr const char* kActionText[] = {
    "",
    "Add a New Closing Entry",
    "Edit a Closing Entry",
    "Edit a Reversing Entry",
    "Delete a Closing Entry",
    "Delete a Reversing Entry",
};
constexpr LockMode kLockOf[] = {LockMode::kNone,    LockMode::kAlone,   LockMode::kPosting,
                                LockMode::kPosting, LockMode::kPosting, LockMode::kPosting};

constexpr const char* kAmountMask = "$$######,###.##-";
constexpr const char* kNeedsMask = "$$####,#####.##-";
constexpr double kLargeAmount = 1000000;
constexpr int kStatusRow = 23;
constexpr int kDebitColumn = 48;
constexpr int kCreditColumn = 64;

bool OnReversing(int action) { return action == kEditReversing || action == kDeleteReversing; }

void Unlock(Frame& f, ChosenSlot& slot) {
  if (slot.locked) f.files.UnlockRecord(kClosingFile);
  slot.locked = false;
}

// The entry-number question of every action; nothing on an empty answer.
std::optional<ChosenSlot> AskEntryNumber(Frame& f, int action) {
  for (;;) {
    ShowHeader(f, kActionText[action]);
    At(f, 4, 2, "What is the closing entry number ? ");
    f.InputLine();
    if (f.LibText.empty()) return std::nullopt;
    const double v = f.InputValue;
    if (!(v >= 1 && v <= kMaxClosingEntry) || v != std::floor(v)) {
      f.InvalidEntry(0);
      continue;
    }
    ChosenSlot slot;
    slot.n = static_cast<int>(v);
    slot.record = OnReversing(action) ? ReversingRecordOf(slot.n) : ClosingRecordOf(slot.n);
    slot.entry = ClosingEntry::BlankSlot();
    if (slot.record <= f.files.RecordCount(kClosingFile)) {
      f.files.ReadRecord(kClosingFile, slot.record);
      if (f.ShareMode > 0) {
        f.files.LockRecord(kClosingFile, slot.record);
        slot.locked = true;
      }
      slot.entry = ClosingEntry::From(f.files.Buffer(kClosingFile));
    }
    const bool inUse = slot.entry.InUse();
    if (action == kAdd && inUse) {
      Unlock(f, slot);
      f.LibText = "{14}>> This Closing Entry already used for " + slot.entry.Description() + " <<";
      f.AskInWindow();
      continue;
    }
    if (action != kAdd && !inUse) {
      Unlock(f, slot);
      f.InvalidEntry(0);
      continue;
    }
    return slot;
  }
}

// --- adding -------------------------------------------------------------------

struct AddedLine {
  std::string account;
  double amount = 0;
};

// The journal-entry screen of one new entry.
class AddScreen {
 public:
  AddScreen(Frame& f, ChosenSlot& slot, ClosingEntry entry) : f_(f), slot_(slot), entry_(std::move(entry)) {}

  void Run();

 private:
  enum class Outcome { kEntered, kRedoPrevious };

  static int RowOf(int k) { return 3 + k; }
  double Balancing() const { return -(debit_ + credit_); }
  bool Balanced() const { return std::fabs(debit_ + credit_) <= kClosingTolerance; }

  void DrawScreen();
  void ShowStatus(int k);
  void ClearRow(int row);
  void Prompt(int k, std::string_view text);
  Outcome EnterLine(int k);
  // The account of line k, or nothing when F1 asks to redo line k - 1.
  bool AskAccount(int k, AddedLine& line);
  // The amount of line k; false goes back to the account.
  bool AskAmount(int k, double& amount);
  bool ReadAmount(int k, bool credit, double& amount, bool& skip);
  bool ConfirmLarge(int k, double amount);
  void ShowLine(int k);
  void ShowTotals(int k);
  void Undo(int k);
  void Save(int lines);

  Frame& f_;
  ChosenSlot& slot_;
  ClosingEntry entry_;
  std::array<AddedLine, kClosingLines + 1> lines_{};
  double debit_ = 0;
  double credit_ = 0;
};

void AddScreen::DrawScreen() {
  ShowHeader(f_, entry_.Description(), 1);
  At(f_, 2, 2, "Account #            Account Name                  Debit           Credit");
  At(f_, 3, 0, "  ----------  -------------------------------    --------------  --------------");
}

void AddScreen::ShowStatus(int k) {
  ClearRow(kStatusRow);
  f_.LibRow = kStatusRow;
  if (k == 10)
    f_.LibText = ">>> Only one more line allowed after this one <<<";
  else if (k == 11)
    f_.LibText = ">>> J/E MUST BALANCE AFTER THIS LINE <<<";
  else
    f_.LibText = "***** Enter requested data (F1 to redo a line, F2 to balance) *****";
  f_.PrintCentred();
  f_.LibRow = 0;
}

void AddScreen::ClearRow(int row) {
  f_.LibRow = row;
  f_.LibColumn = 0;
  f_.Locate();
  f_.ClearToEndOfLine();
  f_.LibRow = 0;
}

void AddScreen::Prompt(int k, std::string_view text) {
  ClearRow(RowOf(k) + 3);
  At(f_, RowOf(k) + 3, 2, text);
}

void AddScreen::Run() {
  DrawScreen();
  int k = 1;
  for (;;) {
    if (EnterLine(k) == Outcome::kRedoPrevious) {
      --k;
      Undo(k);
      continue;
    }
    if (Balanced()) {
      ClearRow(RowOf(k) + 4);
      At(f_, RowOf(k) + 4, 2, "* * * This Closing Entry is in balance - press ENTER to validate : ");
      f_.AskYesNo();
      if (f_.LibText == "@") {
        Undo(k);
        continue;
      }
      if (f_.LibText != "C" && f_.LibText != "*") {
        Save(k);
        return;
      }
    }
    // The next line; after line 11 there is none, and the entry is given up.
    if (++k > kClosingLines) throw AbandonWork{};
  }
}

AddScreen::Outcome AddScreen::EnterLine(int k) {
  ShowStatus(k);
  for (;;) {
    AddedLine line;
    if (!AskAccount(k, line)) return Outcome::kRedoPrevious;
    double amount = 0;
    if (!AskAmount(k, amount)) continue;
    line.amount = amount;
    lines_[static_cast<size_t>(k)] = line;
    if (amount >= 0)
      debit_ += amount;
    else
      credit_ += amount;
    ShowLine(k);
    ShowTotals(k);
    return Outcome::kEntered;
  }
}

bool AddScreen::AskAccount(int k, AddedLine& line) {
  const int row = RowOf(k);
  LedgerFile ledger(f_.files, kLedgerFile);
  for (;;) {
    ClearRow(row);
    At(f_, row, 2, "    ?");
    Prompt(k, "What is the ACCOUNT number ? ");
    f_.InputLine();
    // F1 on line 1 is no redo: "@" is looked up like any other answer.
    if (f_.LibText == "@" && k >= 2) return false;
    const std::string typed = f_.LibText;
    const SearchResult found = ledger.FindAccount(PadText(typed, kAccountNumberLength));
    if (!found.found) {
      AccountLookup(f_, typed, found);
      continue;
    }
    const AccountRecord account = ledger.ReadAccount(found.record);
    line.account = account.AccountNumber();
    ClearRow(row);
    At(f_, row, 2, account.AccountNumber() + "  " + account.AccountName());
    return true;
  }
}

bool AddScreen::AskAmount(int k, double& amount) {
  if (k == kClosingLines) {
    // The last line takes no amount: it balances the entry.
    amount = Balancing();
    return ConfirmLarge(k, amount);
  }
  for (;;) {
    bool skip = false;
    if (!ReadAmount(k, false, amount, skip)) return false;
    if (skip && !ReadAmount(k, true, amount, skip)) return false;
    if (skip) return false;  // no credit either: the account again
    if (ConfirmLarge(k, amount)) return true;
  }
}

// One side's question.  `skip` comes back true for an empty answer (on the
// debit side: ask the credit side; on the credit side: the account again).
bool AddScreen::ReadAmount(int k, bool credit, double& amount, bool& skip) {
  const int row = RowOf(k);
  for (;;) {
    skip = false;
    At(f_, row, kDebitColumn, std::string(32, ' '));
    At(f_, row, kDebitColumn, credit ? "                         ?" : "         ?    ");
    Prompt(k, "What is the transaction AMOUNT ? ");
    f_.InputLine();
    const std::string text = f_.LibText;
    if (text == "*") {
      amount = Balancing();
      return true;
    }
    if (text.empty()) {
      skip = true;
      return true;
    }
    // F1 voids what was typed for the line: the account is asked again.
    if (text == "@") return false;
    if (!IsAmountText(text)) {
      f_.Bell();
      Prompt(k, ">>> The amount must be a number - press ENTER :");
      f_.InputLine();
      continue;
    }
    double v = f_.InputValue;
    if (text.find('.') == std::string::npos) v /= 100;
    amount = credit ? -v : v;
    return true;
  }
}

bool AddScreen::ConfirmLarge(int k, double amount) {
  if (std::fabs(amount) < kLargeAmount) return true;
  f_.Bell();
  Prompt(k, "Please check the amount carefully :" + FormatPicture(kAmountMask, amount) + "  Is it correct ? ");
  f_.AskYesNo();
  return f_.LibText == "Y";
}

void AddScreen::ShowLine(int k) {
  const int row = RowOf(k);
  const double amount = lines_[static_cast<size_t>(k)].amount;
  At(f_, row, kDebitColumn, std::string(32, ' '));
  At(f_, row, amount >= 0 ? kDebitColumn : kCreditColumn, FormatPicture(kAmountMask, amount));
}

void AddScreen::ShowTotals(int k) {
  const int row = RowOf(k);
  ClearRow(row + 1);
  ClearRow(row + 2);
  At(f_, row + 2, 47, "  ______________  ______________");
  ClearRow(row + 3);
  At(f_, row + 3, 2,
     "     TOTAL (needs" + FormatPicture(kNeedsMask, Balancing()) + " to balance) " +
         FormatPicture(kAmountMask, debit_) + FormatPicture(kAmountMask, credit_));
}

// Line k is entered again: its amount leaves the totals, its rows are cleared.
void AddScreen::Undo(int k) {
  const double amount = lines_[static_cast<size_t>(k)].amount;
  if (amount >= 0)
    debit_ -= amount;
  else
    credit_ -= amount;
  lines_[static_cast<size_t>(k)] = AddedLine{};
  for (int row = RowOf(k); row <= RowOf(k) + 5 && row < kStatusRow; ++row) ClearRow(row);
}

void AddScreen::Save(int lines) {
  for (int i = 1; i <= kClosingLines; ++i) {
    if (i <= lines)
      entry_.SetLine(i, lines_[static_cast<size_t>(i)].account, lines_[static_cast<size_t>(i)].amount);
    else
      entry_.SetLine(i, "", 0);
  }
  entry_.SetLines(lines);
  entry_.SetNotYetPosted(1);
  entry_.SetTransactionType(kClosingSource);
  entry_.SetLastDate(ClosingDate(f_.SystemDate));
  ClosingEntryFile(f_.files, kClosingFile).AddEntry(slot_.n, entry_);
  Unlock(f_, slot_);
}

// The questions before the lines: reversing, the period, the description.
ClosingEntry AskAddQuestions(Frame& f, int n) {
  ShowHeader(f, kActionText[kAdd]);
  At(f, 4, 2, "Do you want this closing entry to be reversed in the following period ? ");
  f.AskYesNo();
  const char type = f.LibText == "Y" ? 'R' : 'C';
  char period = 'M';
  for (;;) {
    At(f, 6, 0, "");
    f.ClearToEndOfLine();
    At(f, 6, 2, "Do you want this to be a [M]onthly (default) or [A]nnual entry ? ");
    f.AskYesNo();
    if (f.LibText.empty() || f.LibText == "M") break;
    if (f.LibText == "A") {
      period = 'A';
      break;
    }
    f.InvalidEntry(0);
  }
  At(f, 10, 0, "What is the description of this closing entry ?");
  f.LibRow = 10;
  f.LibColumn = 48;
  f.FieldLength = 16;
  f.InputField();
  const std::string text = f.ReplyIsCommand() ? std::string() : f.LibText;
  return ClosingEntry::New(n, type, period, text);
}

void RunAction(Frame& f, int action) {
  for (;;) {
    std::optional<ChosenSlot> slot = AskEntryNumber(f, action);
    if (!slot) return;
    switch (action) {
      case kAdd: {
        ClosingEntry entry = AskAddQuestions(f, slot->n);
        AddScreen(f, *slot, std::move(entry)).Run();
        break;
      }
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
  OpenClosingFile(f, LockMode::kShared, true);
  for (;;) {
    ShowHeader(f, "Set-Up or Edit Closing Entries");
    const int action = ChooseFrom(f, "WHAT DO YOU WANT TO DO",
                                  {kActionText[1], kActionText[2], kActionText[3], kActionText[4], kActionText[5]});
    if (action < kAdd || action > kDeleteReversing) return;
    if (f.files.HeldLockMode(kClosingFile) != kLockOf[action]) f.files.LockDataFile(kClosingFile, kLockOf[action]);
    RunAction(f, action);
  }
}

}  // namespace qm
