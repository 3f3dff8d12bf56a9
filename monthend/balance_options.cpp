/*
 * Runs two menu options that change the current client's ledger: carrying last month's ending
 * balances into it, and closing the fiscal year into retained earnings. Both first read the ledger
 * header through a short shared open, which settles the client and tells whether its new-month
 * method allows the option. After the date check they hold the ledger alone and complete any
 * interrupted change, so that new figures start from finished balances. The changes are then
 * gathered in one record transaction and written by a single commit at the end. Replies come back
 * in the frame's LibText, so each must be used before the next prompt.
 */
#include "monthend/balance_options.h"

#include "formats/ledger_file.h"
#include "frame/client_selection.h"
#include "frame/file_slots.h"
#include "monthend/carry_forward.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"
#include "monthend/monthend_log.h"
#include "monthend/year_end.h"
#include "records/number_text.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

using namespace monthend;

constexpr const char* kNotAvailable =
    "{16}>>> This option is not available for this company. Preparing to return to the Menu.";

// The reply is not looked at, but InputLine still puts it in LibText, so an earlier answer kept
// there is lost.
void WaitForEnter(Frame& f) { f.InputLine(); }

// The current ledger held alone for the change, with any interrupted
// change completed first.
void HoldCurrentLedger(Frame& f) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kCurrentFile, kLedgerRecordLength, f.DataPath[1], ledger.name, LockMode::kAlone);
  RecoverMonthEndChanges(f);
}

// Writes the group and removes the log; false when nothing was to change.
bool CommitChanges(RecordTransaction& tx) {
  // A transaction without changes is neither committed nor finished. Otherwise Commit must precede
  // Finish, because the log may go only once the whole group is written.
  if (tx.Changes() == 0) return false;
  tx.Commit();
  tx.Finish();
  return true;
}

// The current client's ledger header, with a client chosen first.  The
// menu closed the ledger; it is read again (and never created).
LedgerHeader CurrentHeader(Frame& f) {
  for (;;) {
    while (f.ClientState < 1) SelectClient(f);
    const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
    f.CurrentFile = ledger.name;
    if (f.files.FileExists(f.DataPath[1], ledger.name)) {
      // The open mode used when ShareMode is above 0 may create the file, which is why FileExists
      // is asked first.
      f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[1], ledger.name, LockMode::kShared,
                           f.ShareMode > 0 ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly);
      // Record 1 is the header, so a ledger with no records is treated like a missing one.
      if (f.files.RecordCount(kLedgerFile) >= 1) {
        const LedgerHeader header = LedgerFile(f.files, kLedgerFile).ReadHeader();
        f.files.CloseDataFile(kLedgerFile);
        return header;
      }
      f.files.CloseDataFile(kLedgerFile);
    }
    // Zero sends the next pass back into SelectClient; without it the loop would try the same
    // unusable ledger again.
    f.ClientState = 0;
  }
}

// Opens a ledger with at least one account in `path` as file `fileNo`;
// false (and nothing created) when there is none.
bool OpenLedgerWithAccounts(Frame& f, int fileNo, const std::string& path, const std::string& name, LockMode mode) {
  f.CurrentFile = name;
  if (!f.files.FileExists(path, name)) return false;
  f.files.OpenDataFile(fileNo, kLedgerRecordLength, path, name, mode);
  // The header is record 1 and accounts start at record 2, so a count of 1 means an empty chart.
  // On true the file stays open for the caller; on false it is closed, so the same number can be
  // opened again on a retry.
  if (f.files.RecordCount(fileNo) >= 2) return true;
  f.files.CloseDataFile(fileNo);
  return false;
}

// Shown both for a missing ledger and for one holding just its header, since
// OpenLedgerWithAccounts answers false for either.
void ShowNotInPath(Frame& f, const std::string& path) {
  f.Print(">>> The correct file is not in the proper path " + path + " <<<");
  f.NextLine();
  f.Print("Press ENTER to continue : ");
  WaitForEnter(f);
  f.ClearScreen();
}

// The introduction in its box, and below it in the box the question
// whether the date is the new month's; true for yes.  The box stays while
// the question is asked, so what is asked is read with what it is about.
bool AskAboutTheNewMonth(Frame& f) {
  f.ClearScreen();
  f.lib.OpenWindow("Update Balances from Old Month", 10, 80);
  for (const char* line : {"This option carries forward the ending balances from the previous month &",
                           "  updates the beginning balances in the new month.  This is the",
                           "  second step of the 2-step Start New Month methods (#3 or #4),",
                           "  serves to allow posting to the next period while holding the",
                           "  current period open for final closing entries.  It also allows prior",
                           "  period adjustments.  If these features are not needed for this client,",
                           "  you can save time by resetting the New Month method to either #1 or #2.",
                           "  This is done in the Client Control program."}) {
    f.Print(line);
    f.NextLine();
  }
  f.NextLine();
  f.Print("Is " + f.SystemDate + " the date of the current (new) month ? ");
  // An exception thrown while asking must not leave the window open, so it is closed here before
  // the exception goes on.
  try {
    f.AskYesNo();
  } catch (...) {
    f.CloseWindow();
    throw;
  }
  f.CloseWindow();
  // Only the exact reply "N" means no; any other text in LibText lets the carry go ahead.
  return f.LibText != "N";
}

}  // namespace

void UpdateBalancesFromPriorMonth(Frame& f) {
  if (!AllowsCarryForward(CurrentHeader(f).NewMonthMethod())) {
    f.AskInWindow(kNotAvailable);
    return;
  }
  if (!AskAboutTheNewMonth(f)) {
    f.AskInWindow(">>> Please return to the Menu & change the System Date (F8) before continuing.");
    return;
  }
  f.AskInWindow("Ready to create new period's files.");

  // The old month's ledger, until it is found.
  const std::string oldName = f.FilePrefix + f.Designation + PreviousPeriod(f.CurrentPeriod) + ".GL1";
  // A reference, not a copy: each pass of the loop looks in whatever DataPath[4] holds at that
  // moment.
  const std::string& oldPath = f.DataPath[4];
  for (;;) {
    f.ClearScreen();
    f.Print("*** The OLD Month's file should be in the data path ***");
    f.NextLine();
    f.Print("Press ENTER when ready to continue : ");
    WaitForEnter(f);
    if (OpenLedgerWithAccounts(f, kPriorFile, oldPath, oldName, LockMode::kShared)) break;
    ShowNotInPath(f, oldPath);
  }
  // The current month's ledger, held alone while its balances change.
  const std::string currentName = DataFileName(f, DataFile::kLedger).name;
  for (;;) {
    f.NextLine();
    f.Print("*** The CURRENT Month's file should also be in the data path ***");
    f.NextLine();
    f.Print("Press ENTER to continue : ");
    WaitForEnter(f);
    if (OpenLedgerWithAccounts(f, kCurrentFile, f.DataPath[1], currentName, LockMode::kAlone)) break;
    ShowNotInPath(f, f.DataPath[1]);
  }
  // Must come before the carry reads any balance: a change left half written would otherwise be
  // taken as the starting figures.
  RecoverMonthEndChanges(f);

  RecordTransaction tx(f.files, f.DataPath[1], MonthEndLogName(f.FilePrefix, f.Designation));
  // The last argument is false because the ledger is held alone, so no record locks are needed.
  // Example: an old ending balance of 500 and new-month activity of 120, with a current balance of
  // 120, give 500 + 120 = 620. Nothing reaches the ledger until the commit below.
  const CarryForwardResult result = CarryBalancesForward(f.files, kPriorFile, kCurrentFile, tx, false);
  CommitChanges(tx);
  f.files.CloseDataFile(kPriorFile);
  // Taken after the commit, because the carry may have appended the error account as record L + 1.
  f.LastAccountRecord = LedgerFile(f.files, kCurrentFile).LastAccountRecord();
  // Set when the unmatched total is more than 0.005 from zero in either direction: 0.004 gives no
  // notice, -12.50 does.
  if (result.errorBooked) {
    f.NextLine();
    f.Print("*** Account Number `zzzzzzzzzz' was created for all accounts found in last");
    f.NextLine();
    f.Print("month's file which were not in this month's file.  Please refer to");
    f.NextLine();
    f.Print("Chapter 9 in your General Ledger manual for instructions.");
    f.NextLine();
  }
  f.NextLine();
  f.Print("*** Process complete - Press ENTER to return to the menu : ");
  WaitForEnter(f);
}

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
  // One value serves both the check of the retained earnings account and the closing itself, so
  // they divide the chart at the same line.
  const int firstIncomeLine = header.FirstIncomeStatementLine();
  HoldCurrentLedger(f);

  f.ClearScreen();
  f.ChoiceQuestion = "Perform Year-End Closing Journal Entry";
  f.ShowTitle();
  f.LocateAt(4, 0);
  f.Print("This option closes out the balances in all Profit & Loss accounts and");
  f.NextLine();
  f.Print("posts Net Income into your Retained Earnings account.");
  f.PromptRow = 2;
  f.LibText = "Is " + f.SystemDate + " the current month's date ?";
  f.PromptAt();
  f.AskYesNo();
  if (f.LibText == "N") {
    f.PromptRow = 2;
    f.LibText = ">>> RETURN TO THE MASTER MENU & CHANGE THE SYSTEM DATE <<<";
    f.PromptAt();
    f.WaitKey();
    return;
  }
  f.PromptRow = 2;
  f.LibText = "Press ENTER to continue :";
  f.PromptAt();
  WaitForEnter(f);

  // The retained-earnings account, a balance-sheet account of the chart.
  LedgerFile current(f.files, kCurrentFile);
  int retained = 0;
  bool askAgain = false;  // after an invalid reply: its message stays on the bottom line
  for (;;) {
    // Redrawing clears the screen from row 3 down, which would wipe out the message about the
    // invalid reply.
    if (!askAgain) {
      f.LocateAt(3, 0);
      f.ClearToEndOfScreen();
      f.Print("What is the RETAINED EARNINGS account # ?");
    }
    askAgain = false;
    f.LocateAt(3, 43);
    f.ClearToEndOfLine();
    f.InputLine();
    const SearchResult found = current.FindAccount(f.LibText);
    if (f.LibText.empty() || !found.found) {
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
      return;
    }
    f.LocateAt(7, 0);
    f.Print("Press ENTER to validate (F1 to redo) :");
    f.InputLine();
    // "@" is the reply that stands for F1; askAgain is false by now, so the question is drawn
    // afresh.
    if (f.LibText == "@") continue;
    // This is the record number, not the account number; it stays valid because the ledger is held
    // alone until the closing.
    retained = found.record;
    break;
  }

  RecordTransaction tx(f.files, f.DataPath[1], MonthEndLogName(f.FilePrefix, f.Designation));
  CloseFiscalYear(f.files, kCurrentFile, retained, firstIncomeLine, tx);
  CommitChanges(tx);
  f.PromptRow = 2;
  f.LibText = "Process complete.  Press ENTER to return to the menu :";
  f.PromptAt();
  WaitForEnter(f);
}

}  // namespace qm
