/*
 * Ties QLG411's menu texts to the functions that carry them out, in one definition that main hands
 * to RunProgram.
 */
#include "clients/clients_program.h"

#include "clients/client_listing.h"
#include "clients/client_maintenance.h"
#include "clients/client_master_data.h"
#include "clients/start_ledger.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& ClientsProgram() {
  // Built on the first call and shared by later ones.
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG411";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    // Keep the order: messages in start_ledger.cpp send users to option #2 to add a client and #4
    // for master data.
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate}, {"Add, Change or Delete Clients", MaintainClients},
        {"Print Client Control Listing", PrintClientControl},  {"Change Client Master File Data", ChangeMasterData},
        {"Start Client Ledger Files", StartClientLedger},      {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
