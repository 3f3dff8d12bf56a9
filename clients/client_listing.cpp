/*
 * Prints the client register as a one-line listing or a full report, as often as the user asks.
 * The register is opened once, before the first question, and stays open while clients are read
 * from it; the listing opens each client's ledger beside it under a second file number. Composing
 * the text of a client is kept apart from printing it, and the report takes its layout from the
 * form table.
 */
#include "clients/client_listing.h"

#include <algorithm>

#include "clients/client_form.h"
#include "clients/client_ledgers.h"
#include "clients/file_slots.h"
#include "frame/ask_choice.h"
#include "records/binary_fields.h"

namespace qm {
namespace {

constexpr int kListing = 2;  // the second choice; the first is the report
constexpr int kScreenRows = 24;

// The form's fields on screen row `row`, left to right.
std::vector<const FormField*> FieldsOnRow(int row) {
  std::vector<const FormField*> fields;
  for (const FormField& field : ClientFormTable())
    if (field.position.row == row) fields.push_back(&field);
  // ClientReportLines only appends to its line, so fields must come in column order whatever their
  // order in the table.
  std::sort(fields.begin(), fields.end(),
            [](const FormField* a, const FormField* b) { return a->position.column < b->position.column; });
  return fields;
}

// False when there is no register to print (after telling the user, and
// removing the empty file that opening it created).
bool OpenRegister(Frame& f) {
  f.CurrentFile = kClientControlName;
  f.files.OpenDataFile(kControlFile, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kAlone);
  if (f.files.RecordCount(kControlFile) > 0) return true;
  f.files.DeleteDataFile(kControlFile, f.DataPath[0], kClientControlName);
  f.ClearScreen();
  f.PrintCentredAt(3, "No Client Control file has been set up yet.");
  f.PrintCentredAt(5, "Press ENTER to continue :");
  f.InputLine();
  return false;
}

void ForgetClient(Frame& f) {
  f.Designation.clear();
  f.lib.StoreItemText(items::kDesignation, "");
  f.ClientLocked = 0;
  f.ClientState = 0;
  f.CompanyName = "All Clients";
}

void BeginClientReport(Frame& f, int kind) {
  f.ReportTitle = kind == kListing ? "Client Control Listing" : "Client Control Report";
  f.ReportWidth = kClientReportWidth;
  // The headings belong to the frame and outlast a report; uncleared, those of a listing would
  // still be set for a full report chosen next.
  for (std::string& heading : f.ReportHeading) heading.clear();
  if (kind == kListing) {
    f.ReportHeading[1] = "                                               Last G/L  Last P/R    G/L";
    f.ReportHeading[2] = "File          Client Name                       Entry     Entry     Curr";
    f.ReportHeading[3] = "---- ----------------------------------------  --------  --------   ----";
  }
  f.BeginReport();
}

void PrintLine(Frame& f, const std::string& line) {
  f.ReportLine(line);
  f.CountListed();
}

void PrintClient(Frame& f, const ClientRecord& client, int kind) {
  f.LinesJustPrinted = 0;
  f.CountPrinted();
  if (kind == kListing) {
    const std::string ledger = PeriodLedgerName(f, client.Designation());
    // One record is enough for "Yes", so a ledger holding nothing but its header counts as
    // present.
    PrintLine(f, ClientListingLine(client, LedgerRecordCount(f, kRegisterLedgerFile, ledger) >= 1));
    return;
  }
  for (const std::string& line : ClientReportLines(client)) PrintLine(f, line);
}

void PrintClients(Frame& f, int kind) {
  ClientControlFile control(f.files, kControlFile);
  const int n = f.files.RecordCount(kControlFile);
  // Record 1 is the placeholder, not a client. Deleted clients keep their slots and are included
  // in n, so each record has to be checked.
  for (int r = 2; r <= n; ++r) {
    const ClientRecord client = control.ReadClient(r);
    if (!client.IsDeleted()) PrintClient(f, client, kind);
  }
}

}  // namespace

std::string ClientListingLine(const ClientRecord& client, bool hasLedger) {
  namespace cf = client_fields;
  // The blanks set the values under the headings of BeginClientReport: with widths of 2, 40, 8 and
  // 8 the name starts at column 5, the dates at 47 and 57, and Yes or No at 69, counted from 0.
  // Change both together.
  return " " + client.Get(cf::kDesignation) + "  " + client.Get(cf::kClientName) + "  " + client.Get(cf::kLastGlEntry) +
         "  " + client.Get(cf::kLastPrEntry) + "    " + (hasLedger ? "Yes" : "No");
}

std::vector<std::string> ClientReportLines(const ClientRecord& client) {
  std::vector<std::string> lines;
  // Screen rows without fields give no line, so the gaps of the form close up: 14 rows hold
  // fields, which makes 15 lines with the rule.
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::vector<const FormField*> fields = FieldsOnRow(row);
    if (fields.empty()) continue;
    std::string line;
    for (const FormField* field : fields) {
      const size_t column = static_cast<size_t>(field->position.column);
      // Pads up to the field's column but never cuts. On row 11 the fiscal year-end takes 14 + 3 +
      // 5 = 22 characters, so 10 blanks follow before the field at column 32; a longer text would
      // push that field to the right.
      line.resize(std::max(line.size(), column), ' ');
      line += field->label + " : " + client.Get(client_fields::kClientFields[field->slot]);
    }
    lines.push_back(TrimTrailingBlanks(line));
  }
  lines.push_back(std::string(kClientRuleLength, '='));
  return lines;
}

void PrintClientControl(Frame& f) {
  if (!OpenRegister(f)) return;
  for (;;) {
    const int kind = ChooseFrom(f, "What do you want to print", {"Client Control Report", "Client Control Listing"});
    if (kind == 0) return;
    // Done only once something is to be printed; leaving at the question keeps the current client.
    // The ledger check does not miss the designation cleared here, as PrintClient takes it from
    // each record.
    ForgetClient(f);
    BeginClientReport(f, kind);
    PrintClients(f, kind);
    f.EndReport();
  }
}

}  // namespace qm
