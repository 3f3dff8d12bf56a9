#include "monthend/month_start_clients.h"

#include <string>

#include "formats/client_control.h"
#include "formats/ledger_file.h"
#include "frame/client_list.h"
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

}  // namespace

std::vector<MonthStartClient> SelectClients(Frame& f) {
  // Taken when its old ledger holds an account and it is a client of the
  // register (or an entity).
  const auto refusal = [](Frame& frame, const std::string& designation) -> std::string {
    if (HasAccounts(frame, designation) && InRegister(frame, designation)) return "";
    return ">> File designation is either invalid, or no client file " + designation + " exists for this period.";
  };
  std::vector<MonthStartClient> list;
  for (const std::string& designation : TypeClientList(f, refusal, ShowMonthStartTitle)) {
    MonthStartClient client;
    client.designation = designation;
    list.push_back(client);
  }
  return list;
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
