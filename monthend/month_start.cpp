#include "monthend/month_start.h"

#include <algorithm>

#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "frame/posting_recovery.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"
#include "monthend/new_ledger.h"
#include "qmlib/os/file_util.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

using namespace monthend;

constexpr const char* kTitle = "*** Start New Month's Files ***";

// The files of one client's month start.
struct ClientFiles {
  std::string designation;
  std::string oldPath, oldName;          // the old month's ledger
  std::string newPath, newName;          // the new month's
  std::string batchPath, batchName;      // the batch
  std::string closingPath, closingName;  // the closing entries
  std::string pendingName;               // the mark beside the new ledger (see MarkPending)
};

ClientFiles FilesOf(const Frame& f, const std::string& designation) {
  ClientFiles c;
  c.designation = designation;
  c.oldPath = f.DataPath[1];
  c.oldName = f.FilePrefix + designation + f.CurrentPeriod + ".GL1";
  c.newPath = f.DataPath[4];
  c.newName = f.FilePrefix + designation + NextPeriod(f.SystemDate) + ".GL1";
  c.batchPath = f.DataPath[2];
  c.batchName = f.FilePrefix + designation + ".GL6";
  c.closingPath = f.DataPath[2];
  c.closingName = ClosingFileName(f.FilePrefix, designation);
  c.pendingName = f.FilePrefix + designation + ".GLN";
  return c;
}

// Files are only looked at: single-user opens them read-only, shared
// operation needs them open for writing to take its locks.
OpenMode LookMode(const Frame& f) { return f.ShareMode > 0 ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly; }

int64_t SizeOf(Frame& f, const std::string& path, const std::string& name) {
  if (!f.files.FileExists(path, name)) return -1;
  int64_t size = -1;
  RunTrapped(
      f.files.errorTrap(), [&] { return "looking at " + name; },
      [&] {
        size = static_cast<int64_t>(f.files.env().Open(f.files.ResolvePath(path, name), OpenMode::kReadOnly)->Size());
      });
  return size;
}

// A new month's file "holds records" when it has at least its header; an
// empty one (left by an older program) is replaced.
bool NewLedgerExists(Frame& f, const ClientFiles& c) { return SizeOf(f, c.newPath, c.newName) >= kLedgerRecordLength; }

// The mark that a month start has its new ledger in place (or about to be)
// and the closing entries and the batch still to do: "C" + designation +
// ".GLN" beside the new ledger, holding that ledger's name.  It is made
// durable before the ledger is renamed into place and removed (durably)
// once the rest is done, so a crash between the two leaves it, and the
// next month start of the client finishes the work: re-arming and deleting
// a fully posted batch are both safe to do again.
bool MarkPending(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  f.CurrentFile = name;
  const std::vector<uint8_t> bytes(c.newName.begin(), c.newName.end());
  return RunTrapped(
      f.files.errorTrap(), [&] { return "writing " + name; },
      [&] { WriteFileAtomically(f.files.env(), f.files.ResolvePath(c.newPath, name), bytes); });
}

// Whether a month start of this new ledger was interrupted after the
// ledger was in place.
bool StartWasInterrupted(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  if (!f.files.FileExists(c.newPath, name)) return false;
  std::vector<uint8_t> bytes;
  const bool read = RunTrapped(
      f.files.errorTrap(), [&] { return "reading " + name; },
      [&] { bytes = ReadWholeFile(f.files.env(), f.files.ResolvePath(c.newPath, name)); });
  return read && std::string(bytes.begin(), bytes.end()) == c.newName && NewLedgerExists(f, c);
}

void ClearPending(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  if (!f.files.FileExists(c.newPath, name)) return;
  f.CurrentFile = name;
  RunTrapped(
      f.files.errorTrap(), [&] { return "removing " + name; },
      [&] {
        const std::string host = f.files.ResolvePath(c.newPath, name);
        f.files.env().Remove(host);
        f.files.env().SyncDirectory(host);
      });
}

struct BatchLook {
  bool exists = false;
  int records = 0;
  int firstUnposted = 0;  // record number, 0 when every line is posted
};

BatchLook LookAtBatch(Frame& f, const ClientFiles& c) {
  BatchLook look;
  if (!f.files.FileExists(c.batchPath, c.batchName)) return look;
  look.exists = true;
  f.CurrentFile = c.batchName;
  f.files.OpenDataFile(kClientFile, kBatchRecordLength, c.batchPath, c.batchName, LockMode::kShared, LookMode(f));
  look.records = f.files.RecordCount(kClientFile);
  for (int r = 1; r <= look.records && look.firstUnposted == 0; ++r) {
    f.files.ReadRecord(kClientFile, r);
    if (BatchLine::From(f.files.Buffer(kClientFile)).Posted() != 'Y') look.firstUnposted = r;
  }
  f.files.CloseDataFile(kClientFile);
  return look;
}

struct ClosingLook {
  bool exists = false;
  int records = 0;
  int firstUnposted = 0;
  std::string damage;
};

ClosingLook LookAtClosing(Frame& f, const ClientFiles& c) {
  ClosingLook look;
  if (!f.files.FileExists(c.closingPath, c.closingName)) return look;
  look.exists = true;
  f.CurrentFile = c.closingName;
  f.files.OpenDataFile(kClientFile, kClosingRecordLength, c.closingPath, c.closingName, LockMode::kAlone, LookMode(f));
  // A re-arming or posting a crash interrupted is completed first.
  RecoverClosingEntriesPosting(f, c.designation);
  ClosingEntryFile closing(f.files, kClientFile);
  try {
    closing.CheckSound();
    look.records = closing.RecordCount();
    look.firstUnposted = closing.FirstNotYetPosted();
  } catch (const RunTimeError& error) {
    look.damage = error.what();
  }
  f.files.CloseDataFile(kClientFile);
  return look;
}

// Reads the old ledger (held alone meanwhile) and writes the new one into
// place; false when it was not written (missing, damaged, or the user
// skipped a failing write).
bool WriteNewLedger(Frame& f, MonthStartClient& client, const ClientFiles& c, bool workAfter) {
  f.CurrentFile = c.oldName;
  f.files.OpenDataFile(kOldLedgerFile, kLedgerRecordLength, c.oldPath, c.oldName, LockMode::kAlone, LookMode(f));
  std::vector<uint8_t> old;
  const bool read = RunTrapped(
      f.files.errorTrap(), [&] { return "reading the old month's ledger " + c.oldName; },
      [&] { old = ReadWholeFile(f.files.env(), f.files.ResolvePath(c.oldPath, c.oldName)); });
  if (!read) {
    f.files.CloseDataFile(kOldLedgerFile);
    return false;
  }
  if (old.size() < kLedgerRecordLength) {
    f.files.CloseDataFile(kOldLedgerFile);
    client.OldFileMissing = true;
    return false;
  }
  const NewMonthLedger built = BuildNewMonthLedger(old);
  if (!built.damage.empty()) {
    f.files.CloseDataFile(kOldLedgerFile);
    client.OldFileDamaged = true;
    client.damage = "The ledger " + c.oldName + " is damaged: " + built.damage + ".";
    return false;
  }
  if (workAfter && !MarkPending(f, c)) {
    f.files.CloseDataFile(kOldLedgerFile);
    return false;
  }
  f.CurrentFile = c.newName;
  const bool written = RunTrapped(
      f.files.errorTrap(), [&] { return "writing the new month's ledger " + c.newName; },
      [&] { WriteFileAtomically(f.files.env(), f.files.ResolvePath(c.newPath, c.newName), built.bytes); });
  f.files.CloseDataFile(kOldLedgerFile);
  // (A write that failed after its rename leaves the ledger in place: the
  // mark stays, and the next start finishes the work.)
  if (!written && workAfter && !NewLedgerExists(f, c)) ClearPending(f, c);
  return written;
}

// Every closing entry armed to post again, with its reversing entry in the
// record before it, as one group of the closing entries' log.  A file
// without records is deleted.
void RearmClosingEntries(Frame& f, const ClientFiles& c) {
  f.CurrentFile = c.closingName;
  f.files.OpenDataFile(kClientFile, kClosingRecordLength, c.closingPath, c.closingName, LockMode::kAlone);
  if (f.files.RecordCount(kClientFile) == 0) {
    f.files.DeleteDataFile(kClientFile, c.closingPath, c.closingName);
    return;
  }
  RecordTransaction tx(f.files, PostingLogPath(f), ClosingPostingLogName(f, c.designation));
  ClosingEntryFile(f.files, kClientFile).Rearm(tx);
  if (!tx.Empty()) tx.Commit();
  tx.Finish();
  f.files.CloseDataFile(kClientFile);
}

// Deletes the batch when every line is still posted (looked at again under
// the lock that deleting takes, so no line entered since is lost).
bool DeletePostedBatch(Frame& f, const ClientFiles& c) {
  f.CurrentFile = c.batchName;
  if (!f.files.FileExists(c.batchPath, c.batchName)) return false;
  f.files.OpenDataFile(kClientFile, kBatchRecordLength, c.batchPath, c.batchName, LockMode::kAlone);
  const int records = f.files.RecordCount(kClientFile);
  for (int r = 1; r <= records; ++r) {
    f.files.ReadRecord(kClientFile, r);
    if (BatchLine::From(f.files.Buffer(kClientFile)).Posted() != 'Y') {
      f.files.CloseDataFile(kClientFile);
      return false;
    }
  }
  f.files.DeleteDataFile(kClientFile, c.batchPath, c.batchName);
  return records > 0;
}

// --- screens -----------------------------------------------------------------

std::string AtColumn(int column, const std::string& text) {
  return std::string(static_cast<size_t>(std::max(0, column)), ' ') + text;
}

void ShowTitle(Frame& f) {
  f.ClearScreen();
  f.Print(AtColumn(f.LeftMargin + 15, kTitle));
  f.NextLine();
  f.NextLine();
}

void WaitForEnter(Frame& f) { f.InputLine(); }

bool AnyFlag(const MonthStartClient& c) {
  return c.NewFileExists || c.BatchNotPosted || c.ClosingNotPosted || c.OldFileMissing || c.OldFileDamaged ||
         c.ClosingDamaged;
}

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

// The selected-clients list; empty when the user typed none.
std::vector<MonthStartClient> SelectClients(Frame& f) {
  std::vector<MonthStartClient> list;
  for (;;) {
    f.LocateAt(3, 14);
    f.Print("What is the COMPANY number ? ");
    ClearPromptRow(f, 22);
    f.LocateAt(22, 15);
    f.Print("(Press F2 to finish, F1 to redo the last entry)");
    bool finished = false;
    while (!finished) {
      ClearPromptRow(f, 4);
      f.LocateAt(3, 50);
      f.ClearToEndOfLine();
      f.InputLine();
      std::string reply = f.LibText;
      if (reply.empty()) {
        if (list.empty()) return list;
        continue;
      }
      if (reply == "*") {
        finished = !list.empty();
        continue;
      }
      if (reply == "@") {
        if (!list.empty()) {
          ShowListEntry(f, static_cast<int>(list.size()), std::string(14, ' '));
          list.pop_back();
        }
        continue;
      }
      f.AskCapitals();
      reply = f.LibText;
      if (reply.size() < 1 || reply.size() > 2 || !IsValidDesignation(reply)) {
        f.InvalidEntry(0);
        continue;
      }
      if (std::any_of(list.begin(), list.end(), [&](const MonthStartClient& c) { return c.designation == reply; })) {
        f.LocateAt(4, 0);
        f.Print(">>> This number has already been selected.  Press ENTER to try again : ");
        WaitForEnter(f);
        continue;
      }
      if (!HasAccounts(f, reply) || !InRegister(f, reply)) {
        f.AskInWindow(">> File designation is either invalid, or no client file " + reply + " exists for this period.");
        continue;
      }
      MonthStartClient client;
      client.designation = reply;
      list.push_back(client);
      const int n = static_cast<int>(list.size());
      ShowListEntry(f, n, ListNumber(n) + reply);
      if (n >= kMaxSelectedClients) {
        f.Bell();
        finished = true;
      }
    }
    // F2's reply (the command character) does not stay in the field.
    f.LocateAt(3, 50);
    f.ClearToEndOfLine();
    ClearPromptRow(f, 22);
    f.LocateAt(22, 5);
    f.Print("Press ENTER to validate (F2 to redo the last entry, F1 to start over)");
    f.InputLine();
    if (f.LibText == "*") continue;
    if (f.LibText == "@") {
      list.clear();
      ShowTitle(f);
      continue;
    }
    return list;
  }
}

// The one-client mode's client, confirmed; false to choose the mode again.
bool ConfirmOneClient(Frame& f, std::vector<MonthStartClient>& list) {
  while (f.ClientState < 1) SelectClient(f);
  f.AskInWindow("{12}The Client file number is " + f.Designation + " - okay ? ");
  f.AskCapitals();
  if (f.LibText == "N") {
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

bool ContinueAnyway(Frame& f, const char* warning, const char* question) {
  f.Bell();
  f.Print(warning);
  f.NextLine();
  f.Print(question);
  f.AskYesNo();
  f.NextLine();
  return f.LibText == "Y";
}

void StopRun(Frame& f) { f.AskInWindow("... Process stopped at your request. Returning to the Menu ..."); }

// The checks of the one-client mode, with their questions; false when the
// run stops here (nothing has been changed).
bool CheckWithQuestions(Frame& f, const ClientFiles& c) {
  // What an interrupted start left to do is done without asking again.
  if (StartWasInterrupted(f, c)) return true;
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

void ErrorListingLine(Frame& f, bool toPrinter, const std::string& designation, const std::string& text) {
  // The text under the "Description" of the headings: the printed report
  // puts its own left margin before every line.
  std::string line = designation;
  const int column = toPrinter ? 9 : 8;
  if (static_cast<int>(line.size()) < column) line.resize(static_cast<size_t>(column), ' ');
  line += text;
  if (toPrinter) {
    f.ReportLine(line);
    f.CountPrinted();
  } else {
    f.Print(line);
    f.NextLine();
  }
}

void ErrorListing(Frame& f, const std::vector<MonthStartClient>& list) {
  int key = 0;
  for (;;) {
    f.LibText = "Warning";
    f.LibValue = 8;
    f.OpenWindow();
    f.ShowInWindow("Some companies may not have started new month's files.");
    f.ShowInWindow("Press F1 to review information on screen, or");
    f.AskInWindow("      F2 to send information to printer :");
    f.CloseWindow();
    if (f.LibText == "@" || f.LibText == "*") {
      key = f.LibText == "*" ? 2 : 1;
      break;
    }
  }
  const bool toPrinter = key == 2;
  const std::string title = "Error Listing - Start New Month's Files";
  if (toPrinter) {
    f.ReportTitle = title;
    f.ReportWidth = 60;
    f.ReportHeading[1] = std::string(Frame::HeadingLineBreak) + "Co. #    Description";
    f.ReportHeading[2] = "------   -----------------------------------------";
    f.ReportHeading[3].clear();
    f.ReportHeading[4].clear();
    // F2 chose the printer: the library does not ask again.
    f.PrinterChoice = kToPrinter;
    f.BeginReport();
  } else {
    f.ClearScreen();
    f.Print(title);
    f.NextLine();
    f.NextLine();
    f.Print("Co. #   Description");
    f.NextLine();
    f.Print("------  -----------------------------------------");
    f.NextLine();
  }
  for (const MonthStartClient& c : list) {
    const std::string& d = c.designation;
    if (c.NewFileExists)
      ErrorListingLine(f, toPrinter, d, "New month's file already exists.  New month's file was not created.");
    if (c.BatchNotPosted)
      ErrorListingLine(f, toPrinter, d, "Last month's batch entries not posted.  New month's file was created.");
    if (c.ClosingNotPosted)
      ErrorListingLine(f, toPrinter, d, "Last month's closing entries not posted.  New month's file was created.");
    if (c.OldFileMissing)
      ErrorListingLine(f, toPrinter, d, "Last month's file does not exist.  New month's file was not created.");
    if (c.OldFileDamaged)
      ErrorListingLine(f, toPrinter, d, "Last month's file is damaged.  New month's file was not created.");
    if (c.ClosingDamaged)
      ErrorListingLine(f, toPrinter, d,
                       "Last month's closing entry file is damaged.  New month's file was not created.");
  }
  if (toPrinter) {
    f.EndReport();
  } else {
    f.LocateAt(23, 0);
    f.Print("Press ENTER to continue. ");
    WaitForEnter(f);
  }
}

// Selected clients: no client stays chosen.
void ForgetClient(Frame& f) {
  f.ClientState = 0;
  f.Designation.clear();
  f.ClientLocked = 0;
  ReadDateAndPeriod(f);
}

// The new month is in place: only now is the old month's work changed.
// (The batch is deleted only when every line is posted, looked at again.)
void FinishMonthStart(Frame& f, MonthStartClient& client, const ClientFiles& c) {
  client.created = true;
  if (f.files.FileExists(c.closingPath, c.closingName)) RearmClosingEntries(f, c);
  client.batchDeleted = DeletePostedBatch(f, c);
  ClearPending(f, c);
}

}  // namespace

void CreateClientMonth(Frame& f, MonthStartClient& client) {
  const ClientFiles c = FilesOf(f, client.designation);
  if (SizeOf(f, c.oldPath, c.oldName) < kLedgerRecordLength) {
    client.OldFileMissing = true;
    return;
  }
  if (StartWasInterrupted(f, c)) {
    client.completed = true;
    FinishMonthStart(f, client, c);
    return;
  }
  if (NewLedgerExists(f, c)) {
    client.NewFileExists = true;
    return;
  }
  const BatchLook batch = LookAtBatch(f, c);
  client.BatchNotPosted = batch.firstUnposted > 0;
  const ClosingLook closing = LookAtClosing(f, c);
  if (!closing.damage.empty()) {
    client.ClosingDamaged = true;
    client.damage = closing.damage;
    return;
  }
  client.ClosingNotPosted = closing.firstUnposted > 0;
  if (!WriteNewLedger(f, client, c, closing.exists || batch.exists)) return;
  FinishMonthStart(f, client, c);
}

void StartNewMonthsFile(Frame& f) {
  ShowTitle(f);
  f.Print("Is " + f.SystemDate + " the OLD MONTH'S Date ? ");
  f.AskYesNo();
  if (f.LibText == "N") {
    f.NextLine();
    f.Print(">>> Return to the Menu & change the date to the Old Month (F8) <<<");
    f.WaitKey();
    return;
  }
  for (;;) {
    std::vector<MonthStartClient> list;
    const int mode =
        ChooseFrom(f, "What do you want to do",
                   {"Start New Month's Files for One Company", "Start New Month's Files for Selected Companies"});
    if (mode != 1 && mode != 2) return;
    const bool oneClient = mode == 1;
    ShowTitle(f);
    if (oneClient) {
      if (!ConfirmOneClient(f, list)) continue;
      f.Print("Preparing to create new month's chart of accounts file for " + f.Designation + ".");
      f.NextLine();
    } else {
      list = SelectClients(f);
      if (!list.empty()) {
        ShowTitle(f);
        f.Print("Preparing to create new month's chart of accounts file for selected");
        f.NextLine();
        f.Print("companies. ");
        f.NextLine();
      }
    }
    if (!list.empty()) {
      f.NextLine();
      f.Print("*** Press ENTER to begin : ");
      WaitForEnter(f);
      f.NextLine();
      if (oneClient && !CheckWithQuestions(f, FilesOf(f, list.front().designation))) return;
      f.Print("...Creating New Month's file.");
      f.NextLine();
      for (MonthStartClient& client : list) CreateClientMonth(f, client);
      if (!oneClient && std::any_of(list.begin(), list.end(), AnyFlag)) ErrorListing(f, list);
    }
    const MonthStartClient* one = oneClient ? &list.front() : nullptr;
    f.NextLine();
    if (one != nullptr && one->completed) {
      f.Print("The interrupted start of the new month was completed.");
      f.NextLine();
    }
    if (one != nullptr && one->batchDeleted) {
      f.Print("***** BATCH FILE DELETED *****");
      f.NextLine();
    }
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
}

}  // namespace qm
