#include "chartmaint/account_maintenance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "chartmaint/account_entry.h"
#include "chartmaint/change_log.h"
#include "chartmaint/chart_store.h"
#include "chartmaint/file_slots.h"
#include "chartmaint/other_files.h"
#include "formats/fs_line_file.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "frame/forms.h"
#include "frame/lookups.h"
#include "records/picture.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

// These follow the order of the choices in MaintainAccounts and also index kOperationTitles, so
// all three must change together.
constexpr int kAdd = 1;
constexpr int kChange = 2;
constexpr int kDelete = 3;
constexpr int kWorkAreaRow = 2;
constexpr int kInfoRow = 10;
constexpr int kValidationRow = 22;
constexpr int kSkipHintRow = 23;
constexpr int kFieldCount = 4;
// Amounts below this are zero: whole cents, and float noise is no balance.
constexpr double kZero = 0.005;

const char* const kOperationTitles[] = {"", "Add Accounts", "Change Accounts", "Delete Accounts"};

enum Hook : int { kNumberHook = 1, kNameHook, kFsLineHook, kSdCodeHook };

// The record fields the form works on, by slot.
constexpr Field kSlots[] = {lf::kAccountNumber, lf::kAccountName, lf::kFsLine, lf::kSdCode};

const FormField kTable[] = {
    {"Account Number", 0, {4, 0}, FormKind::kText, 0, 10, kNumberHook},
    {"Account Name  ", 1, {5, 0}, FormKind::kText, 0, 30, kNameHook},
    {"F/S Line      ", 2, {6, 0}, FormKind::kText, 0, 2, kFsLineHook},
    {"S/D Code      ", 3, {7, 0}, FormKind::kText, 0, 1, kSdCodeHook},
};

// A refusal: the reason framed, then what became of the work.  It asks
// nothing, so one key acknowledges it and is not shown in the window (ESC
// leaves for the menu, as everywhere).
void Tell(Frame& f, const std::string& message, const std::string& outcome = "") {
  const std::string reason = ">>> " + message + " <<<";
  // As wide as its longer line, as a message window of its own is.
  f.lib.OpenWindow("Message", 1, static_cast<int>(std::max(reason.size(), outcome.size())) + 6);
  f.ShowInWindow("{12}" + reason + (outcome.empty() ? "" : "|" + outcome));
  const KeyPress key = f.WaitKey();
  f.CloseWindow();
  f.LeaveOnKey(key.code);
}

// Takes 0.004 as zero but not 0.01, on either side of zero.
bool IsZero(double v) { return std::fabs(v) < kZero; }

// The account being worked on, its form, and the chart it is checked
// against.  Not copyable: the form points into `account`.
struct Work {
  explicit Work(Frame& frame)
      : f(frame), store(frame), account(AccountRecord::EmptySlot()), form(frame, kTable, kSlots, account.bytes.data()) {
    form.Hooks[kNumberHook] = [this](Frame&, Form&, int, Reply& reply) { return RefuseNumber(reply); };
    form.Hooks[kNameHook] = [this](Frame&, Form&, int, Reply& reply) { return Refuse(AccountNameProblem(reply.text)); };
    form.Hooks[kFsLineHook] = [this](Frame&, Form&, int, Reply& reply) {
      std::string stored;
      std::string problem;
      if (!FsLineStored(reply.text, &stored, &problem)) return Refuse(problem);
      reply.text = stored;
      return false;
    };
    form.Hooks[kSdCodeHook] = [](Frame&, Form&, int, Reply& reply) {
      reply.text = Capitals(reply.text);
      return false;
    };
  }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  // Turns a check's message into a hook's answer: an empty one passes, and any other is shown and
  // refuses the reply.
  bool Refuse(const std::string& problem) {
    if (problem.empty()) return false;
    Tell(f, problem);
    return true;
  }

  // A new number: valid, and not the number of another account.
  bool RefuseNumber(const Reply& reply) {
    if (Refuse(AccountNumberProblem(reply.text))) return true;
    const int at = chart ? chart->Find(reply.text) : 0;
    if (at != 0 && at != record) {
      Tell(f, "Account " + reply.text + " is already in the Chart of Accounts.");
      return true;
    }
    return false;
  }

  Frame& f;
  ChartStore store;
  // Must stay declared before form: members are built in this order, and form is given the address
  // of these bytes.
  AccountRecord account;
  Form form;
  std::optional<ChartImage> chart;
  int record = 0;  // the account's record in `chart`, 0 for a new one
};

void StartOperation(Frame& f, int operation) {
  f.ClearScreen();
  f.ChoiceQuestion = kOperationTitles[operation];
  f.ShowTitle();
}

// Clears from row 2 down and so leaves the title drawn by StartOperation.
void ClearWorkArea(Frame& f) {
  f.LocateAt(kWorkAreaRow, 0);
  f.ClearToEndOfScreen();
}

std::string FsLineCaption(Frame& f, int line) {
  const FsLineFiles where{f.DataPath[1], ClientFsLineFileName(f.FilePrefix, f.Designation), f.DataPath[0],
                          CommonFsLineFileName(f.FilePrefix)};
  return LoadFsLineTexts(f.files, kFsLineFile, where).TextFor(line);
}

// What posting made of the account: shown, never typed.
void ShowPostedFigures(Work& w) {
  Frame& f = w.f;
  const AccountRecord& a = w.account;
  // Each row is cleared first because Validate redraws these lines, and a shorter F/S line name
  // would leave the end of the old one behind.
  const auto line = [&](int row, const std::string& text) {
    f.LocateAt(row, 5);
    f.ClearToEndOfLine();
    f.Print(text);
  };
  line(kInfoRow - 1, "                 F/S line name : " + WithoutTrailingBlanks(FsLineCaption(f, a.FsLine())));
  line(kInfoRow + 1, "                       Balance : " + FormatPicture(Frame::MoneyFormat, a.Balance()));
  line(kInfoRow + 2, "               Period Activity : " + FormatPicture(Frame::MoneyFormat, a.PeriodActivity()));
  line(kInfoRow + 3, "              Unclosed Balance : " + FormatPicture(Frame::MoneyFormat, a.UnclosedBalance()));
  line(kInfoRow + 4, "               Last Entry Date : " + a.LastEntryDate());
}

void ShowForm(Work& w) {
  ClearWorkArea(w.f);
  w.form.RunForm(FormMode::kShow);
  ShowPostedFigures(w);
}

// The number prompt: "" when the user typed nothing.
std::string AskAccountNumber(Frame& f) {
  f.LocateAt(kWorkAreaRow, 0);
  f.ClearToEndOfLine();
  f.Print("What is the Account Number ? ");
  const Reply reply = f.InputLine();
  return reply.text;
}

bool MayRenumber(const AccountRecord& a) {
  // A last entry date alone is enough to hold the number, even when the amounts have come back to
  // zero.
  return IsZero(a.Balance()) && IsZero(a.PeriodActivity()) &&
         a.LastEntryDate().find_first_not_of(' ') == std::string::npos;
}

// The validation prompt: true when the user accepts the form, false when F1
// abandons it.  A field number edits that field first; in a change the
// number only when the account may be renumbered.
bool Validate(Work& w, bool numberEditable) {
  Frame& f = w.f;
  for (;;) {
    f.LocateAt(kValidationRow, 0);
    f.ClearToEndOfScreen();
    f.Print("*** Press ENTER to VALIDATE the above (Enter the # to CHANGE a field) : ");
    const Reply reply = f.InputLine();
    if (reply == "@") return false;
    if (reply.empty()) {
      // A new account cannot be left without a name.
      if (w.Refuse(AccountNameProblem(w.account.AccountName()))) {
        w.form.EnterField(2);
        continue;
      }
      return true;
    }
    const double n = reply.value;
    if (n != std::floor(n) || n < 1 || n > kFieldCount) continue;
    if (n == 1 && !numberEditable) {
      Tell(f, "An account with a balance, activity or entries keeps its number.");
      continue;
    }
    w.form.EnterField(static_cast<int>(n));
    if (n == 3) ShowPostedFigures(w);
  }
}

// An account number of the chart, asked until one is (the lookup shows the
// accounts near a number that is not): "" when the user typed nothing.
std::string AskAccountOnFile(Frame& f) {
  for (;;) {
    const std::string number = AskAccountNumber(f);
    if (number.empty()) return "";
    LedgerFile ledger(f.files, kLedgerFile);
    const SearchResult at = ledger.FindAccount(number);
    // This search runs before the change begins, so the answer may be out of date by then;
    // BeginChangeOf looks the number up again.
    if (at.found && ledger.ReadAccount(at.record).InUse()) return number;
    AccountLookup(f, number, at);
  }
}

// The chart under the exclusive lock with `number` in it: its record, or 0
// (and the change ended) when it is gone or the change may not start.
int BeginChangeOf(Work& w, const std::string& number) {
  // From here the lock is held while the user works on the form, until the caller commits or ends
  // the change.
  w.chart = w.store.BeginChange();
  if (!w.chart) return 0;
  w.record = w.chart->Find(number);
  if (w.record == 0) {
    w.store.EndChange();
    // Dropped along with the change, so that RefuseNumber does not go on checking against an old
    // chart.
    w.chart.reset();
    Tell(w.f, "Account " + number + " is no longer in the Chart of Accounts.");
  }
  return w.record;
}

// --- add -------------------------------------------------------------------------

void AddAccount(Work& w, const std::string& number) {
  if (w.Refuse(AccountNumberProblem(number))) return;
  w.chart = w.store.BeginChange();
  if (!w.chart) return;
  w.record = 0;
  if (w.chart->Find(number) != 0) {
    w.store.EndChange();
    Tell(w.f, "Account " + number + " is already in the Chart of Accounts.");
    return;
  }
  w.account = NewAccountRecord(number, "", "  ", ' ');
  ShowForm(w);
  w.f.PrintCentredOnClearLineAt(kSkipHintRow, "Press F2 to skip to validation :");
  w.form.RunForm(FormMode::kEnter, 2);
  if (Validate(w, true)) {
    w.chart->Insert(w.account);
    w.store.Commit(*w.chart, ChangeAction::kAdded, w.account, nullptr);
  } else {
    w.store.EndChange();
  }
}

// --- change ----------------------------------------------------------------------

void ChangeAccount(Work& w, const std::string& number) {
  if (BeginChangeOf(w, number) == 0) return;
  const AccountRecord before = w.chart->Account(w.record);
  w.account = before;
  ShowForm(w);
  const bool accepted = Validate(w, MayRenumber(before));
  const bool renumbered = w.account.AccountNumber() != before.AccountNumber();
  if (!accepted || w.account.bytes == before.bytes) {
    w.store.EndChange();
    return;
  }
  if (renumbered) {
    const std::string why = ReferencesToAccount(w.f, before.AccountNumber());
    if (!why.empty()) {
      w.store.EndChange();
      Tell(w.f, why, "The account keeps its number.");
      return;
    }
  }
  w.chart->Replace(w.record, w.account);
  w.store.Commit(*w.chart, ChangeAction::kChanged, w.account, &before);
}

// --- delete ----------------------------------------------------------------------

// Why the account may not go, "" when it may.
std::string WhyNotDelete(Work& w) {
  const AccountRecord& a = w.account;
  const std::string number = WithoutTrailingBlanks(a.AccountNumber());
  // The picture pads the amount with blanks, which are cut at both ends so that it reads well
  // inside a sentence.
  const auto money = [](double v) {
    const std::string text = WithoutTrailingBlanks(FormatPicture(Frame::MoneyFormat, v));
    return text.substr(text.find_first_not_of(' '));
  };
  if (!IsZero(a.Balance())) return "Account " + number + " has a balance of " + money(a.Balance()) + ".";
  if (!IsZero(a.PeriodActivity()))
    return "Account " + number + " has period activity of " + money(a.PeriodActivity()) + ".";
  if (!IsZero(a.UnclosedBalance()))
    return "Account " + number + " has an unclosed balance of " + money(a.UnclosedBalance()) + ".";
  return ReferencesToAccount(w.f, a.AccountNumber());
}

bool ConfirmDelete(Frame& f) {
  f.LocateAt(kValidationRow, 5);
  f.ClearToEndOfScreen();
  f.Print("*** Do you want to DELETE this Account ? ");
  return f.AskYes();
}

void DeleteAccount(Work& w, const std::string& number) {
  if (BeginChangeOf(w, number) == 0) return;
  w.account = w.chart->Account(w.record);
  ShowForm(w);
  const std::string why = WhyNotDelete(w);
  if (!why.empty()) {
    w.store.EndChange();
    Tell(w.f, why, "The account cannot be deleted.");
    return;
  }
  if (!ConfirmDelete(w.f)) {
    w.store.EndChange();
    return;
  }
  w.chart->Remove(w.record);
  w.store.Commit(*w.chart, ChangeAction::kDeleted, w.account, nullptr);
}

// The loop every operation shares: its title, an account number asked
// (`ask`: any number for an add, one of the chart for a change or a
// delete), the work on it, until the user types nothing.
void RunOperation(Work& w, int operation, std::string (*ask)(Frame&), void (*work)(Work&, const std::string&)) {
  for (;;) {
    StartOperation(w.f, operation);
    const std::string number = ask(w.f);
    if (number.empty()) return;
    work(w, number);
  }
}

}  // namespace

void MaintainAccounts(Frame& f) {
  Work w(f);
  w.store.Open();
  for (;;) {
    f.ClearScreen();
    const int operation =
        ChooseFrom(f, "What do you want to do", {"Add Accounts", "Change Accounts", "Delete Accounts"});
    if (operation == kAdd)
      RunOperation(w, kAdd, AskAccountNumber, AddAccount);
    else if (operation == kChange)
      RunOperation(w, kChange, AskAccountOnFile, ChangeAccount);
    else if (operation == kDelete)
      RunOperation(w, kDelete, AskAccountOnFile, DeleteAccount);
    else
      return;
  }
}

}  // namespace qm
