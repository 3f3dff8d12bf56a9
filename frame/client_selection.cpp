#include "frame/client_selection.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "formats/budget_file.h"
#include "formats/client_control.h"
#include "formats/ledger_file.h"
#include "frame/file_slots.h"
#include "records/binary_fields.h"
#include "records/picture.h"

namespace qm {
namespace {

// The clients of the register, for the client list.  A missing register is
// an empty list (and is not created); a damaged one is read as far as its
// whole records go, skipping deleted slots and the placeholder.
std::vector<ClientEntry> ReadRegister(Frame& f) {
  std::vector<ClientEntry> clients;
  if (!f.files.FileExists(f.DataPath[0], kClientControlName)) return clients;
  f.files.OpenDataFile(kLedgerFile, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kShared,
                       OpenMode::kReadOnly);
  ClientControlFile control(f.files, kLedgerFile);
  const int n = f.files.RecordCount(kLedgerFile);
  for (int r = 2; r <= n; ++r) {
    const ClientRecord c = control.ReadClient(r);
    if (c.IsDeleted()) continue;
    std::string designation = c.Designation();
    while (!designation.empty() && designation.back() == ' ') designation.pop_back();
    if (designation.empty()) continue;
    clients.push_back({designation, GetTrimmedField(c.bytes.data(), client_fields::kClientName)});
  }
  f.files.CloseDataFile(kLedgerFile);
  return clients;
}

void AskPayrollDesignation(Frame& f) {
  for (;;) {
    f.ClearScreen();
    f.PrintCentredOnClearLineAt(3, "What is the file designation for accounts payable and payroll ?");
    f.NextLine();
    const std::string reply = f.InputLine().text;
    if ((reply.size() == 1 || reply.size() == 2) && IsValidDesignationText(reply)) {
      f.PayrollDesignation = reply;
      return;
    }
    f.Bell();
    f.PrintCentredAt(9, ">>> Must be 1 or 2 characters. <<<");
    f.NextLine();
    f.InputLine();
  }
}

}  // namespace

bool IsValidDesignation(std::string_view designation) { return IsValidDesignationText(designation); }

std::string DesignationBeforeBlanks(const std::string& text) {
  const size_t at = text.find("      ");
  return at == std::string::npos ? text : text.substr(0, at);
}

DataFileLocation DataFileName(const Frame& f, DataFile kind) {
  const std::string& d = f.Designation;
  const std::string& p = f.PayrollDesignation.empty() ? f.Designation : f.PayrollDesignation;
  const std::string period = f.CurrentPeriod;
  const std::string year = period.size() >= 4 ? period.substr(2, 2) : period;
  const std::string prefix = f.FilePrefix;
  switch (kind) {
    case DataFile::kLedger:
      return {prefix + d + period + ".GL1", 1};
    case DataFile::kJournal:
      return {prefix + d + period + ".GL2", 2};
    case DataFile::kBatch:
      return {prefix + d + ".GL6", 2};
    case DataFile::kClosingEntries:
      return {prefix + d + ".GL7", 2};
    case DataFile::kClientControl:
      return {kClientControlName, 0};
    case DataFile::kPayrollCodes:
      return {prefix + p + ".PR0", 5};
    case DataFile::kPayrollControl:
      return {prefix + p + ".PR4", 4};
    case DataFile::kEmployees:
      return {prefix + p + year + ".PR1", 1};
    case DataFile::kEarningsHistory:
      return {prefix + p + year + ".PR2", 2};
    case DataFile::kDeductionHistory:
      return {prefix + p + year + ".PR5", 5};
    case DataFile::kVendors:
      return {prefix + p + year + ".AP1", 1};
    case DataFile::kBudgets:
      return {BudgetFileName(prefix, d), 1};
  }
  return {"", 0};
}

void OpenClientFile(Frame& f, int fileNo, DataFile kind, int recordLength, LockMode lockRequest) {
  const DataFileLocation where = DataFileName(f, kind);
  f.CurrentFile = where.name;
  f.files.OpenDataFile(fileNo, recordLength, f.DataPath[static_cast<size_t>(where.slot)], where.name, lockRequest);
}

void ReadDateAndPeriod(Frame& f) {
  f.SystemDate = f.lib.ItemText(items::kSystemDate);
  f.PeriodRecord = f.lib.ItemText(items::kPeriodRecord);
  f.CurrentPeriod = f.PeriodRecord.substr(0, 4);
  f.ClientState = 0;
}

namespace {

// The key the client list ended with: ESC leaves for the menu (unless
// NoAbandon is set), Ctrl-C ends the program.
void LeaveOnListKey(Frame& f, const ClientChoice& choice) {
  f.LeaveOnKey(choice.key);
  if (choice.designation == "\x03") f.AbortProgram();
}

// The client the list offers as its default: the session's current client
// (item 1, which the loader starts with the configuration's default
// designation), else the configuration's default designation from the
// shared area; none when that is "??" (ask every time) or blank.
std::string OfferedClient(Frame& f) {
  std::string current = TrimTrailingBlanks(f.lib.ItemText(items::kDesignation));
  if (!current.empty() && IsValidDesignation(current)) return current;
  std::string configured;
  configured += static_cast<char>(f.lib.SharedByte(Frame::SharedBase - 70));
  configured += static_cast<char>(f.lib.SharedByte(Frame::SharedBase - 71));
  configured = TrimTrailingBlanks(configured);
  return !configured.empty() && IsValidDesignation(configured) ? configured : std::string();
}

// The designation from the library's client list, unless the shared area
// fixes it (ClientLocked 1); asked again until it is one a file name can
// carry.  True when the list was shown for the designation taken.
bool TakeDesignation(Frame& f) {
  for (;;) {
    const bool listed = f.ClientLocked != 1;
    if (listed) {
      const std::vector<ClientEntry> clients = ReadRegister(f);
      const ClientChoice choice = f.lib.ClientList(clients, OfferedClient(f));
      f.lib.ClearScreen();
      LeaveOnListKey(f, choice);
      f.Designation = DesignationBeforeBlanks(choice.designation);
      // The list may have changed the system date and with it the period.
      const int state = f.ClientState;
      ReadDateAndPeriod(f);
      f.ClientState = state;
    }
    if (!f.Designation.empty() && IsValidDesignation(f.Designation)) return listed;
    // Only a locked client can get here with a name no file can have.
    f.ClientLocked = 0;
    f.InvalidEntry(0);
  }
}

// The designation in the shared area, where the other programs of the
// session find it; only one- and two-character designations fit there.
void PublishDesignation(Frame& f) {
  if (f.Designation.size() > 2) return;
  f.lib.StoreSharedByte(Frame::SharedBase - 68, static_cast<uint8_t>(f.Designation.front()));
  if (f.Designation.size() == 2)
    f.lib.StoreSharedByte(Frame::SharedBase - 69, static_cast<uint8_t>(f.Designation.back()));
}

// Sums the chart's balances; the company name, the balance-sheet split and
// the last account in use from the header.
void ReadLedgerTotals(Frame& f) {
  LedgerFile ledger(f.files, kLedgerFile);
  const LedgerHeader header = ledger.ReadHeader();
  f.CompanyName = header.CompanyName();
  f.FirstIncomeStatementLine = header.FirstIncomeStatementLine();
  f.LedgerSum = 0;
  // One pass for both: the sum over every record, the last account in use
  // the last before the first empty slot.
  int last = 1;
  bool inUse = true;
  f.files.ScanRecords(kLedgerFile, 2, f.files.RecordCount(kLedgerFile), [&](int r, const uint8_t* account) {
    if (account[0] > 0) f.LedgerSum += GetMbfField(account, ledger_fields::kBalance);
    inUse = inUse && account[0] != 0;
    if (inUse) last = r;
    return true;
  });
  f.LastAccountRecord = last;
}

}  // namespace

void SelectClient(Frame& f) {
  for (;;) {
    // A designation from the list takes the client state as its lock (a
    // lock of 1 would skip the list the next time).
    if (TakeDesignation(f)) f.ClientLocked = f.ClientState;
    // Longer designations have a separate one for payroll and payables.
    f.PayrollDesignation = f.Designation;
    if (f.Designation.size() > 2) AskPayrollDesignation(f);
    PublishDesignation(f);
    // The ledger for the current period; none means no chart for it: the
    // empty file goes and the user chooses another period or client.
    OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
    if (f.files.RecordCount(kLedgerFile) == 0) {
      const DataFileLocation where = DataFileName(f, DataFile::kLedger);
      f.files.DeleteDataFile(kLedgerFile, f.DataPath[static_cast<size_t>(where.slot)], where.name);
      f.ClientLocked = 0;
      AskDateOrClient(f);
      continue;
    }
    if (f.program.onClientLedgerOpened) f.program.onClientLedgerOpened(f);
    ReadLedgerTotals(f);
    CheckLedgerBalance(f, f.LedgerSum);
    if (f.program.onClientChosen) f.program.onClientChosen(f);
    f.ClientState = 2;
    return;
  }
}

void ChooseDesignation(Frame& f) {
  TakeDesignation(f);
  PublishDesignation(f);
  f.lib.StoreItemText(items::kDesignation, f.Designation);
}

void EnsureClient(Frame& f) {
  if (f.ClientState < 1) SelectClient(f);
}

bool InClientRegister(Frame& f, std::string_view designation) {
  for (const ClientEntry& c : ReadRegister(f))
    if (c.designation == designation) return true;
  return false;
}

// A designation the register does not hold is named as such: no other
// period would have a ledger for it.  Consolidated entities (50-99) have
// ledgers but no register entry, and without a register there is nothing
// to tell.
static bool NotInRegister(Frame& f, const std::string& designation) {
  if (designation.size() == 2 && designation >= "50" && designation <= "99" &&
      std::isdigit(static_cast<unsigned char>(designation[1])))
    return false;
  return !ReadRegister(f).empty() && !InClientRegister(f, designation);
}

void AskDateOrClient(Frame& f) {
  const MissingLedgerAnswer answer =
      f.lib.MissingLedger(f.Designation, f.CurrentPeriod, NotInRegister(f, f.Designation));
  f.LeaveOnKey(answer.key);
  if (answer.newDate) {
    ReadDateAndPeriod(f);
  } else {
    f.lib.StoreItemText(items::kDesignation, "");
  }
}

void ChangeClientSystemDate(Frame& f) {
  f.ClientLocked = 0;
  ReadDateAndPeriod(f);
  SelectClient(f);
}

void CheckLedgerBalance(Frame& f, double ledgerSum) {
  f.lib.StoreItemText(items::kCompanyName, f.CompanyName);
  if (std::fabs(ledgerSum) < 0.005) return;
  f.Bell();
  f.OpenWindow("Warning", 1);
  f.ShowInWindow("The Chart of Accounts for this company,|    " + f.CompanyName);
  f.Print(f.FormatMessage("    is not in balance.  Please check before proceeding. |    |       The balance is  ;"));
  f.Print(FormatPicture(std::fabs(ledgerSum) > 4000 ? "$$#####,###.##-   " : "$$###.##- ", ledgerSum));
  f.NextLine();
  f.NextLine();
  f.ShowInWindow("Press ENTER to continue ::");
  f.CloseWindow();
}

}  // namespace qm
