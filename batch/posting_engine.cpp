#include "batch/posting_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "batch/file_slots.h"
#include "batch/posting_groups.h"
#include "formats/batch_file.h"
#include "formats/journal_file.h"
#include "formats/journal_queue.h"
#include "formats/payroll_files.h"
#include "frame/client_selection.h"
#include "frame/posting_stamps.h"
#include "records/number_text.h"

namespace qm {

namespace {

const std::string& SlotPath(const Frame& f, int slot) { return f.DataPath[static_cast<size_t>(slot)]; }

// Opens a payroll or payables file when it exists; a client without one has
// no such records (and gets no empty file).
bool OpenIfPresent(Frame& f, int fileNo, DataFile kind, int recordLength, LockMode lock) {
  const DataFileLocation where = DataFileName(f, kind);
  if (!f.files.FileExists(SlotPath(f, where.slot), where.name)) return false;
  OpenClientFile(f, fileNo, kind, recordLength, lock);
  return true;
}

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

// Whether an account record holds the number a batch line names (as the
// search compares it: padded to the field's width).
bool HoldsAccount(const uint8_t* record, std::string_view number) {
  const std::string_view held = FieldText(record, ledger_fields::kAccountNumber);
  if (number.size() > held.size() || held.substr(0, number.size()) != number) return false;
  return held.find_first_not_of(' ', number.size()) == std::string_view::npos;
}

// Shared, the accounts of the next lines are taken into the group at once
// (one lock over their span, their records read a piece at a time) before
// those lines are posted: on a share each record read and each lock is a
// round trip, and a line costs two of them otherwise.
constexpr int kPrefetchLines = 256;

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
    SearchResult found = keys ? keys->Find(number) : LedgerFile(f.files, kLedgerFile).FindAccount(number);
    if (!found.found) {
      line.SetPosted('R');
      name = ">>> INVALID ACCOUNT NUMBER <<<";
      return;
    }
    // Nothing of this line is changed yet: when another workstation holds
    // the account, the lines before it are written first.
    uint8_t* record = tx.RecordCommittingFirst(kLedgerFile, found.record);
    // The numbers were read when the ledger was opened, and no account
    // moves while the run holds it open (adding or removing one takes the
    // ledger alone); shared, the record read under its lock is the judge
    // all the same, and one that holds another number is searched for in
    // the file.
    if (keys != nullptr && f.files.ShareMode() > 0 && !HoldsAccount(record, number)) {
      found = LedgerFile(f.files, kLedgerFile).FindAccount(number);
      if (!found.found) {
        line.SetPosted('R');
        name = ">>> INVALID ACCOUNT NUMBER <<<";
        return;
      }
      record = tx.RecordCommittingFirst(kLedgerFile, found.record);
    }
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

  // Before line r is posted in shared operation: the accounts of lines r
  // to r + kPrefetchLines - 1 taken into the group, unless the group holds
  // them already.
  void PrefetchFrom(int r, int count) {
    if (keys == nullptr || f.files.ShareMode() <= 0) return;
    if (r < prefetchedTo && tx.GroupsCommitted() == prefetchGroups) return;
    prefetchedTo = std::min(count + 1, r + kPrefetchLines);
    std::vector<int>& records = prefetchRecords;
    records.clear();
    for (int k = r; k < prefetchedTo; ++k) {
      const uint8_t* bytes = tx.Peek(kBatchFile, k);
      if (bytes[batch_fields::kPosted.offset] == 'Y') continue;
      const SearchResult found = keys->Find(FieldText(bytes, batch_fields::kLineAccount));
      if (found.found) records.push_back(found.record);
    }
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    tx.Prefetch(kLedgerFile, records);
    prefetchGroups = tx.GroupsCommitted();
  }
  int prefetchedTo = 0;
  uint64_t prefetchGroups = 0;
  std::vector<int> prefetchRecords;
};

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

PostingEngine::PostingEngine(Frame& f, BatchContext& context, const PostingResume& resume, PostingProgress& progress)
    : f_(f),
      context_(context),
      resume_(resume),
      progress_(progress),
      tx_(f.files, PostingLogPath(f), PostingLogName(f, f.Designation)),
      scope_(f),
      payroll_{f, context, tx_, resume.applied, progress} {
  // Named to any workstation refused a file this posting holds.
  f.files.SetActivity("posting the batch of " + f.Designation);
}

PostingEngine::~PostingEngine() { f_.files.SetActivity(""); }

void PostingEngine::PostPayroll() {
  // Pass 1: the accounts of check and payroll lines.  A batch without such
  // lines (journal entries only) needs neither payroll pass.
  const bool payrollPasses = NeedsPayrollPasses(tx_);
  OpenClientFile(f_, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
  keys_ = LedgerFile(f_.files, kLedgerFile).Keys();
  payroll_.keys = keys_ ? &*keys_ : nullptr;
  if (payrollPasses) progress_.PayrollPassesStarting();
  if (payrollPasses) CommittingOnExit(tx_, [&] { PayrollPass(payroll_, 1); });
  // Pass 2: vendors and employees.
  f_.files.CloseDataFile(kLedgerFile);
  OpenPersonFiles();
  if (payrollPasses) CommittingOnExit(tx_, [&] { PayrollPass(payroll_, 2); });
  // Payroll lines an interrupted run already carried into the histories
  // count as posted to payroll too.
  for (const int line : resume_.applied)
    if (line <= tx_.RecordCount(kBatchFile) && BatchLine::From(tx_.Peek(kBatchFile, line)).Source() == kSourcePayroll)
      payroll_.payrollPosted = true;
  if (payrollPasses) progress_.PayrollPassesEnded();
  f_.files.CloseDataFile(kCodeFile);
  // Alone on the files, the passes' changes go out with the ledger pass's
  // first group (one sync of the log and of the batch less, the batch
  // written once): their files stay open until it is written.  Shared, the
  // second pass wrote them and let go of their locks.
  if (f_.ShareMode > 0) ClosePersonFiles();
}

void PostingEngine::ClosePersonFiles() {
  for (const int file : {kEarningsFile, kPostingEmployeeFile, kVendorFile, kDeductionFile})
    f_.files.CloseDataFile(file);
}

void PostingEngine::OpenPersonFiles() {
  payroll_.hasEmployees =
      OpenIfPresent(f_, kPostingEmployeeFile, DataFile::kEmployees, kEmployeeRecordLength, LockMode::kPosting);
  if (payroll_.hasEmployees) {
    OpenClientFile(f_, kEarningsFile, DataFile::kEarningsHistory, kEarningsRecordLength, LockMode::kShared);
    OpenClientFile(f_, kDeductionFile, DataFile::kDeductionHistory, kDeductionRecordLength, LockMode::kShared);
    OpenClientFile(f_, kCodeFile, DataFile::kPayrollCodes, kPayrollCodeRecordLength, LockMode::kShared);
    LoadEDTable(f_, context_.payroll, kCodeFile);
  }
  payroll_.hasVendors = OpenIfPresent(f_, kVendorFile, DataFile::kVendors, kVendorRecordLength, LockMode::kPosting);
}

bool PostingEngine::PostLedger() {
  OpenClientFile(f_, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kPosting);
  OpenClientFile(f_, kJournalFile, DataFile::kJournal, kJournalRecordLength, LockMode::kShared);
  // Alone on the ledger, its accounts stay in memory for the whole pass:
  // every group changes them all over.
  tx_.HoldInMemory(kLedgerFile);
  // Shared, the chart may have changed while the ledger was closed after
  // the payroll passes: its numbers are read again (a few large reads).
  if (f_.ShareMode > 0) keys_ = LedgerFile(f_.files, kLedgerFile).Keys();
  JournalQueue journal(tx_, f_.files, kJournalFile);
  journal.Resume(resume_.journalRecord, resume_.journalOffset);
  LedgerPass pass{f_, tx_, journal, keys_ ? &*keys_ : nullptr, JournalEntry{0, "", ""}, std::string(), 0, 0, {}};
  bool anyRejected = false;
  CommittingOnExit(tx_, [&] {
    const int count = tx_.RecordCount(kBatchFile);
    int sinceCommit = 0;
    GroupBound bound(f_.ShareMode > 0);
    for (int r = 1; r <= count; ++r) {
      ForgetLinesBehind(f_, r - 1);
      pass.PrefetchFrom(r, count);
      BatchLine line = BatchLine::From(tx_.Peek(kBatchFile, r));
      if (line.Posted() == 'Y') continue;
      const LineOutcome outcome{r, line, pass.PostLine(r, line)};
      if (outcome.Rejected()) anyRejected = true;
      if (bound.Full(++sinceCommit, tx_)) {
        tx_.Commit();
        sinceCommit = 0;
        bound.Restart();
      }
      progress_.LineDone(outcome);
    }
    journal.Close();
    // Alone on the files, the pass's last group goes out with the stamps
    // (Finish): one sync of each file less.  Shared, its locks are let go
    // of now.
    if (f_.ShareMode > 0) tx_.Commit();
  });
  tx_.Release(kLedgerFile);
  return anyRejected;
}

void PostingEngine::Finish() {
  StampPostingRun(f_, tx_, kLedgerFile, kControlFile, payroll_.payrollPosted);
  tx_.Commit();
  tx_.Finish();
  f_.files.CloseDataFile(kControlFile);
  ClosePersonFiles();
}

double LedgerBalanceSum(Frame& f) {
  double sum = 0;
  f.files.ScanRecords(kLedgerFile, 2, f.files.RecordCount(kLedgerFile), [&](int, const uint8_t* record) {
    const AccountRecord account = AccountRecord::From(record);
    if (account.Status() > 0) sum += account.Balance();
    return true;
  });
  return sum;
}

void DeleteBatch(Frame& f) {
  f.files.CloseDataFile(0);
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kDeleting);
  const DataFileLocation where = DataFileName(f, DataFile::kBatch);
  f.files.DeleteDataFile(kBatchFile, SlotPath(f, where.slot), where.name);
}

}  // namespace qm
