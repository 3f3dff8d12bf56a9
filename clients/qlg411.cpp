// QLG411: client control - the client register and its printout, the
// client master data, and starting client ledgers.
#include "clients/client_listing.h"
#include "clients/client_maintenance.h"
#include "clients/client_master_data.h"
#include "clients/start_ledger.h"
#include "frame/client_selection.h"
#include "frame/frame.h"
#include "qmlib/curses/open_terminal.h"

int main() {
  qm::ProgramDefinition program;
  program.name = "QLG411";
  program.version = "4.00";
  program.family = qm::ProgramFamily::kFour;
  program.options = {
      {"Change Client/System Date", qm::ChangeClientSystemDate},
      {"Add, Change or Delete Clients", qm::MaintainClients},
      {"Print Client Control Listing", qm::PrintClientControl},
      {"Change Client Master File Data", qm::ChangeMasterData},
      {"Start Client Ledger Files", qm::StartClientLedger},
      {"Return to Program Menu", nullptr},
  };
  return qm::RunProgram(program, qm::OpenTerminal);
}
