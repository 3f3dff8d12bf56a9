// Choosing the client and the period, and the names of the client's files.
//
// Every piece of client data lives in files named from the client's file
// designation and, for monthly files, from the current period (MMYY).  The
// system date, the period and the chosen client are kept in the session, so
// every program of the suite starts where the last one left off.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

enum class DataFile {
  kLedger,            // C + designation + MMYY + ".GL1", DataPath slot 1
  kJournal,           // C + designation + MMYY + ".GL2", slot 2
  kBatch,             // C + designation + ".GL6", slot 2
  kClosingEntries,    // C + designation + ".GL7", slot 2
  kClientControl,     // "CONTROL.GL0", slot 0
  kPayrollCodes,      // C + payroll designation + ".PR0", slot 5
  kPayrollControl,    // C + payroll designation + ".PR4", slot 4
  kEmployees,         // C + payroll designation + YY + ".PR1", slot 1
  kEarningsHistory,   // C + payroll designation + YY + ".PR2", slot 2
  kDeductionHistory,  // C + payroll designation + YY + ".PR5", slot 5
  kVendors,           // C + payroll designation + YY + ".AP1", slot 1
  kBudgets,           // C + designation + ".GL9", slot 1
};

struct DataFileLocation {
  std::string name;  // "CAB0387.GL1"
  int slot;          // the DataPath slot of its directory
};

// The name and DataPath slot of a kind of file for the current client and
// period (with designation AB and period 0387: CAB0387.GL1, CAB87.AP1).
DataFileLocation DataFileName(const Frame& f, DataFile kind);
// Opens a kind of file of the current client as file number `fileNo`.
void OpenClientFile(Frame& f, int fileNo, DataFile kind, int recordLength, LockMode lockRequest);

// True when the client register holds `designation` (a missing register
// holds none).  Reads the register as file 1, which must not be open.
bool InClientRegister(Frame& f, std::string_view designation);

// True when `designation` may stand in a file name: 1 or more characters,
// none of them a character DOS refuses in names ("/", "\", ".", ":", "*",
// "?", control characters, ...).
bool IsValidDesignation(std::string_view designation);

// A designation as the client list or the shared area gives it: cut before
// the first run of six blanks.
std::string DesignationBeforeBlanks(const std::string& text);

// SystemDate, PeriodRecord and CurrentPeriod from items 7 and 8; no client
// ready (ClientState 0).
void ReadDateAndPeriod(Frame& f);
// Chooses the client (the library's client list, unless the client is
// locked by the shared area), opens its ledger for the current period as
// file 1, reads the company name, sums the balances and checks that the
// chart balances.  A client without a ledger for the period leaves no empty
// file behind: the user is sent to the date/client dialog and asked again.
void SelectClient(Frame& f);
// The choice of the designation alone, as SelectClient makes it, for
// programs whose files carry no period (the report definitions): the
// designation from the library's client list (unless the shared area fixes
// it), checked and published to the shared area and the session.  No ledger
// is opened; ClientState stays as it is.
void ChooseDesignation(Frame& f);
// SelectClient when no client is ready yet; every option that needs client
// data calls it first.
void EnsureClient(Frame& f);
// The date/client dialog after a missing ledger.
void AskDateOrClient(Frame& f);
// Menu option "Change Client/System Date".
void ChangeClientSystemDate(Frame& f);
// The balance check: warns (and waits for ENTER) when the balances of the
// chart do not sum to zero within 0.005.
void CheckLedgerBalance(Frame& f, double ledgerSum);

}  // namespace qm
