#include "monthend/year_end_closing.h"

#include "monthend/current_ledger.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"
#include "monthend/monthend_log.h"
#include "monthend/year_end.h"
#include "records/number_text.h"

namespace qm {
namespace {

using namespace monthend;

// The closing's title and what it does, then the question whether the
// date is the new fiscal year's first month; false (the user told to
// change the date) when it is not.
bool ConfirmTheDate(Frame& f) {
  f.ClearScreen();
  f.ChoiceQuestion = "Perform Year-End Closing Journal Entry";
  f.ShowTitle();
  f.LocateAt(4, 0);
  f.Print("This option closes out the balances in all Profit & Loss accounts and");
  f.NextLine();
  f.Print("posts Net Income into your Retained Earnings account.");
  f.PromptRow = 2;
  f.PromptAt("Is " + f.SystemDate + " the current month's date ?");
  if (f.AskYesNo() == "N") {
    f.PromptRow = 2;
    f.PromptAt(">>> RETURN TO THE MASTER MENU & CHANGE THE SYSTEM DATE <<<");
    f.WaitKey();
    return false;
  }
  f.PromptRow = 2;
  f.PromptAt("Press ENTER to continue :");
  f.InputLine();
  return true;
}

// The retained-earnings account, a balance-sheet account of the chart:
// its record, or 0 when the account named is not one (the run returns to
// the menu).
int AskRetainedEarnings(Frame& f, int firstIncomeLine) {
  LedgerFile current(f.files, kCurrentFile);
  bool askAgain = false;  // after an invalid reply: its message stays on the bottom line
  for (;;) {
    if (!askAgain) {
      f.LocateAt(3, 0);
      f.ClearToEndOfScreen();
      f.Print("What is the RETAINED EARNINGS account # ?");
    }
    askAgain = false;
    f.LocateAt(3, 43);
    f.ClearToEndOfLine();
    const Reply number = f.InputLine();
    const SearchResult found = current.FindAccount(number.text);
    if (number.empty() || !found.found) {
      f.InvalidEntry(6);
      askAgain = true;
      continue;
    }
    const AccountRecord account = current.ReadAccount(found.record);
    f.LocateAt(5, 0);
    f.Print("RETAINED EARNINGS : " + account.AccountNumber() + " - " + account.AccountName());
    if (!account.IsBalanceSheet(firstIncomeLine)) {
      f.AskInWindow("{7}>>> Improper F/S Line # set up (" + account.FsLineText() + ") - must be less than" +
                    StrDouble(firstIncomeLine) + ". Preparing to return to the Menu.");
      return 0;
    }
    f.LocateAt(7, 0);
    f.Print("Press ENTER to validate (F1 to redo) :");
    if (f.InputLine() == "@") continue;
    return found.record;
  }
}

}  // namespace

void PerformYearEndClosing(Frame& f) {
  const LedgerHeader header = CurrentHeader(f);
  if (!AllowsYearEndClosing(header.NewMonthMethod())) {
    f.AskInWindow(kNotAvailable);
    return;
  }
  if (!IsFirstMonthOfFiscalYear(DateMonth(f.SystemDate), header.FiscalYearEndMonth())) {
    f.AskInWindow("{14}>>> " + f.SystemDate +
                  " is the incorrect date for this option.  Please change the date to the first month in the new "
                  "fiscal year (F8 at the Menu) :");
    return;
  }
  const int firstIncomeLine = header.FirstIncomeStatementLine();
  HoldCurrentLedger(f);
  if (!ConfirmTheDate(f)) return;
  const int retained = AskRetainedEarnings(f, firstIncomeLine);
  if (retained == 0) return;

  RecordTransaction tx(f.files, f.DataPath[1], MonthEndLogName(f.FilePrefix, f.Designation));
  CloseFiscalYear(f.files, kCurrentFile, retained, firstIncomeLine, tx);
  CommitChanges(tx);
  f.PromptRow = 2;
  f.PromptAt("Process complete.  Press ENTER to return to the menu :");
  f.InputLine();
}

}  // namespace qm
