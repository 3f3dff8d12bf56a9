#include "chartmaint/chart_store.h"

#include "frame/client_selection.h"
#include "frame/file_slots.h"
#include "frame/posting_recovery.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/lock_protocol.h"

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

bool ChartStore::Commit(const ChartImage& chart) {
  const bool written = RunTrapped(
      f_.files.errorTrap(), [&] { return "writing " + name_; },
      [&] { WriteFileAtomically(f_.files.env(), HostPath(), chart.Bytes()); });
  // The lock on the old file is given up only now, after the new one
  // stands under the name: a workstation that waited for it opens the
  // name again and finds the new chart.
  Reopen();
  if (written) {
    f_.LastAccountRecord = chart.Last();
    f_.LedgerSum = chart.BalanceSum();
  }
  return written;
}

void ChartStore::EndChange() {
  if (!exclusive_) return;
  f_.files.LockDataFile(kLedgerFile, LockMode::kShared);
  exclusive_ = false;
}

}  // namespace qm
