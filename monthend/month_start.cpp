/*
 * Runs the month start's dialogue: the date question, the choice of mode, the clients, the work
 * and its outcome, then the choice of mode again. ChooseClients makes the list of
 * MonthStartClient, StartMonths has CreateClientMonth record in it what happened to each client,
 * and TellOutcome words the result from it. In one-client mode CheckWithQuestions asks about
 * unposted entries before the work starts; in selected-clients mode the work runs without
 * questions and the warnings are listed afterwards.
 */
#include "monthend/month_start.h"

#include <algorithm>
#include <optional>

#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "monthend/month_start_clients.h"
#include "monthend/month_start_error_listing.h"
#include "monthend/month_start_files.h"
#include "monthend/month_start_mark.h"
#include "monthend/month_start_screen.h"

namespace qm {
namespace {

using namespace monthend;

// True only when AskYes reports a yes; both callers in CheckWithQuestions stop the run on false.
bool ContinueAnyway(Frame& f, const char* warning, const char* question) {
  f.Bell();
  f.Print(warning);
  f.NextLine();
  f.Print(question);
  const bool yes = f.AskYes();
  f.NextLine();
  return yes;
}

void StopRun(Frame& f) { f.AskInWindow("... Process stopped at your request. Returning to the Menu ..."); }

// The checks of the one-client mode, with their questions; false when the
// run stops here (nothing has been changed).
bool CheckWithQuestions(Frame& f, const ClientFiles& c) {
  // What an interrupted start left to do is done without asking again.
  if (StartWasInterrupted(f, c)) return true;
  // This has to follow the test for an interrupted start, which also finds its new ledger in place
  // and would otherwise be refused here instead of being completed.
  if (NewLedgerExists(f, c)) {
    f.Bell();
    f.ClearScreen();
    f.Print(">>> New Month's File already created for " + f.CompanyName + " <<<");
    f.NextLine();
    f.Print("Press ENTER to return to the menu : ");
    WaitForEnter(f);
    return false;
  }
  const BatchLook batch = LookAtBatch(f, c);
  if (batch.records > 0) {
    f.NextLine();
    f.Print("...Checking Batch Input file.");
    f.NextLine();
    if (batch.firstUnposted > 0 &&
        !ContinueAnyway(f, "WARNING - One or more batch entries have not been updated in the ledger.",
                        "Do you want to continue anyway ? ")) {
      StopRun(f);
      return false;
    }
  }
  const ClosingLook closing = LookAtClosing(f, c);
  // Damage is tested before the counts, because a file that fails its check leaves records and
  // firstUnposted at 0 and would look like one with nothing to ask about.
  if (!closing.damage.empty()) {
    f.AskInWindow("{16}>>> " + closing.damage + "|New month's file was not created. <<<");
    return false;
  }
  if (closing.records > 0) {
    f.Print("...Checking Closing Entry file.");
    f.NextLine();
    if (closing.firstUnposted > 0 && !ContinueAnyway(f, "WARNING : One or more closing entries have not been posted.",
                                                     "Do you want to continue anyway (assume No) ? ")) {
      StopRun(f);
      return false;
    }
  }
  return true;
}

// Selected clients: no client stays chosen.
void ForgetClient(Frame& f) {
  // ClientState 0 is what makes ConfirmOneClient call SelectClient when the one-client mode is
  // chosen next.
  f.ClientState = 0;
  f.Designation.clear();
  f.ClientLocked = 0;
  ReadDateAndPeriod(f);
}

// The clients of the mode chosen, the screen telling what is to come;
// nothing when the mode is to be chosen again.
std::optional<std::vector<MonthStartClient>> ChooseClients(Frame& f, bool oneClient) {
  ShowMonthStartTitle(f);
  std::vector<MonthStartClient> list;
  if (oneClient) {
    // No list, as opposed to an empty one, sends the caller back to the choice of mode.
    if (!ConfirmOneClient(f, list)) return std::nullopt;
    f.Print("Preparing to create new month's chart of accounts file for " + f.Designation + ".");
    f.NextLine();
    return list;
  }
  list = SelectClients(f);
  if (!list.empty()) {
    ShowMonthStartTitle(f);
    f.Print("Preparing to create new month's chart of accounts file for selected");
    f.NextLine();
    f.Print("companies. ");
    f.NextLine();
  }
  return list;
}

// Every client's month started once the user says to begin; false when the
// one-client mode's checks stopped the run.
bool StartMonths(Frame& f, std::vector<MonthStartClient>& list, bool oneClient) {
  f.NextLine();
  f.Print("*** Press ENTER to begin : ");
  WaitForEnter(f);
  f.NextLine();
  // list.front() exists in this mode because ConfirmOneClient appends its client before it returns
  // true.
  if (oneClient && !CheckWithQuestions(f, FilesOf(f, list.front().designation))) return false;
  f.Print("...Creating New Month's file.");
  f.NextLine();
  // The loop goes on to the next client whatever the flags of the last one say; each client
  // carries its own outcome.
  for (MonthStartClient& client : list) CreateClientMonth(f, client);
  // AnyFlag counts warnings as well as refusals, so the listing can appear although every new
  // ledger was created, for example when one client's batch has an unposted line.
  if (!oneClient && std::any_of(list.begin(), list.end(), AnyFlag)) ErrorListing(f, list);
  return true;
}

// What came of the run, and the wait before the choice of mode again.
void TellOutcome(Frame& f, const std::vector<MonthStartClient>& list, bool oneClient) {
  // Null in selected-clients mode, which skips the messages about a single client; the error
  // listing has already named those.
  const MonthStartClient* one = oneClient ? &list.front() : nullptr;
  f.NextLine();
  // This message and the one about the batch are printed in addition to the outcome that follows,
  // not in place of it.
  if (one != nullptr && one->completed) {
    f.Print("The interrupted start of the new month was completed.");
    f.NextLine();
  }
  if (one != nullptr && one->batchDeleted) {
    f.Print("***** BATCH FILE DELETED *****");
    f.NextLine();
  }
  // Tested before `created`, so a missing old ledger gets this message and not the window below.
  if (one != nullptr && one->OldFileMissing) {
    f.Print("No existing file for " + one->designation + " for last month.");
    f.NextLine();
  } else if (one != nullptr && !one->created) {
    const std::string why =
        one->damage.empty() ? "The new month's file of " + one->designation + " was not written." : one->damage;
    f.AskInWindow("{16}>>> " + why + "|New month's file was not created. <<<");
  } else {
    f.Print(AtColumn(f.LeftMargin + 10, "***** New Month's File(s) created *****"));
    f.NextLine();
    f.Print("NOTE : You should not post transactions to the old month's files");
    f.NextLine();
    f.Print("       unless you bring the old month's balances forward afterwards.");
    f.NextLine();
    if (!oneClient) ForgetClient(f);
  }
  f.NextLine();
  f.Print(AtColumn(f.LeftMargin + 7, "Press ENTER to return to the SubMenu : "));
  WaitForEnter(f);
}

}  // namespace

void StartNewMonthsFile(Frame& f) {
  ShowMonthStartTitle(f);
  f.Print("Is " + f.SystemDate + " the OLD MONTH'S Date ? ");
  // The new period is counted from SystemDate, so the date must still lie in the old month:
  // 12/15/87 gives period 0188, but 01/05/88 would give 0288 and leave out January.
  if (f.AskYesNo() == "N") {
    f.NextLine();
    f.Print(">>> Return to the Menu & change the date to the Old Month (F8) <<<");
    f.WaitKey();
    return;
  }
  for (;;) {
    const int mode =
        ChooseFrom(f, "What do you want to do",
                   {"Start New Month's Files for One Company", "Start New Month's Files for Selected Companies"});
    // Any answer but the two modes leaves the option.
    if (mode != 1 && mode != 2) return;
    const bool oneClient = mode == 1;
    std::optional<std::vector<MonthStartClient>> list = ChooseClients(f, oneClient);
    if (!list) continue;
    // False means that the one-client checks stopped the run; they have told the user why, so the
    // option ends without TellOutcome.
    if (!list->empty() && !StartMonths(f, *list, oneClient)) return;
    TellOutcome(f, *list, oneClient);
  }
}

}  // namespace qm
