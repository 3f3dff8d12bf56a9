#include "closing/closing_add.h"

#include <array>
#include <cmath>

#include "closing/closing_replies.h"
#include "formats/ledger_file.h"
#include "frame/lookups.h"
#include "records/picture.h"

namespace qm::closing {
namespace {

constexpr const char* kAmountMask = "$$######,###.##-";
constexpr const char* kNeedsMask = "$$####,#####.##-";
constexpr double kLargeAmount = 1000000;
constexpr int kStatusRow = 23;
constexpr int kDebitColumn = 48;
constexpr int kCreditColumn = 64;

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
  bool SlotStillFree();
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
  ClearRow(f_, kStatusRow);
  if (k == 10)
    f_.PrintCentredAt(kStatusRow, ">>> Only one more line allowed after this one <<<");
  else if (k == 11)
    f_.PrintCentredAt(kStatusRow, ">>> J/E MUST BALANCE AFTER THIS LINE <<<");
  else
    f_.PrintCentredAt(kStatusRow, "***** Enter requested data (F1 to redo a line, F2 to balance) *****");
}

void AddScreen::Prompt(int k, std::string_view text) {
  ClearRow(f_, RowOf(k) + 3);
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
      ClearRow(f_, RowOf(k) + 4);
      At(f_, RowOf(k) + 4, 2, "* * * This Closing Entry is in balance - press ENTER to validate : ");
      const Reply reply = f_.AskYesNo();
      if (reply == "@") {
        Undo(k);
        continue;
      }
      if (reply != "C" && reply != "*") {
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
    ClearRow(f_, row);
    At(f_, row, 2, "    ?");
    Prompt(k, "What is the ACCOUNT number ? ");
    const std::string typed = f_.InputLine().text;
    // F1 on line 1 is no redo: "@" is looked up like any other answer.
    if (typed == "@" && k >= 2) return false;
    const SearchResult found = ledger.FindAccount(PadText(typed, kAccountNumberLength));
    if (!found.found) {
      AccountLookup(f_, typed, found);
      continue;
    }
    const AccountRecord account = ledger.ReadAccount(found.record);
    line.account = account.AccountNumber();
    ClearRow(f_, row);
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
    const Reply reply = f_.InputLine();
    const std::string& text = reply.text;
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
    double v = reply.value;
    if (text.find('.') == std::string::npos) v /= 100;
    amount = credit ? -v : v;
    return true;
  }
}

bool AddScreen::ConfirmLarge(int k, double amount) {
  if (std::fabs(amount) < kLargeAmount) return true;
  f_.Bell();
  Prompt(k, "Please check the amount carefully :" + FormatPicture(kAmountMask, amount) + "  Is it correct ? ");
  return f_.AskYes();
}

void AddScreen::ShowLine(int k) {
  const int row = RowOf(k);
  const double amount = lines_[static_cast<size_t>(k)].amount;
  At(f_, row, kDebitColumn, std::string(32, ' '));
  At(f_, row, amount >= 0 ? kDebitColumn : kCreditColumn, FormatPicture(kAmountMask, amount));
}

void AddScreen::ShowTotals(int k) {
  const int row = RowOf(k);
  ClearRow(f_, row + 1);
  ClearRow(f_, row + 2);
  At(f_, row + 2, 47, "  ______________  ______________");
  ClearRow(f_, row + 3);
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
  for (int row = RowOf(k); row <= RowOf(k) + 5 && row < kStatusRow; ++row) ClearRow(f_, row);
}

// The file is made by the first entry saved, not by asking for entry
// numbers.  Made only now, it may have been made meanwhile by another
// workstation that took this slot: then nothing is saved.
bool AddScreen::SlotStillFree() {
  if (f_.files.IsOpen(kClosingFile)) return true;
  OpenClosingFile(f_, LockMode::kAlone, true);
  if (slot_.record > f_.files.RecordCount(kClosingFile)) return true;
  const ClosingEntry there = ClosingEntryFile(f_.files, kClosingFile).Read(slot_.record);
  if (!there.InUse()) return true;
  ShowSlotInUse(f_, there);
  return false;
}

void AddScreen::Save(int lines) {
  if (!SlotStillFree()) return;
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
  ReleaseSlot(f_, slot_);
}

// The questions before the lines: reversing, the period, the description.
ClosingEntry AskAddQuestions(Frame& f, int n, std::string_view title) {
  ShowHeader(f, title);
  At(f, 4, 2, "Do you want this closing entry to be reversed in the following period ? ");
  const char type = f.AskYes() ? 'R' : 'C';
  char period = 'M';
  for (;;) {
    At(f, 6, 0, "");
    f.ClearToEndOfLine();
    At(f, 6, 2, "Do you want this to be a [M]onthly (default) or [A]nnual entry ? ");
    const Reply reply = f.AskYesNo();
    if (reply.empty() || reply == "M") break;
    if (reply == "A") {
      period = 'A';
      break;
    }
    f.InvalidEntry(0);
  }
  At(f, 10, 0, "What is the description of this closing entry ?");
  const Reply reply = f.InputField({10, 48}, 16);
  const std::string text = reply.IsCommand() ? std::string() : reply.text;
  return ClosingEntry::New(n, type, period, text);
}

}  // namespace

void AddEntry(Frame& f, ChosenSlot& slot, std::string_view title) {
  ClosingEntry entry = AskAddQuestions(f, slot.n, title);
  AddScreen(f, slot, std::move(entry)).Run();
}

}  // namespace qm::closing
