#include "frame/posting_recovery.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "frame/frame.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "records/set_aside_log.h"

namespace qm {
namespace {

// The two posting logs of a client: the batch posting's beside the batch
// file, the closing entries' beside the closing-entry file.  Each posting
// holds its file in lock mode 7 while it runs, so recovery holds it too.
struct PostingLog {
  const char* extension;       // of the log
  const char* guardExtension;  // of the file the posting holds
  int guardRecordLength;
  const char* work;  // what the log is of, for the messages
  // The month start's changes of a ledger (carry-forward, year-end
  // closing) log beside the ledger and hold no file the others could wait
  // on, so the frame completes them only single-user; on a network QLG421
  // completes its own when it next opens the client.
  bool besideTheLedger = false;
};
constexpr PostingLog kBatchLog{"GLP", "GL6", 60, "posting run"};
constexpr PostingLog kClosingLog{"GLQ", "GL7", 256, "posting of closing entries"};
constexpr PostingLog kMonthEndLog{"GLM", "GL1", 128, "change of the ledger", true};
constexpr const PostingLog* kLogs[] = {&kBatchLog, &kClosingLog, &kMonthEndLog};

std::string LogPath(const Frame& f, const PostingLog& kind) {
  return kind.besideTheLedger ? f.DataPath[1] : PostingLogPath(f);
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// The designations a file name may belong to: C + designation + ".GL6",
// ".GL7" or ".GLC";
// C + designation + MMYY + ".GL1" / ".GL2"; the master ledger C +
// designation + ".GL1".
std::vector<std::string> DesignationsOf(const Frame& f, std::string_view name) {
  std::vector<std::string> found;
  const size_t slash = name.find_last_of("\\:/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::string& prefix = f.FilePrefix;
  if (name.size() <= prefix.size() + 4 || !EqualNoCase(name.substr(0, prefix.size()), prefix)) return found;
  // The batch and the closing-entry file carry no period.
  const bool batch = EndsWithNoCase(name, ".GL6") || EndsWithNoCase(name, ".GL7") || EndsWithNoCase(name, ".GLC");
  const bool ledger = EndsWithNoCase(name, ".GL1");
  if (!batch && !ledger && !EndsWithNoCase(name, ".GL2")) return found;
  const std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (batch || ledger) found.emplace_back(rest);
  if (!batch && rest.size() > 4) {
    bool digits = true;
    for (const char c : rest.substr(rest.size() - 4)) digits = digits && c >= '0' && c <= '9';
    if (digits) found.emplace_back(rest.substr(0, rest.size() - 4));
  }
  return found;
}

int FreeFileNumber(const RecordFiles& files, int below) {
  for (int k = kMaxDataFiles; k >= 1; --k)
    if (k != below && !files.IsOpen(k)) return k;
  return 0;
}

// Marks the frame as recovering (so the files recovery opens are not
// checked again) and closes the file numbers it borrowed, however it ends.
class RecoveryScope {
 public:
  explicit RecoveryScope(Frame& f) : f_(f) { f_.RecoveringPosting = true; }
  ~RecoveryScope() {
    for (const int k : borrowed)
      if (f_.files.IsOpen(k)) f_.files.CloseDataFile(k);
    f_.RecoveringPosting = false;
  }
  RecoveryScope(const RecoveryScope&) = delete;
  RecoveryScope& operator=(const RecoveryScope&) = delete;
  std::vector<int> borrowed;

 private:
  Frame& f_;
};

void ShowLines(Frame& f, const std::string& title, const std::vector<std::string>& lines) {
  f.Bell();
  f.lib.OpenWindow(title, static_cast<int>(lines.size()) + 3, 70);
  for (const std::string& line : lines) {
    f.lib.Print(line);
    f.lib.NewLine();
  }
  f.lib.NewLine();
  f.lib.Print("Press any key to continue.");
  f.lib.WaitKey();
  f.lib.CloseWindow();
}

void TellWhatRecoveryDid(Frame& f, const std::string& designation, const PostingLog& kind,
                         const RecordTransaction::Recovery& r) {
  std::vector<std::string> lines;
  if (r.groupsApplied > 0)
    lines.push_back("An interrupted " + std::string(kind.work) + " of client " + designation +
                    " was completed from its log (" + std::to_string(r.groupsApplied) +
                    (r.groupsApplied == 1 ? " group" : " groups") + " of lines written again).");
  if (r.recordsLeft > 0)
    lines.push_back(std::to_string(r.recordsLeft) + " records changed by another workstation were left as they are.");
  if (r.groupsMarkedDone > 0)
    lines.push_back("A damaged group of client " + designation + "'s posting log was found posted already.");
  if (r.groupsDiscarded > 0)
    lines.push_back("The unfinished end of client " + designation +
                    "'s posting log, which never reached the files, was removed.");
  // One line as long as the window allows; longer texts wrap at a blank.
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::string rest = line;
    while (rest.size() > 66) {
      size_t cut = rest.rfind(' ', 66);
      if (cut == std::string::npos) cut = 66;
      wrapped.push_back(rest.substr(0, cut));
      rest = rest.substr(cut + (cut < rest.size() && rest[cut] == ' ' ? 1 : 0));
    }
    wrapped.push_back(rest);
  }
  ShowLines(f, "Posting recovered", wrapped);
}

std::string LogName(const Frame& f, std::string_view designation, const PostingLog& kind) {
  return f.FilePrefix + std::string(designation) + "." + kind.extension;
}

// A program killed while it replaced one of the client's files (a ledger
// at month start, the chart) leaves the whole new file behind under its
// temporary name: the next program to open the client's files removes it.
// Single-user only, where every program runs on this machine and its
// process number tells whether it still runs, and where the one killed
// ended before this one started: so a directory is looked through once a
// run.  `entries`: the directory's, nullptr when it could not be listed.
// Returns false when the directory is to be looked through again.
bool RemoveTemporariesOfEndedProgram(Frame& f, const std::string& host, const std::vector<std::string>* entries) {
  if (entries == nullptr) return false;
  long pid = 0;
  if (std::none_of(entries->begin(), entries->end(),
                   [&](const std::string& entry) { return IsTemporaryFileName(entry, &pid); }))
    return true;
  try {
    RemoveEndedTemporaryFiles(f.files.env(), host);
  } catch (const RunTimeError&) {
    return false;  // left for the next open: nothing reads these files
  }
  return true;
}

}  // namespace

PostingScope::PostingScope(Frame& f) : f_(f) { f_.PostingInProgress = true; }
PostingScope::~PostingScope() { f_.PostingInProgress = false; }

std::string PostingLogPath(const Frame& f) { return f.DataPath[2].empty() ? f.DataPath[1] : f.DataPath[2]; }

std::string PostingLogName(const Frame& f, std::string_view designation) { return LogName(f, designation, kBatchLog); }

std::string ClosingPostingLogName(const Frame& f, std::string_view designation) {
  return LogName(f, designation, kClosingLog);
}

std::string LedgerChangeLogName(const Frame& f, std::string_view designation) {
  return LogName(f, designation, kMonthEndLog);
}

namespace {

// `ledgerHeld`: the caller holds the ledger the log is beside alone, so the
// log may be completed in shared operation too.
RecordTransaction::Recovery RecoverLog(Frame& f, const std::string& designation, const PostingLog& kind,
                                       bool ledgerHeld = false) {
  if (kind.besideTheLedger && f.files.ShareMode() > 0 && !ledgerHeld) return {};
  RecoveryScope scope(f);
  const std::string path = LogPath(f, kind);
  const std::string logName = LogName(f, designation, kind);
  RecordTransaction tx(f.files, path, logName);
  if (!f.files.FileExists(path, logName)) return {};
  const bool pending = tx.NeedsRecovery();
  const std::string guardName = f.FilePrefix + designation + "." + kind.guardExtension;
  if (pending && f.files.ShareMode() > 0 && !ledgerHeld) {
    // Nobody may be posting while the log is completed: the posting's file
    // held exclusively, by this program already or for the time of recovery.
    const int held = f.files.FindOpen(JoinDosPath(path, guardName));
    if ((held == 0 || !HeldAlone(f.files.HeldLockMode(held))) && f.files.FileExists(path, guardName)) {
      const int k = FreeFileNumber(f.files, 0);
      if (k == 0) return {};
      scope.borrowed.push_back(k);
      f.files.OpenDataFile(k, kind.guardRecordLength, path, guardName, LockMode::kNone);
      if (!f.files.TryLockDataFile(k, LockMode::kAlone)) return {};  // another workstation is posting
    }
  }
  const int spare = FreeFileNumber(f.files, scope.borrowed.empty() ? 0 : scope.borrowed.front());
  if (spare == 0) return {};
  RecordTransaction::Recovery result;
  for (;;) {
    try {
      result = tx.Recover(spare);
      break;
    } catch (const RunTimeError& error) {
      const bool damaged = error.number() == kErrLogDamaged;
      const RunTimeError shown(error.number(), JoinDosPath(path, logName), error.detail());
      const ErrorChoice choice =
          f.trap.Handle(shown, "recovering client " + designation + (damaged ? " (S sets the log aside)" : ""));
      if (choice == ErrorChoice::kRetry) continue;
      if (choice == ErrorChoice::kAbandon || !damaged) throw AbandonWork{};
      const std::string asideName = tx.SetAside();
      ShowLines(f, "Posting log set aside",
                {"The posting log of client " + designation + " was set aside as " + asideName + ".",
                 "The client's files are kept as they are: check the last posting",
                 "(trial balance, journal, batch listing) before posting again."});
      return {};
    }
  }
  if (result.Changed()) TellWhatRecoveryDid(f, designation, kind, result);
  return result;
}

}  // namespace

RecordTransaction::Recovery RecoverClientPosting(Frame& f, const std::string& designation) {
  return RecoverLog(f, designation, kBatchLog);
}

RecordTransaction::Recovery RecoverClosingEntriesPosting(Frame& f, const std::string& designation) {
  return RecoverLog(f, designation, kClosingLog);
}

RecordTransaction::Recovery RecoverLedgerChange(Frame& f, const std::string& designation) {
  return RecoverLog(f, designation, kMonthEndLog, /*ledgerHeld=*/true);
}

void RecoverBeforeOpening(Frame& f, std::string_view filePath, std::string_view name) {
  if (f.RecoveringPosting || f.PostingInProgress) return;
  const std::vector<std::string> designations = DesignationsOf(f, name);
  if (designations.empty()) return;
  // Every open looks for the logs: each directory they may lie in is
  // listed once here, rather than once for every name looked for.
  // A directory that cannot be listed is nullopt.
  std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> listed;
  const auto entriesOf = [&](const std::string& path) -> const std::vector<std::string>* {
    auto at = std::find_if(listed.begin(), listed.end(), [&](const auto& l) { return l.first == path; });
    if (at == listed.end()) {
      std::optional<std::vector<std::string>> entries;
      try {
        entries = f.files.env().ListDirectory(f.files.ResolvePath(path, ""));
      } catch (const RunTimeError&) {
      }
      listed.emplace_back(path, std::move(entries));
      at = listed.end() - 1;
    }
    return at->second ? &*at->second : nullptr;
  };
  const auto mayExist = [&](const std::string& path, const std::string& logName) {
    const std::vector<std::string>* entries = entriesOf(path);
    // Not listed: looked for by name.
    return entries == nullptr || std::any_of(entries->begin(), entries->end(),
                                             [&](const std::string& entry) { return EqualNoCase(entry, logName); });
  };
  if (f.files.ShareMode() == 0) {
    const std::string host = f.files.ResolvePath(filePath, "");
    if (f.TemporariesCleared.count(host) == 0 &&
        RemoveTemporariesOfEndedProgram(f, host, entriesOf(std::string(filePath))))
      f.TemporariesCleared.insert(host);
  }
  for (const std::string& designation : designations) {
    if (designation.empty() || !IsValidDesignationText(designation)) continue;
    for (const PostingLog* kind : kLogs) {
      if (kind->besideTheLedger && f.files.ShareMode() > 0) continue;
      const std::string path = LogPath(f, *kind);
      const std::string logName = LogName(f, designation, *kind);
      if (!mayExist(path, logName) || !f.files.FileExists(path, logName)) continue;
      RecordTransaction tx(f.files, path, logName);
      if (tx.NeedsRecovery()) RecoverLog(f, designation, *kind);
    }
  }
}

std::vector<std::string> SetAsideLogsOf(Frame& f, std::string_view designation) {
  std::vector<std::string> found;
  const std::string stem = f.FilePrefix + std::string(designation) + ".";
  std::vector<std::string> paths{PostingLogPath(f)};
  if (!EqualNoCase(f.DataPath[1], paths[0])) paths.push_back(f.DataPath[1]);
  for (const std::string& path : paths) {
    std::vector<std::string> entries;
    try {
      entries = f.files.env().ListDirectory(f.files.ResolvePath(path, ""));
    } catch (const RunTimeError&) {
      continue;
    }
    for (const std::string& entry : entries)
      if (entry.size() == stem.size() + 3 && EqualNoCase(entry.substr(0, stem.size()), stem) &&
          IsSetAsideLogName(entry))
        found.push_back(entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool PostDespiteSetAsideLogs(Frame& f, const std::string& designation) {
  const std::vector<std::string> logs = SetAsideLogsOf(f, designation);
  if (logs.empty()) return true;
  std::string names;
  for (const std::string& name : logs) names += (names.empty() ? "" : ", ") + name;
  f.Bell();
  const Reply reply = f.AskYesNoInWindow("{12}>>> A posting log of client " + designation + " was set aside (" + names +
                                         "). <<<|The ledger may already hold lines the batch shows as not posted:|"
                                         "posting them again posts them twice (gltool check tells which).|"
                                         "Do you want to post all the same (Y/N) ?");
  return reply == "Y";
}

}  // namespace qm
