#include "monthend/update_balances.h"

#include "frame/client_selection.h"
#include "monthend/carry_forward.h"
#include "monthend/current_ledger.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"
#include "monthend/monthend_log.h"

namespace qm {
namespace {

using namespace monthend;

void WaitForEnter(Frame& f) { f.InputLine(); }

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
  Reply answer;
  try {
    answer = f.AskYesNo();
  } catch (...) {
    f.CloseWindow();
    throw;
  }
  f.CloseWindow();
  return answer != "N";
}

// The old month's ledger in the data path as file kPriorFile, and the
// current month's held alone as kCurrentFile, each asked for until it is
// found; any interrupted change of the current ledger completed.
void OpenBothLedgers(Frame& f) {
  const std::string oldName = f.FilePrefix + f.Designation + PreviousPeriod(f.CurrentPeriod) + ".GL1";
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
  RecoverMonthEndChanges(f);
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
  OpenBothLedgers(f);

  RecordTransaction tx(f.files, f.DataPath[1], MonthEndLogName(f.FilePrefix, f.Designation));
  const CarryForwardResult result = CarryBalancesForward(f.files, kPriorFile, kCurrentFile, tx, false);
  CommitChanges(tx);
  f.files.CloseDataFile(kPriorFile);
  f.LastAccountRecord = LedgerFile(f.files, kCurrentFile).LastAccountRecord();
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

}  // namespace qm
