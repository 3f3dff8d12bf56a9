#include "chartmaint/chart_store.h"

#include <cstring>

#include "chartmaint/file_slots.h"
#include "frame/client_selection.h"
#include "frame/file_slots.h"
#include "frame/posting_recovery.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/lock_protocol.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

// The error trap set aside while it lives, so that a refused lock comes
// back as an error to answer in the program's own words instead of the
// retry dialog.
class TrapAside {
 public:
  explicit TrapAside(RecordFiles& files) : files_(files), trap_(files.errorTrap()) { files_.SetErrorTrap(nullptr); }
  ~TrapAside() { files_.SetErrorTrap(trap_); }
  TrapAside(const TrapAside&) = delete;
  TrapAside& operator=(const TrapAside&) = delete;

 private:
  RecordFiles& files_;
  ErrorTrap* trap_;
};

}  // namespace

std::string PostingLogName(const Frame& f) {
  std::string name = DataFileName(f, DataFile::kBatch).name;
  return name.substr(0, name.size() - 3) + "GLP";
}

void ChartStore::Open() {
  EnsureClient(f_);
  const DataFileLocation ledger = DataFileName(f_, DataFile::kLedger);
  path_ = f_.DataPath[static_cast<size_t>(ledger.slot)];
  name_ = ledger.name;
  Reopen();
}

void ChartStore::Reopen() {
  f_.CurrentFile = name_;
  // A ledger that vanished since the client was chosen is a "file not
  // found" for the error dialog, never an empty file made here.
  f_.files.CheckFileExists(path_, name_);
  f_.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, path_, name_, LockMode::kShared);
  exclusive_ = false;
}

std::string ChartStore::HostPath() const { return f_.files.ResolvePath(path_, name_); }

void ChartStore::Tell(const std::string& message) { f_.AskInWindow("{12}" + message); }

std::optional<ChartImage> ChartStore::BeginChange() {
  if (f_.files.ShareMode() > 0) {
    TrapAside aside(f_.files);
    try {
      f_.files.LockDataFile(kLedgerFile, LockMode::kAlone);
    } catch (const RunTimeError& e) {
      if (e.number() != kErrFileLocked) throw;
      Tell(">>> The ledger " + name_ + " is in use at another workstation. <<<|Nothing was changed.");
      return std::nullopt;
    }
    exclusive_ = true;
  }
  // Single-user the frame completed it when the ledger was opened.
  if (f_.files.ShareMode() > 0) RecoverLedgerChange(f_, f_.Designation);
  const DataFileLocation log{PostingLogName(f_), DataFileName(f_, DataFile::kBatch).slot};
  if (f_.files.FileExists(f_.DataPath[static_cast<size_t>(log.slot)], log.name)) {
    EndChange();
    Tell(">>> A posting run of this client is unfinished (" + log.name +
         "). <<<|Complete it with QLG422 before the chart is changed.");
    return std::nullopt;
  }
  // The posting of closing entries writes account records by number too.
  const std::string closingLog = ClosingPostingLogName(f_, f_.Designation);
  const std::string& closingPath = f_.DataPath[static_cast<size_t>(log.slot)];
  if (f_.files.FileExists(closingPath, closingLog) &&
      RecordTransaction(f_.files, closingPath, closingLog).NeedsRecovery()) {
    EndChange();
    Tell(">>> A posting of closing entries of this client is unfinished (" + closingLog +
         "). <<<|Complete it with QLG423 before the chart is changed.");
    return std::nullopt;
  }
  try {
    std::optional<ChartImage> chart;
    RunTrapped(
        f_.files.errorTrap(), [&] { return "reading " + name_; },
        [&] { chart.emplace(ReadWholeFile(f_.files.env(), HostPath())); });
    if (!chart) EndChange();
    return chart;
  } catch (const DamagedLedger& e) {
    EndChange();
    Tell(">>> The ledger " + name_ + " is damaged. <<<|" + std::string(e.what()) + ".|Nothing was changed.");
    return std::nullopt;
  }
}

bool ChartStore::Commit(const ChartImage& chart, ChangeAction action, const AccountRecord& now,
                        const AccountRecord* before) {
  const std::string logName = ChangeLogName(f_.FilePrefix, f_.Designation);
  f_.CurrentFile = logName;
  f_.files.OpenDataFile(kChangeLogFile, kChangeRecordLength, f_.DataPath[1], logName, LockMode::kShared);
  const bool written = f_.files.IsOpen(kChangeLogFile);
  if (written) {
    f_.CurrentFile = name_;
    WriteChange(chart, ChangeRecord::Make(action, f_.CurrentPeriod, f_.SystemDate, f_.ShareMode, now, before));
    f_.files.CloseDataFile(kChangeLogFile);
  }
  // The exclusive lock goes only now, after the whole change stands.
  Reopen();
  if (written) {
    f_.LastAccountRecord = chart.Last();
    f_.LedgerSum = chart.BalanceSum();
  }
  return written;
}

void ChartStore::WriteChange(const ChartImage& chart, const ChangeRecord& change) {
  RecordTransaction tx(f_.files, f_.DataPath[1], LedgerChangeLogName(f_, f_.Designation));
  const int held = f_.files.RecordCount(kLedgerFile);
  for (int r = 1; r <= chart.Records(); ++r) {
    const uint8_t* record = chart.Bytes().data() + static_cast<size_t>(r - 1) * kLedgerRecordLength;
    if (r <= held && std::memcmp(tx.Peek(kLedgerFile, r), record, kLedgerRecordLength) == 0) continue;
    // The ledger is held alone (or single-user): no record locks.
    std::memcpy(tx.Record(kLedgerFile, r, false), record, kLedgerRecordLength);
    tx.Changed(kLedgerFile, r);
  }
  // One appender of the change log at a time, as of the posting journal.
  tx.HoldFileLock(kChangeLogFile, LockMode::kAppend, LockMode::kShared);
  const int r = tx.RecordCount(kChangeLogFile) + 1;
  std::memcpy(tx.Record(kChangeLogFile, r, false), change.bytes.data(), change.bytes.size());
  tx.Changed(kChangeLogFile, r);
  tx.Commit();
  tx.Finish();
}

void ChartStore::EndChange() {
  if (!exclusive_) return;
  f_.files.LockDataFile(kLedgerFile, LockMode::kShared);
  exclusive_ = false;
}

}  // namespace qm
