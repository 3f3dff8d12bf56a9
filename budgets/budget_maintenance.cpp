// The budget program's option 2: the sub-menu and its four operations.
//
// Every operation but the last asks for an account and comes back to the
// question when one budget is done; an empty answer shows the sub-menu
// again, ESC leaves for the program's menu (a budget being set up is then
// not written).
#include "budgets/budget_maintenance.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "budgets/budget_files.h"
#include "budgets/file_slots.h"
#include "formats/budget_file.h"
#include "formats/ledger_file.h"
#include "frame/ask_choice.h"
#include "frame/forms.h"
#include "frame/lookups.h"
#include "records/number_text.h"

namespace qm {
namespace {

// These numbers index kChoiceTexts and kLockModes and follow the order of the list given to
// ChooseFrom, so all of them must change together.
constexpr int kSetUp = 1;
constexpr int kChange = 2;
constexpr int kDelete = 3;
constexpr int kSetUpAll = 4;

const char* const kChoiceTexts[] = {
    "",
    "Set Up Budgets (if not previously set up)",
    "Change Budgets (default)",
    "Delete Budgets",
    "Set up Budgets for All Income Statement Accts.",
};
constexpr LockMode kLockModes[] = {LockMode::kNone, LockMode::kAlone, LockMode::kPosting, LockMode::kAlone,
                                   LockMode::kAlone};

constexpr int kAccountRow = 2;
constexpr int kQuestionRow = 4;
constexpr int kMessageRow = 5;
constexpr int kBoxTop = 7;
constexpr int kBoxLeft = 10;
constexpr int kBoxWidth = 58;  // inside the frame
constexpr int kActionRow = 18;
constexpr int kChangePromptRow = 21;
constexpr int kDeletePromptRow = 22;
constexpr int kSkipHintRow = 23;

// These continue the month numbers 1-12 at the change prompt, so one test for 1 to 14 covers
// months and actions alike.
constexpr int kZeroAll = 13;
constexpr int kReplicate = 14;
constexpr int kMoneyMask = 1;
constexpr int kAmountHook = 1;

const std::string kNotAvailable = "(n/a)";
const std::string kNotSetUp = ">>> Not Set Up <<<";

// The form: field 1 the name (row 4), fields 2-7 fiscal months 1-6 down the
// left half (rows 6 to 16), fields 8-13 months 7-12 down the right half.
std::vector<FormField> BudgetFormTable(int fiscalYearEndMonth) {
  std::vector<FormField> table;
  table.push_back({"Description", budget_fields::kNameSlot, {4, 0}, FormKind::kText, 0, kBudgetNameLength, 0});
  for (int m = 1; m <= kBudgetMonths; ++m) {
    const int row = 6 + 2 * ((m - 1) % 6);
    const int column = m <= 6 ? 0 : 40;
    table.push_back({FiscalMonthName(fiscalYearEndMonth, m),
                     budget_fields::kFirstMonthSlot + m - 1,
                     {row, column},
                     FormKind::kDouble,
                     kMoneyMask,
                     13,
                     kAmountHook});
  }
  return table;
}

// What the search for a typed account found.
struct AccountAnswer {
  std::string account;  // padded to 10 characters
  SearchResult at;
};

// Option 2's working state, from the program's menu to the next.
class Maintenance {
 public:
  Maintenance(Frame& frame, int fiscalYearEndMonth)
      : f(frame),
        ledger(frame.files, kLedgerFile),
        budgets(frame.files, kBudgetFile),
        fiscalYearEnd_(fiscalYearEndMonth),
        table_(BudgetFormTable(fiscalYearEndMonth)),
        form_(frame, table_, budget_fields::kBudgetFields, budget_.bytes.data()) {
    form_.FirstFieldUnnumbered = true;
    form_.Formats[kMoneyMask] = Frame::MoneyFormat;
    form_.Hooks[kAmountHook] = [this](Frame& fr, Form&, int, Reply& reply) {
      const bool refused = RefuseAmount(fr, reply);
      amountStored_ = amountStored_ || !refused;
      return refused;
    };
  }
  Maintenance(const Maintenance&) = delete;
  Maintenance& operator=(const Maintenance&) = delete;

  void Run();

 private:
  static bool RefuseAmount(Frame& f, const Reply& reply);

  void SetUp();
  void Change();
  void Delete();
  void SetUpAll();

  std::optional<AccountAnswer> AskAccount(int choice);
  void DrawSuggestionBox();
  void Search(AccountAnswer& answer);
  std::optional<AccountRecord> LookUpInLedger(const std::string& account);
  void ShowBudget(bool forChanging);
  void ShowActions();
  void ChangePrompt();
  void Message(const std::string& text);

  Frame& f;
  LedgerFile ledger;
  BudgetFile budgets;
  int fiscalYearEnd_;
  std::vector<FormField> table_;
  // The record that form_ shows and edits in place. Load a budget by assigning to this member; a
  // separate record would never reach the form.
  BudgetRecord budget_;
  Form form_;

  std::string lastAccount_ = kNotAvailable;
  int lastRecord_ = 0;
  std::string nextAccount_ = kNotAvailable;
  bool foundSinceMenu_ = false;
  bool lastHadNoBudget_ = false;
  int lastProbed_ = 0;
  int lastMonthChanged_ = 0;
  // Set by the amount check when it lets a month's reply through: the form
  // then stores it (the check keeps it inside what the field can hold), so
  // after entering a month this tells a stored amount from ENTER, F1 or F2.
  bool amountStored_ = false;
  // A message and the invalid-entry signal to show with the next account
  // question (the question clears the screen first).
  std::string pending_;
  bool pendingSignal_ = false;
};

bool Maintenance::RefuseAmount(Frame& f, const Reply& reply) {
  if (!IsAmountReply(reply.text)) {
    f.InvalidEntry(2);
    return true;
  }
  // Typed in cents: the field stores the number / 100.
  if (std::fabs(reply.value / 100) >= kLargestBudgetAmount + 0.005) {
    f.InvalidEntry(1);
    return true;
  }
  return false;
}

void Maintenance::Message(const std::string& text) {
  f.LocateAt(kMessageRow, 20 + f.LeftMargin);
  f.Print(text);
}

void Maintenance::DrawSuggestionBox() {
  std::vector<std::string> lines = {
      "The last account edited was " + lastAccount_,
      "The next account available for edit is " + nextAccount_,
  };
  if (lastHadNoBudget_) {
    std::string near = kNotAvailable;
    if (lastProbed_ >= 1 && lastProbed_ <= budgets.Count()) {
      const BudgetRecord probed = budgets.Read(lastProbed_);
      if (!probed.IsDeletionMarker()) near = probed.BudgetAccount();
    }
    lines.push_back("Suggest near match on last input: " + near);
  }
  lines.push_back("  Press F2 for default to next account, or");
  lines.push_back("  press F1 to re-edit the last account.");
  // A double frame in the code page's box characters.
  const auto at = [&](int row, const std::string& text) {
    f.LocateAt(row, kBoxLeft);
    f.Print(text);
  };
  at(kBoxTop, "\xc9" + std::string(kBoxWidth, '\xcd') + "\xbb");
  int row = kBoxTop + 1;
  for (const std::string& line : lines) at(row++, "\xba " + PadText(line, kBoxWidth - 1) + "\xba");
  at(row, "\xc8" + std::string(kBoxWidth, '\xcd') + "\xbc");
}

// The search of the budget file for a typed account, and what it leaves
// for the suggestion box.
void Maintenance::Search(AccountAnswer& answer) {
  // A miss changes neither lastAccount_ nor nextAccount_, so F1 and F2 still go by the last budget
  // that was found.
  answer.at = budgets.Find(answer.account);
  lastMonthChanged_ = 0;
  lastHadNoBudget_ = !answer.at.found;
  if (!answer.at.found) {
    lastProbed_ = answer.at.last;
    return;
  }
  lastAccount_ = answer.account;
  lastRecord_ = answer.at.record;
  foundSinceMenu_ = true;
  if (answer.at.record < budgets.Count()) {
    const BudgetRecord next = budgets.Read(answer.at.record + 1);
    if (!next.IsDeletionMarker()) nextAccount_ = next.BudgetAccount();
  }
}

std::optional<AccountAnswer> Maintenance::AskAccount(int choice) {
  for (;;) {
    f.ClearScreen();
    f.ShowTitle();
    if (choice == kChange && foundSinceMenu_) DrawSuggestionBox();
    if (!pending_.empty()) Message(pending_);
    if (pendingSignal_) f.InvalidEntry(0);
    pending_.clear();
    pendingSignal_ = false;
    f.LocateAt(kQuestionRow, 0);
    f.Print("*** What is the Account number ? ");
    const Reply reply = f.InputLine();
    std::string typed = reply.text;
    if (typed.empty()) return std::nullopt;
    if (choice == kChange && typed == "*") typed = nextAccount_;
    if (choice == kChange && typed == "@") typed = lastAccount_;
    if (typed.size() > kBudgetAccountLength) {
      pendingSignal_ = true;
      continue;
    }
    AccountAnswer answer{PadText(typed, kBudgetAccountLength), {}};
    Search(answer);
    if (!answer.at.found && (choice == kChange || choice == kDelete)) {
      pending_ = ">>> No matches found for " + answer.account + " <<<";
      continue;
    }
    return answer;
  }
}

// The account in the ledger, or the lookup window and nothing.
std::optional<AccountRecord> Maintenance::LookUpInLedger(const std::string& account) {
  const SearchResult at = ledger.FindAccount(account);
  if (at.found) return ledger.ReadAccount(at.record);
  AccountLookup(f, account, at);
  return std::nullopt;
}

void Maintenance::ShowActions() {
  f.LocateAt(kActionRow, 0);
  f.ClearToEndOfLine();
  f.Print("13) Zero all fields (F1)");
  f.LocateAt(kActionRow + 1, 0);
  f.ClearToEndOfLine();
  const std::string month = lastMonthChanged_ >= 2 ? PrintNumber(lastMonthChanged_) : "";
  f.Print("14) Replicate last entry " + month + "into subsequent months (F2)   ");
}

void Maintenance::ShowBudget(bool forChanging) {
  f.ClearScreen();
  f.ShowTitle();
  f.LocateAt(kAccountRow, 0);
  f.Print("Account number: " + budget_.BudgetAccount());
  form_.RunForm(FormMode::kShow);
  if (forChanging) ShowActions();
}

void Maintenance::ChangePrompt() {
  for (;;) {
    f.LocateAt(kChangePromptRow, 0);
    f.ClearToEndOfLine();
    f.Print("*** Press ENTER to validate the above (Enter the # to CHANGE a field) : ");
    const Reply reply = f.InputLine();
    if (reply.empty()) return;
    double n = reply.value;
    if (reply == "@") n = kZeroAll;
    if (reply == "*") n = kReplicate;
    if (n < 1 || n > kReplicate || n != std::floor(n)) {
      f.InvalidEntry(1);
      continue;
    }
    const int k = static_cast<int>(n);
    if (k <= kBudgetMonths) {
      amountStored_ = false;
      form_.EnterField(k + 1);
      if (amountStored_) {
        lastMonthChanged_ = k;
        ShowActions();
      }
      continue;
    }
    if (k == kZeroAll) {
      for (int m = 1; m <= kBudgetMonths; ++m) budget_.SetMonthBudget(m, 0);
    } else if (lastMonthChanged_ >= 1) {
      const double amount = budget_.MonthBudget(lastMonthChanged_);
      for (int m = lastMonthChanged_ + 1; m <= kBudgetMonths; ++m) budget_.SetMonthBudget(m, amount);
    }
    ShowBudget(true);
  }
}

// --- the operations ---------------------------------------------------------------

void Maintenance::SetUp() {
  for (;;) {
    const std::optional<AccountAnswer> answer = AskAccount(kSetUp);
    if (!answer) return;
    if (answer->at.found) {
      pending_ = ">>> This budget is already set up. <<<";
      pendingSignal_ = true;
      continue;
    }
    const std::optional<AccountRecord> account = LookUpInLedger(answer->account);
    if (!account) continue;
    budget_ = BudgetRecord::ForAccount(*account);
    ShowBudget(false);
    f.PrintCentredOnClearLineAt(kSkipHintRow, "Press F2 to skip to validation :");
    form_.RunForm(FormMode::kEnter, 2);
    ShowBudget(true);
    ChangePrompt();
    budgets.InsertSorted(budget_);
  }
}

void Maintenance::Change() {
  for (;;) {
    const std::optional<AccountAnswer> answer = AskAccount(kChange);
    if (!answer) return;
    const int r = answer->at.record;
    // The budget is held under its record lock (when the data are shared)
    // from before it is shown until it is written.
    f.files.ReadRecord(kBudgetFile, r);
    f.files.LockRecord(kBudgetFile, r);
    budget_ = BudgetRecord::From(f.files.Buffer(kBudgetFile));
    const std::optional<AccountRecord> account = LookUpInLedger(answer->account);
    if (!account) {
      // The lock is already held here, so this early way back to the question must release it too.
      f.files.UnlockRecord(kBudgetFile);
      continue;
    }
    // Done before the budget is shown, and the record is written after any return from the prompt,
    // so a bare ENTER also stores what came from the ledger.
    budget_.CopyFromLedger(*account);
    ShowBudget(true);
    ChangePrompt();
    budgets.Write(r, budget_);
    f.files.UnlockRecord(kBudgetFile);
  }
}

void Maintenance::Delete() {
  for (;;) {
    const std::optional<AccountAnswer> answer = AskAccount(kDelete);
    if (!answer) return;
    budget_ = budgets.Read(answer->at.record);
    const std::optional<AccountRecord> account = LookUpInLedger(answer->account);
    if (account) {
      budget_.CopyFromLedger(*account);
    } else {
      // A budget whose account has left the ledger can still be deleted.
      budget_.SetBudgetName(kNotSetUp);
      f.LocateAt(kMessageRow + 1, 0);
      f.Print("Press ENTER to continue or F1 to try again :");
      if (f.InputLine() == "@") continue;
    }
    ShowBudget(false);
    f.LocateAt(kDeletePromptRow, 5);
    f.Print("*** Do you want to DELETE this budget ? ");
    if (f.AskYes()) budgets.Delete(answer->at.record);
  }
}

void Maintenance::SetUpAll() {
  const int p = ElapsedFiscalMonths(f.SystemDate, fiscalYearEnd_);
  const bool average = f.AskYesNoInWindow("Do use want to use the Y-T-D average as an initial value ?") != "N";
  const int n = f.files.RecordCount(kLedgerFile);
  for (int r = 2; r <= n; ++r) {
    const AccountRecord account = ledger.ReadAccount(r);
    // Empty slots are no accounts, whatever their F/S line reads as.
    if (!account.InUse() || account.FsLine() < f.FirstIncomeStatementLine) continue;
    if (budgets.Find(account.AccountNumber()).found) continue;
    BudgetRecord budget = BudgetRecord::ForAccount(account);
    if (average)
      for (int m = 1; m <= kBudgetMonths; ++m) budget.SetMonthBudget(m, account.Balance() / p);
    budgets.InsertSorted(budget);
  }
}

void Maintenance::Run() {
  for (;;) {
    f.ClearScreen();
    // A number below 1 leaves for the program's menu; ENTER alone changes.
    int choice = ChooseFrom(f, "WHAT DO YOU WANT TO DO",
                            {kChoiceTexts[1], kChoiceTexts[2], kChoiceTexts[3], kChoiceTexts[4]}, BelowOne::kAnswered);
    if (choice == Frame::kChoseBelowOne) return;
    if (choice == 0) choice = kChange;
    f.ChoiceQuestion = kChoiceTexts[choice];
    f.files.LockDataFile(kBudgetFile, kLockModes[choice]);
    switch (choice) {
      case kSetUp:
        SetUp();
        break;
      case kChange:
        Change();
        break;
      case kDelete:
        Delete();
        break;
      default:
        SetUpAll();
        break;
    }
  }
}

}  // namespace

// Accepts an amount with blanks around it and one sign, in front or behind. "-5" and "12.50-"
// pass; "-5-", "1,000", "." and an empty reply do not.
bool IsAmountReply(std::string_view reply) {
  size_t begin = 0;
  size_t end = reply.size();
  while (begin < end && reply[begin] == ' ') ++begin;
  while (end > begin && reply[end - 1] == ' ') --end;
  if (begin < end && (reply[begin] == '-' || reply[begin] == '+'))
    ++begin;
  else if (begin < end && reply[end - 1] == '-')
    --end;
  int digits = 0;
  int points = 0;
  for (size_t k = begin; k < end; ++k) {
    if (reply[k] >= '0' && reply[k] <= '9') {
      ++digits;
    } else if (reply[k] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

// Counts the months from the start of the fiscal year up to and including the month of the date.
// With a year end in June, September gives 9 + 12 - 6 = 15, less 12 is 3, and June itself gives
// 12.
int ElapsedFiscalMonths(std::string_view systemDate, int fiscalYearEndMonth) {
  const int yearEnd = fiscalYearEndMonth >= 1 && fiscalYearEndMonth <= 12 ? fiscalYearEndMonth : 12;
  int month = systemDate.size() >= 2 ? static_cast<int>(Val(systemDate.substr(0, 2))) : 12;
  if (month < 1 || month > 12) month = yearEnd;  // the library keeps the date valid
  int p = month + 12 - yearEnd;
  if (p > 12) p -= 12;
  return p;
}

// The ledger is opened first, as that chooses the client and gives the year end for the month
// names. The budget file is created if missing, so the only other state here is a damaged file,
// which the user has already been told about.
void MaintainBudgets(Frame& f) {
  const int fiscalYearEnd = OpenLedgerForBudgets(f);
  if (OpenBudgetFile(f, true, kLockModes[kChange]) != BudgetFileState::kOpen) return;
  Maintenance maintenance(f, fiscalYearEnd);
  maintenance.Run();
}

}  // namespace qm
