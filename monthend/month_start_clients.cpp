#include "monthend/month_start_clients.h"

#include <algorithm>
#include <string>

#include "formats/client_control.h"
#include "formats/ledger_file.h"
#include "frame/client_selection.h"
#include "monthend/file_slots.h"
#include "monthend/month_start_files.h"
#include "monthend/month_start_screen.h"

namespace qm::monthend {
namespace {

// The old ledger of a designation typed in the selected-clients mode holds
// at least one account.
bool HasAccounts(Frame& f, const std::string& designation) {
  const std::string name = f.FilePrefix + designation + f.CurrentPeriod + ".GL1";
  return SizeOf(f, f.DataPath[1], name) >= 2 * kLedgerRecordLength;
}

// A client of the register; consolidation entities (50-99) have ledgers of
// their own and no place in the register.  Without a register every
// designation with a ledger counts.
bool InRegister(Frame& f, const std::string& designation) {
  if (designation.size() == 2 && designation >= "50" && designation <= "99") return true;
  if (!f.files.FileExists(f.DataPath[0], kClientControlName)) return true;
  f.files.OpenDataFile(kClientFile, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kShared,
                       LookMode(f));
  const SearchResult found = ClientControlFile(f.files, kClientFile).FindClient(designation);
  f.files.CloseDataFile(kClientFile);
  return found.found && found.record >= 2;
}

void ShowListEntry(Frame& f, int n, const std::string& text) {
  f.LocateAt((n - 1) % 15 + 6, (n - 1) / 15 * 15);
  f.Print(text);
}

std::string ListNumber(int n) {
  std::string number = std::to_string(n);
  return std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + ") ";
}

void ClearPromptRow(Frame& f, int row) {
  f.LocateAt(row, 0);
  f.ClearToEndOfLine();
}

// `designation` (typed, in capitals) added to the list and shown in it;
// false, with the reason shown, when it cannot be.
bool AddDesignation(Frame& f, std::vector<MonthStartClient>& list, const std::string& designation) {
  if (designation.size() < 1 || designation.size() > 2 || !IsValidDesignation(designation)) {
    f.InvalidEntry(0);
    return false;
  }
  if (std::any_of(list.begin(), list.end(), [&](const MonthStartClient& c) { return c.designation == designation; })) {
    f.LocateAt(4, 0);
    f.Print(">>> This number has already been selected.  Press ENTER to try again : ");
    WaitForEnter(f);
    return false;
  }
  if (!HasAccounts(f, designation) || !InRegister(f, designation)) {
    f.AskInWindow(">> File designation is either invalid, or no client file " + designation +
                  " exists for this period.");
    return false;
  }
  MonthStartClient client;
  client.designation = designation;
  list.push_back(client);
  const int n = static_cast<int>(list.size());
  ShowListEntry(f, n, ListNumber(n) + designation);
  return true;
}

// The designations typed into `list` until F2 ends it (or it is full);
// false when ENTER was given on an empty list.
bool TypeDesignations(Frame& f, std::vector<MonthStartClient>& list) {
  f.LocateAt(3, 14);
  f.Print("What is the COMPANY number ? ");
  ClearPromptRow(f, 22);
  f.LocateAt(22, 15);
  f.Print("(Press F2 to finish, F1 to redo the last entry)");
  for (;;) {
    ClearPromptRow(f, 4);
    f.LocateAt(3, 50);
    f.ClearToEndOfLine();
    // In capitals, as designations are; F1's and F2's characters have no case.
    const Reply reply = f.AskYesNo();
    if (reply.empty()) {
      if (list.empty()) return false;
    } else if (reply == "*") {
      if (!list.empty()) return true;
    } else if (reply == "@") {
      if (!list.empty()) {
        ShowListEntry(f, static_cast<int>(list.size()), std::string(14, ' '));
        list.pop_back();
      }
    } else if (AddDesignation(f, list, reply.text) && static_cast<int>(list.size()) >= kMaxSelectedClients) {
      f.Bell();
      return true;
    }
  }
}

}  // namespace

std::vector<MonthStartClient> SelectClients(Frame& f) {
  std::vector<MonthStartClient> list;
  for (;;) {
    if (!TypeDesignations(f, list)) return list;
    // F2's reply (the command character) does not stay in the field.
    f.LocateAt(3, 50);
    f.ClearToEndOfLine();
    ClearPromptRow(f, 22);
    f.LocateAt(22, 5);
    f.Print("Press ENTER to validate (F2 to redo the last entry, F1 to start over)");
    const Reply validation = f.InputLine();
    if (validation == "*") continue;
    if (validation == "@") {
      list.clear();
      ShowMonthStartTitle(f);
      continue;
    }
    return list;
  }
}

bool ConfirmOneClient(Frame& f, std::vector<MonthStartClient>& list) {
  while (f.ClientState < 1) SelectClient(f);
  if (f.AskYesNoInWindow("{12}The Client file number is " + f.Designation + " - okay ? ") == "N") {
    f.AskInWindow("{12}Preparing to change companies ...");
    f.ClientLocked = 0;
    SelectClient(f);
    return false;
  }
  MonthStartClient client;
  client.designation = f.Designation;
  list.push_back(client);
  return true;
}

}  // namespace qm::monthend
