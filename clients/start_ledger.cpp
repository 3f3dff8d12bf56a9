// Starting a client ledger.
//
// From scratch the chart is assembled in the work ledger: the template's
// record 1 with the settings of a new ledger, then three placeholder
// accounts "9999" for the user to delete once the real accounts exist.
// Replicating copies another client's ledger for the period (or its master
// ledger, named without a period, when it has none) record for record,
// empty slots included, with the dates and amounts of every account
// cleared and the header unchanged.
#include "clients/start_ledger.h"

#include <cstring>
#include <filesystem>

#include "clients/client_ledgers.h"
#include "clients/client_master_data.h"
#include "clients/file_slots.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

constexpr int kScratchRecords = 4;
constexpr int kWindowSize = 12;
constexpr int kPromptWindowSize = 8;
constexpr int kReplicate = 2;

// The bytes a replicated account record gets cleared: its date, then its
// five amounts.
constexpr int kAmountsOffset = 52;
constexpr int kAmountsLength = 40;

void OpenLedger(Frame& f, int fileNo, const std::string& path, const std::string& name) {
  f.CurrentFile = name;
  f.files.OpenDataFile(fileNo, kLedgerRecordLength, path, name, LockMode::kAlone);
}

const std::string& LedgerPath(const Frame& f) { return f.DataPath[kLedgerPathSlot]; }

void ShowLine(Frame& f, const std::string& text) { f.ShowInWindow(text); }

void ShowMessage(Frame& f, const std::string& text) { f.AskInWindow(text); }

void OpenBox(Frame& f, const std::string& title) { f.OpenWindow(title, kWindowSize); }

void CloseBox(Frame& f) { f.CloseWindow(); }

void ForgetClient(Frame& f) {
  f.Designation.clear();
  f.ClientState = 0;
  f.ClientLocked = 0;
}

// The designation prompt: two characters that can name a file, in capitals.
std::string AskLedgerDesignation(Frame& f, const std::string& kind) {
  // A small window: opened inside the replication box it sits below that
  // box's introduction instead of hiding it.
  f.OpenWindow("Select " + kind + " file", kPromptWindowSize);
  for (;;) {
    const Reply reply =
        f.ShowInWindow("Please enter the file designation (2 characters, alphanumeric) for the company ::");
    if (reply.text.size() == 2) {
      const std::string d = Capitals(reply.text);
      if (IsValidDesignation(d)) {
        CloseBox(f);
        return d;
      }
    }
    f.InvalidEntry(0);
  }
}

// --- from scratch ------------------------------------------------------------

// Record 1 of the template ledger, or the blank template header when the
// template is missing or empty.  The template is only ever read.
LedgerHeader ReadTemplateHeader(Frame& f) {
  if (!f.files.FileExists(LedgerPath(f), kTemplateLedgerName)) return BlankTemplateHeader();
  f.CurrentFile = kTemplateLedgerName;
  f.files.OpenDataFile(kTemplateFile, kLedgerRecordLength, LedgerPath(f), kTemplateLedgerName, LockMode::kShared,
                       OpenMode::kReadOnly);
  LedgerHeader header = BlankTemplateHeader();
  if (f.files.IsOpen(kTemplateFile) && f.files.RecordCount(kTemplateFile) > 0) {
    f.files.ReadRecord(kTemplateFile, 1);
    header = LedgerHeader::From(f.files.Buffer(kTemplateFile));
  }
  f.files.CloseDataFile(kTemplateFile);
  return header;
}

LedgerHeader ScratchHeader(LedgerHeader h) {
  PutField(h.bytes.data(), lf::kCompanyName, "Change Master File Data");
  h.SetLastRecordInUse(kScratchRecords);
  h.SetFirstIncomeStatementLine("50");
  h.SetTwoPageBalanceSheet(false);
  h.SetPriorMonthBalances(false);
  h.SetNewMonthMethod(2);
  h.SetFiscalYearEndMonth(12);
  return h;
}

// A placeholder account: the header's bytes with the account fields set;
// bytes 76-127 stay as in the header.
AccountRecord PlaceholderAccount(const LedgerHeader& h) {
  AccountRecord a = AccountRecord::From(h.bytes.data());
  a.SetStatus(1);
  a.SetAccountNumber("9999");
  a.SetAccountName(">>>Delete this account<<<");
  a.SetFsLineText("");
  a.SetSdCode(' ');
  a.SetLastEntryDate("");
  a.SetPeriodActivity(0);
  a.SetBalance(0);
  a.SetUnclosedBalance(0);
  return a;
}

// The work ledger open as the copy source, emptied of an earlier run's chart.
void OpenEmptyWorkLedger(Frame& f) {
  OpenLedger(f, kCopySourceFile, f.DataPath[0], kWorkLedgerName);
  if (f.files.RecordCount(kCopySourceFile) == 0) return;
  f.files.DeleteDataFile(kCopySourceFile, f.DataPath[0], kWorkLedgerName);
  OpenLedger(f, kCopySourceFile, f.DataPath[0], kWorkLedgerName);
}

void BuildWorkLedger(Frame& f) {
  OpenEmptyWorkLedger(f);
  const LedgerHeader header = ScratchHeader(ReadTemplateHeader(f));
  header.To(f.files.Buffer(kCopySourceFile));
  f.files.WriteRecord(kCopySourceFile, 1);
  const AccountRecord placeholder = PlaceholderAccount(header);
  for (int r = 2; r <= kScratchRecords; ++r) {
    placeholder.To(f.files.Buffer(kCopySourceFile));
    f.files.WriteRecord(kCopySourceFile, r);
  }
}

// --- replicating -----------------------------------------------------------

struct Source {
  std::string designation;
  std::string name;        // the ledger file found: the period's or the master
  std::string clientName;  // its header's company name, without the terminator
};

// The ledger `d` has to offer, the period's or else the master ledger; false
// (after telling the user) when neither holds anything.  Empty files that
// opening created are deleted again.
bool FindSourceLedger(Frame& f, const std::string& d, Source* source) {
  source->designation = d;
  source->name = PeriodLedgerName(f, d);
  OpenLedger(f, kNewLedgerFile, LedgerPath(f), source->name);
  const int n = f.files.RecordCount(kNewLedgerFile);
  if (n >= 2) return true;
  if (n == 0)
    f.files.DeleteDataFile(kNewLedgerFile, LedgerPath(f), source->name);
  else
    f.files.CloseDataFile(kNewLedgerFile);
  source->name = MasterLedgerName(f, d);
  OpenLedger(f, kNewLedgerFile, LedgerPath(f), source->name);
  if (f.files.RecordCount(kNewLedgerFile) > 0) return true;
  f.files.DeleteDataFile(kNewLedgerFile, LedgerPath(f), source->name);
  ShowMessage(f, "File " + source->name + " does not exist.  Please re-enter . . .");
  return false;
}

bool AskSource(Frame& f, Source* source) {
  const std::string d = AskLedgerDesignation(f, "Existing (Source)");
  if (!FindSourceLedger(f, d, source)) return false;
  f.files.ReadRecord(kNewLedgerFile, 1);
  // Shown without the name field's "*" terminator, as every company name.
  source->clientName = LedgerHeader::From(f.files.Buffer(kNewLedgerFile)).CompanyName();
  f.files.CloseDataFile(kNewLedgerFile);
  return true;
}

// True when the user takes the source shown; false for F1.
bool ConfirmSource(Frame& f, const Source& source) {
  ShowLine(f, "Ledger to be copied : " + source.designation + "    (source file)");
  ShowLine(f, "             Client : " + source.clientName);
  ShowLine(f, "");
  ShowLine(f, "");
  ShowLine(f, "Press ENTER to if you want this to serve as the master,");
  return f.AskInWindow("      or press F1 to select a different master : ") != "@";
}

// The source ledger open as the copy source; false (after telling the user)
// when it holds no account in use.
bool OpenSourceChart(Frame& f, const Source& source) {
  OpenLedger(f, kCopySourceFile, LedgerPath(f), source.name);
  for (int r = f.files.RecordCount(kCopySourceFile); r >= 2; --r) {
    f.files.ReadRecord(kCopySourceFile, r);
    if (f.files.Buffer(kCopySourceFile)[lf::kStatus.offset] != 0) return true;
  }
  f.files.CloseDataFile(kCopySourceFile);
  ShowMessage(f, "File " + source.name + " does not exist.  Please re-enter . . .");
  return false;
}

// Asks for the client to replicate until one with a usable chart is chosen.
void ChooseSource(Frame& f) {
  for (;;) {
    OpenBox(f, "Start a new Ledger from an existing Master");
    ShowLine(f, "This option allows you to start a new General Ledger file ");
    ShowLine(f, "using the Chart of Accounts of an existing file.");
    Source source;
    const bool chosen = AskSource(f, &source) && ConfirmSource(f, source);
    CloseBox(f);
    if (chosen && OpenSourceChart(f, source)) return;
  }
}

// --- the new ledger ------------------------------------------------------------

struct Target {
  std::string designation;
  std::string name;
};

// A designation whose ledger for the period does not exist yet; its (new,
// empty) ledger is left open as file 1.
Target AskTarget(Frame& f) {
  for (;;) {
    const std::string d = AskLedgerDesignation(f, "New (Target)");
    // A ledger for a designation the register does not hold would be shown
    // by no client list: the client is added first.
    if (!InClientRegister(f, d)) {
      ShowMessage(f, "Client " + d + " is not in the register.  Add the client first (option #2).");
      continue;
    }
    const std::string name = PeriodLedgerName(f, d);
    OpenLedger(f, kNewLedgerFile, LedgerPath(f), name);
    if (f.files.RecordCount(kNewLedgerFile) == 0) return {d, name};
    f.files.CloseDataFile(kNewLedgerFile);
    ShowMessage(f, "File " + name + " already exists.  Please re-enter . . .");
  }
}

// Every record of the copy source into the same record of the new ledger;
// when replicating, each account record's date and amounts are cleared.
void CopyChart(Frame& f, bool replicate) {
  const int n = f.files.RecordCount(kCopySourceFile);
  for (int r = 1; r <= n; ++r) {
    f.files.ReadRecord(kCopySourceFile, r);
    uint8_t* record = f.files.Buffer(kNewLedgerFile);
    std::memcpy(record, f.files.Buffer(kCopySourceFile), kLedgerRecordLength);
    if (replicate && r > 1) {
      PutField(record, lf::kLastEntryDate, "");
      std::memset(record + kAmountsOffset, 0, kAmountsLength);
    }
    f.files.WriteRecord(kNewLedgerFile, r);
  }
}

// The new ledger written; when the user leaves before it is complete, the
// file is removed again rather than left empty or half copied.
void CreateLedger(Frame& f, const Target& target, bool replicate) {
  try {
    ShowMessage(f, "{12}New file " + target.designation + " will be put on drive/path: " + LedgerPath(f));
    CopyChart(f, replicate);
  } catch (const AbandonWork&) {
    f.files.DeleteDataFile(kNewLedgerFile, LedgerPath(f), target.name);
    throw;
  }
  f.files.CloseDataFile(kNewLedgerFile);
  f.files.CloseDataFile(kCopySourceFile);
}

// The new client becomes the current one, as choosing it would make it:
// its ledger opened, the company name read, the balance checked.
void MakeCurrentClient(Frame& f, const std::string& d) {
  f.Designation = d;
  f.lib.StoreItemText(items::kDesignation, d);
  f.ClientLocked = 1;  // no client list: the designation is given
  SelectClient(f);
  f.ClientLocked = 0;
}

// The note on what to do next.  Its last line, which waits for the key,
// stands at the foot of the note itself: a second window would be drawn
// over the note and hide it.
void ShowCreatedNote(Frame& f, const Target& target) {
  OpenBox(f, "Note");
  ShowLine(f, "The new ledger " + target.designation + " has been created (file=" + target.name + ").");
  ShowLine(f, "");
  ShowLine(f, "- Now change the master file data (menu option #4).");
  ShowLine(f, "- Set up the client's company name & other options.");
  ShowLine(f, "- You will then be ready to complete the");
  ShowLine(f, "  set-up of the new Chart of Accounts with");
  ShowLine(f, "  QLG412, Chart of Accounts Maintenance.");
  ShowLine(f, "");
  ShowLine(f, "  Press ENTER to go to option #4");
  // ESC here leaves for the menu, as after any reply.
  f.LeaveOnKey(f.WaitKey().code);
  CloseBox(f);
}

// The copy source prepared the chosen way; false when it holds nothing.
bool PrepareCopySource(Frame& f, int way) {
  if (way == kReplicate)
    ChooseSource(f);
  else
    BuildWorkLedger(f);
  return f.files.IsOpen(kCopySourceFile) && f.files.RecordCount(kCopySourceFile) > 0;
}

int ChooseWay(Frame& f) {
  f.ClearScreen();
  return ChooseFrom(f, "WHICH OPTION DO YOU WANT",
                    {"Start a New General Ledger from Scratch", "Replicate an existing client's Chart of Accounts"});
}

}  // namespace

LedgerHeader BlankTemplateHeader() {
  LedgerHeader h;
  h.bytes.fill(0);
  for (const Field& field : lf::kHeaderFields)
    if (field.kind == FieldKind::kText) PutField(h.bytes.data(), field, "");
  return h;
}

std::vector<uint8_t> TemplateLedgerBytes() {
  const LedgerHeader header = BlankTemplateHeader();
  return std::vector<uint8_t>(header.bytes.begin(), header.bytes.end());
}

void WriteTemplateLedger(FileEnv& env, const std::string& hostPath) {
  const std::filesystem::path parent = std::filesystem::path(hostPath).parent_path();
  if (!parent.empty()) env.MakeDirectories(parent.string());
  const std::vector<uint8_t> bytes = TemplateLedgerBytes();
  std::unique_ptr<File> file = env.Open(hostPath, OpenMode::kReadWriteCreate);
  file->Truncate(0);
  file->WriteAt(0, bytes.data(), bytes.size());
  file->Sync();
}

void StartClientLedger(Frame& f) {
  for (;;) {
    const int way = ChooseWay(f);
    if (way == 0) return;
    if (!PrepareCopySource(f, way)) continue;
    ForgetClient(f);
    const Target target = AskTarget(f);
    CreateLedger(f, target, way == kReplicate);
    MakeCurrentClient(f, target.designation);
    ShowCreatedNote(f, target);
    ChangeMasterData(f);
    return;
  }
}

}  // namespace qm
