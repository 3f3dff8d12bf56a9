// The client register printed: the client control listing (one line per
// client) and the client control report (every field of every client, laid
// out as on the maintenance screen).
#pragma once

#include <string>
#include <vector>

#include "formats/client_control.h"
#include "frame/frame.h"

namespace qm {

inline constexpr int kClientReportWidth = 76;
inline constexpr int kClientRuleLength = 78;

// The listing's line for a client: designation, name, the two posting
// dates and whether the client has a ledger for the current period.
std::string ClientListingLine(const ClientRecord& client, bool hasLedger);
// The report's lines for a client: one for each screen row of the form that
// holds fields (each field at its column as label, " : " and value), then a
// rule of 78 "=".
std::vector<std::string> ClientReportLines(const ClientRecord& client);

// Menu entry "Print Client Control Listing".  Forgets the current client:
// the report is of all clients.
void PrintClientControl(Frame& f);

}  // namespace qm
