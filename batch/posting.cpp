#include "batch/posting.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "batch/batch_listing.h"
#include "batch/file_slots.h"
#include "batch/payroll_posting.h"
#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/journal_file.h"
#include "formats/journal_queue.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "frame/client_selection.h"
#include "frame/posting_recovery.h"
#include "frame/posting_stamps.h"
#include "records/number_text.h"

namespace qm {

namespace {

// In shared operation a group holds the record locks of its lines until it
// is written: a few lines, a few milliseconds, so another workstation never
// waits long for an account.
constexpr int kSharedLinesPerGroup = 64;
constexpr auto kSharedGroupTime = std::chrono::milliseconds(50);

// Whether the group so far is big or old enough to be written.
class GroupBound {
 public:
  explicit GroupBound(bool shared) : shared_(shared), started_(std::chrono::steady_clock::now()) {}
  bool Full(int lines, const RecordTransaction& tx) const {
    if (!shared_) return lines >= kMaxLinesPerGroup || tx.MemoryUsed() >= kGroupMemory;
    return lines >= kSharedLinesPerGroup || std::chrono::steady_clock::now() - started_ >= kSharedGroupTime;
  }
  void Restart() { started_ = std::chrono::steady_clock::now(); }

 private:
  bool shared_;
  std::chrono::steady_clock::time_point started_;
};

const std::string& SlotPath(const Frame& f, int slot) { return f.DataPath[static_cast<size_t>(slot)]; }

// Opens a payroll or payables file when it exists; a client without one has
// no such records (and gets no empty file).
bool OpenIfPresent(Frame& f, int fileNo, DataFile kind, int recordLength, LockMode lock) {
  const DataFileLocation where = DataFileName(f, kind);
  if (!f.files.FileExists(SlotPath(f, where.slot), where.name)) return false;
  OpenClientFile(f, fileNo, kind, recordLength, lock);
  return true;
}

void WaitForReply(Frame& f) { f.InputLine(); }

std::string RejectionText(int status) {
  switch (status) {
    case kRejectedAccount:
      return ">>> INVALID ACCOUNT NUMBER <<<";
    case kRejectedVendor:
      return ">>>     INVALID VENDOR     <<<";
    case kRejectedEmployee:
      return ">>>    INVALID EMPLOYEE    <<<";
    default:
      return "";
  }
}

struct LedgerPass {
  Frame& f;
  RecordTransaction& tx;
  JournalQueue& journal;
  // Alone on the ledger, its account numbers searched in memory.
  const AccountKeys* keys;
  // Each line's journal entry and account name, built again in place.
  JournalEntry entry{0, "", ""};
  std::string name;

  // Posts line r, read from the group as `line`, which comes back with the
  // outcome; returns the account name or the reason it was refused (valid
  // until the next line).
  const std::string& PostLine(int r, BatchLine& line) {
    name.clear();
    if (line.LineStatus() < 0 && Val(FieldText(line.bytes.data(), batch_fields::kDescription)) > 0) {
      line.SetPosted('R');
      name = RejectionText(line.LineStatus());
    } else if (line.IsMemo()) {
      line.SetPosted('Y');
    } else {
      PostToAccount(line);
    }
    // The line's outcome is all the pass changes of it: the group keeps
    // that byte, not a copy of the line.
    tx.SetBytes(kBatchFile, r, batch_fields::kPosted.offset, line.bytes.data() + batch_fields::kPosted.offset,
                batch_fields::kPosted.width);
    return name;
  }

  void PostToAccount(BatchLine& line) {
    const uint8_t* bytes = line.bytes.data();
    const std::string_view number = FieldText(bytes, batch_fields::kLineAccount);
    const SearchResult found = keys ? keys->Find(number) : LedgerFile(f.files, kLedgerFile).FindAccount(number);
    if (!found.found) {
      line.SetPosted('R');
      name = ">>> INVALID ACCOUNT NUMBER <<<";
      return;
    }
    // Nothing of this line is changed yet: when another workstation holds
    // the account, the lines before it are written first.
    uint8_t* record = tx.RecordCommittingFirst(kLedgerFile, found.record);
    const double amount = line.Amount();
    entry.ResetForLine(line.Source(), line.Reference(), FieldText(bytes, batch_fields::kDescription),
                       FieldText(bytes, batch_fields::kEntryDate));
    entry.AddPair(FieldText(record, ledger_fields::kAccountNumber), amount);
    AccountRecord::PostInPlace(record, amount, f.SystemDate);
    tx.Changed(kLedgerFile, found.record);
    line.SetPosted('Y');
    if (std::fabs(amount) > 0.008) journal.Queue(entry.Bytes());
    name.assign(FieldText(record, ledger_fields::kAccountName));
  }
};

bool ConfirmLedgerBalanced(Frame& f) {
  double sum = 0;
  LedgerFile ledger(f.files, kLedgerFile);
  for (int r = 2; r <= f.files.RecordCount(kLedgerFile); ++r) {
    const AccountRecord account = ledger.ReadAccount(r);
    if (account.Status() > 0) sum += account.Balance();
  }
  if (std::fabs(sum) < 0.008) return true;
  f.NextLine();
  f.Print("WARNING : This client's chart of accounts is not in balance.");
  f.NextLine();
  f.Print("Do you still want to delete the batch transactions file ? ");
  f.AskYesNo();
  return f.LibText == "Y";
}

void DeleteBatch(Frame& f) {
  f.files.CloseDataFile(0);
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kDeleting);
  const DataFileLocation where = DataFileName(f, DataFile::kBatch);
  f.files.DeleteDataFile(kBatchFile, SlotPath(f, where.slot), where.name);
}

// Writes the group of lines posted so far before an ESC or an error leaves
// the run: every line before the one that stopped it stays posted.
template <typename Work>
void CommittingOnExit(RecordTransaction& tx, Work work) {
  try {
    work();
  } catch (const AbandonWork&) {
    tx.Commit();
    throw;
  } catch (const RunTimeError&) {
    tx.Commit();
    throw;
  }
}

}  // namespace

void ForgetLinesBehind(Frame& f, int r) {
  if (r % kForgetLinesEvery == 0 && r > 4 * kForgetLinesEvery)
    f.files.ForgetRecords(kBatchFile, 1, r - 4 * kForgetLinesEvery);
}

double ToCents(double v) {
  const double s = v > 0 ? 1 : (v < 0 ? -1 : 0);
  if (StrDouble(v).size() == 18) v += s * 0.0001;
  return s * std::floor(std::fabs(v) * 100 + 0.5001) / 100;
}

double LimitedPart(double x, double limitedSoFar, double letterTTotal, double wageLimit) {
  const double used = limitedSoFar + letterTTotal;
  double part = x;
  if (used > wageLimit) {
    part = 0;
  } else if (used + x > wageLimit) {
    part = wageLimit - limitedSoFar - letterTTotal;
  }
  return RoundToSingle(part);
}

PostingResume RecoverPosting(Frame& f) {
  const RecordTransaction::Recovery r = RecoverClientPosting(f, f.Designation);
  PostingResume resume;
  for (const int marker : r.markers) {
    if (marker > 0) {
      resume.applied.insert(marker);
    } else if (marker == JournalQueue::kClosedMarker) {
      resume.journalRecord = 0;
    } else {
      const int position = -(marker + 2);
      resume.journalRecord = position / 256;
      resume.journalOffset = position % 256;
    }
  }
  return resume;
}

void UpdateLedger(Frame& f, BatchContext& context) {
  while (f.ClientState < 1) SelectClient(f);
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kAlone);
  f.ClearScreen();
  const PostingResume resume = RecoverPosting(f);
  if (f.files.RecordCount(kBatchFile) == 0) {
    f.ClearScreen();
    f.Print(">>> There are no batch transactions on file for General Ledger update. <<<");
    f.NextLine();
    f.Print("Press ENTER to return to the menu :");
    WaitForReply(f);
    return;
  }
  f.ClearScreen();
  f.Print(std::string(static_cast<size_t>(f.LeftMargin + 14), ' ') +
          "***** Update General Ledger for Batch Transactions *****");
  f.NextLine();
  ListingState listing;
  listing.ListMode = ListingMode::kPosting;
  listing.ValidityOn = 1;
  SetUpListing(f, listing);

  RecordTransaction tx(f.files, PostingLogPath(f), PostingLogName(f, f.Designation));
  const PostingScope posting(f);
  PayrollPassState payroll{f, context, tx, resume.applied};
  payroll.groupLines = f.ShareMode > 0 ? kSharedLinesPerGroup : kMaxLinesPerGroup;

  // Pass 1: the accounts of check and payroll lines.  A batch without such
  // lines (journal entries only) needs neither payroll pass.
  const bool payrollPasses = NeedsPayrollPasses(tx);
  OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
  // Alone on the files nobody adds or removes an account while the run
  // goes on: the numbers are read once for both passes that search them.
  std::optional<AccountKeys> keys;
  if (f.ShareMode == 0) keys = LedgerFile(f.files, kLedgerFile).Keys();
  payroll.keys = keys ? &*keys : nullptr;
  if (listing.Printing && payrollPasses) {
    f.LibText = "Updating non-Ledger files";
    f.LibValue = 8;
    f.OpenWindow();
  }
  if (payrollPasses) CommittingOnExit(tx, [&] { PayrollPass(payroll, 1); });
  // Pass 2: vendors and employees.
  f.files.CloseDataFile(kLedgerFile);
  payroll.hasEmployees =
      OpenIfPresent(f, kEmployeeFile, DataFile::kEmployees, kEmployeeRecordLength, LockMode::kPosting);
  if (payroll.hasEmployees) {
    OpenClientFile(f, kEarningsFile, DataFile::kEarningsHistory, kEarningsRecordLength, LockMode::kShared);
    OpenClientFile(f, kDeductionFile, DataFile::kDeductionHistory, kDeductionRecordLength, LockMode::kShared);
    OpenClientFile(f, kCodeFile, DataFile::kPayrollCodes, kPayrollCodeRecordLength, LockMode::kShared);
    LoadEDTable(f, context.payroll, kCodeFile);
  }
  payroll.hasVendors = OpenIfPresent(f, kVendorFile, DataFile::kVendors, kVendorRecordLength, LockMode::kPosting);
  if (payrollPasses) CommittingOnExit(tx, [&] { PayrollPass(payroll, 2); });
  // Payroll lines an interrupted run already carried into the histories
  // count as posted to payroll too.
  for (const int line : resume.applied)
    if (line <= tx.RecordCount(kBatchFile) && BatchLine::From(tx.Peek(kBatchFile, line)).Source() == kSourcePayroll)
      payroll.payrollPosted = true;
  if (listing.Printing && payrollPasses) f.CloseWindow();
  for (const int file : {kEarningsFile, kEmployeeFile, kVendorFile, kDeductionFile, kCodeFile})
    f.files.CloseDataFile(file);

  // The ledger pass.
  OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kPosting);
  OpenClientFile(f, kJournalFile, DataFile::kJournal, kJournalRecordLength, LockMode::kShared);
  // Alone on the ledger, its accounts stay in memory for the whole pass:
  // every group changes them all over.
  tx.HoldInMemory(kLedgerFile);
  JournalQueue journal(tx, f.files, kJournalFile);
  journal.Resume(resume.journalRecord, resume.journalOffset);
  LedgerPass pass{f, tx, journal, keys ? &*keys : nullptr, JournalEntry{0, "", ""}, std::string()};
  bool anyRejected = false;
  CommittingOnExit(tx, [&] {
    const int count = tx.RecordCount(kBatchFile);
    int sinceCommit = 0;
    GroupBound bound(f.ShareMode > 0);
    for (int r = 1; r <= count; ++r) {
      ForgetLinesBehind(f, r - 1);
      BatchLine line = BatchLine::From(tx.Peek(kBatchFile, r));
      if (line.Posted() == 'Y') continue;
      const std::string& name = pass.PostLine(r, line);
      if (line.Posted() != 'Y') anyRejected = true;
      if (bound.Full(++sinceCommit, tx)) {
        tx.Commit();
        sinceCommit = 0;
        bound.Restart();
      }
      ListLine(f, listing, r, line, name);
    }
    journal.Close();
    tx.Commit();
  });
  tx.Release(kLedgerFile);

  if (listing.Printing) {
    ListTotals(f, listing);
    f.EjectIfUsed();
    f.NoAbandon = 1;
    f.EndReport();
    f.NoAbandon = 0;
  } else {
    ListTotals(f, listing);
    // The listing's last screen stays in view under the lines that follow.
    f.EndShown("", 8);
  }
  f.NextLine();
  f.NextLine();
  f.Print("The General Ledger has been updated.");
  f.NextLine();
  StampPostingRun(f, tx, kLedgerFile, kControlFile, payroll.payrollPosted);
  tx.Commit();
  tx.Finish();
  f.files.CloseDataFile(kControlFile);

  if (anyRejected) {
    f.NextLine();
    f.Print(">>> Some transactions were not posted due to invalid data. <<<");
    f.NextLine();
    f.NextLine();
    f.Print("Press ENTER to return to the menu :");
    WaitForReply(f);
    return;
  }
  f.Print("There were no rejected transactions.");
  f.NextLine();
  f.Print("Do you want to delete the batch file (it is safe to do this) ? ");
  f.AskYesNo();
  if (f.LibText != "Y") return;
  if (!ConfirmLedgerBalanced(f)) return;
  DeleteBatch(f);
}

}  // namespace qm
