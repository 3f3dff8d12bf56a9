#include "tools/data_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/client_control.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/library.h"
#include "records/record_transaction.h"
#include "records/set_aside_log.h"

namespace qm {
namespace {

constexpr std::string_view kDefaultProgramPath = "C:\\QM\\";
constexpr std::string_view kDefaultDataPath = "C:\\QM\\DATA\\";

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Amount(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// The logs of work a crash can interrupt, by extension, and what each
// one's work is called.
const char* LogWork(const std::string& upperName) {
  if (upperName.size() <= 4) return nullptr;
  const std::string ext = upperName.substr(upperName.size() - 4);
  if (ext == ".GLP") return "a posting";
  if (ext == ".GLQ") return "a posting of closing entries";
  if (ext == ".GLM") return "a change of the ledger (month end or chart maintenance)";
  if (ext == ".GLN") return "a start of the new month";
  return nullptr;
}

// A file replaced whole is written under a temporary name first
// (qmlib/os/file_util.h): one whose process has ended is a write that
// never finished, left behind.  `entry` as the directory holds it.
bool IsLeftoverTemporary(const std::string& entry, long* pid) {
  return IsTemporaryFileName(entry, pid) && ProcessEnded(*pid);
}

// The name a temporary file was to become ("CAB0387.GL1" of
// "CAB0387.GL1.4242-0badcafe.new"); other names as they are.
std::string Destination(const std::string& entry) {
  long pid = 0;
  if (!IsTemporaryFileName(entry, &pid)) return entry;
  const size_t dot = entry.rfind('.', entry.size() - 5);
  return entry.substr(0, dot);
}

// One file: the checks of its kind, and the deeper ones.
void CheckOne(FileEnv& env, const std::string& host, const std::string& shown, CheckResult& result) {
  ++result.filesChecked;
  const size_t slash = host.find_last_of('/');
  const std::string entry = slash == std::string::npos ? host : host.substr(slash + 1);
  long pid = 0;
  if (IsLeftoverTemporary(entry, &pid)) {
    result.problems.push_back({shown, 0,
                               "a temporary copy of " + Destination(entry) + " left by process " + std::to_string(pid) +
                                   ", which has ended: its write never finished (the next program that opens "
                                   "these files removes it)"});
    return;
  }
  const std::string name = Upper(entry);
  if (IsSetAsideLogName(name)) {
    try {
      for (const std::string& line : CompareSetAsideLog(env, host))
        result.problems.push_back({shown, 0, "a posting log set aside, against the files now: " + line});
    } catch (const RunTimeError& e) {
      result.problems.push_back({shown, 0, std::string("a posting log set aside that cannot be read: ") + e.what()});
    }
    return;
  }
  if (const char* work = LogWork(name)) {
    // A month start's mark (monthend/month_start.h) is no log: being there
    // says the work is unfinished, and only QLG421 finishes it.
    if (name.ends_with(".GLN"))
      result.problems.push_back({shown, 0,
                                 std::string(work) +
                                     " was interrupted: start the new month for the client again in QLG421 to finish "
                                     "it"});
    else if (RecordTransaction::NeedsRecovery(env, host))
      result.problems.push_back(
          {shown, 0, std::string(work) + " was interrupted and is not completed yet: open the client in any program"});
    return;
  }
  const std::optional<CheckedFile> kind = CheckedFileKind(name);
  if (!kind) return;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(env, host);
  } catch (const RunTimeError& e) {
    result.problems.push_back({shown, 0, std::string("cannot be read: ") + e.what()});
    return;
  }
  std::vector<FileProblem> found = CheckDataFile(*kind, shown, bytes);
  const bool sound = found.empty();
  result.problems.insert(result.problems.end(), found.begin(), found.end());
  if (!sound) return;  // the deeper checks need sound records
  if (*kind == CheckedFile::kLedger) {
    const double sum = LedgerBalanceSum(bytes);
    if (std::fabs(sum) >= 0.005)
      result.problems.push_back({shown, 0, "the chart of accounts is out of balance by " + Amount(sum)});
  }
  if (*kind == CheckedFile::kJournal) {
    found = CheckJournalBalance(shown, bytes);
    result.problems.insert(result.problems.end(), found.begin(), found.end());
  }
}

// True for empty text as well, so the caller tests the length first.
bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name of client `designation` (upper case): C + designation, then
// nothing or MMYY, then .GL1 .GL2; C + designation + .GL5 .GL6 .GL7 .GL9
// .GLC, the logs and the logs set aside; C + designation + LN.GL3.  A
// temporary file belongs where the file it was to become does.
bool BelongsTo(const std::string& entry, const std::string& designation) {
  const std::string name = Upper(Destination(entry));
  const std::string start = "C" + designation;
  if (name.size() < start.size() + 4 || name.compare(0, start.size(), start) != 0) return false;
  const std::string ext = name.substr(name.size() - 4);
  const std::string rest = name.substr(start.size(), name.size() - start.size() - 4);
  if (ext == ".GL1" || ext == ".GL2") return rest.empty() ? ext == ".GL1" : rest.size() == 4 && Digits(rest);
  if (ext == ".GL5" || ext == ".GL6" || ext == ".GL7" || ext == ".GL9" || ext == ".GLC" || LogWork(name) != nullptr ||
      IsSetAsideLogName(name))
    return rest.empty();
  if (ext == ".GL3") return rest == "LN";
  return false;
}

struct Installation {
  std::string programDir;
  std::string dataDir;
};

// Each default gives way separately, so a configuration with only a data path keeps the default
// program path. One that does not load leaves both defaults.
Installation Locate(FileEnv& env, const std::string& home) {
  std::string programPath(kDefaultProgramPath);
  std::string dataPath(kDefaultDataPath);
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  if (config.state == ConfigState::kLoaded) {
    if (!config.config.ProgramPath().empty()) programPath = config.config.ProgramPath();
    if (!config.config.DataPath().empty()) dataPath = config.config.DataPath();
  }
  const DriveMap drives(env, home);
  return {drives.Resolve(programPath), drives.Resolve(dataPath)};
}

std::string Join(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

void CheckClientIn(FileEnv& env, const std::string& dataDir, const std::string& designation, CheckResult& result) {
  std::vector<std::string> names;
  if (env.IsDirectory(dataDir))
    for (const std::string& entry : env.ListDirectory(dataDir))
      if (BelongsTo(entry, designation)) names.push_back(entry);
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) CheckOne(env, Join(dataDir, entry), entry, result);
}

// The designations of the register's clients (empty when it is damaged
// beyond reading its order).
std::vector<std::string> RegisterClients(FileEnv& env, const std::string& control) {
  std::vector<std::string> clients;
  if (!env.Exists(control)) return clients;
  const std::vector<uint8_t> bytes = ReadWholeFile(env, control);
  // A cut-off last record is not read here; the records before it still give their clients.
  for (size_t at = 0; at + kClientRecordLength <= bytes.size(); at += kClientRecordLength) {
    const ClientRecord client = ClientRecord::From(bytes.data() + at);
    std::string d = client.Designation();
    while (!d.empty() && d.back() == ' ') d.pop_back();
    // An empty designation must not get through: BelongsTo would then take CLN.GL3 for a client's
    // file.
    if (client.IsDeleted() || d.empty() || !IsValidDesignationText(d)) continue;
    // A designation met twice is kept once, or its files would be checked and counted twice.
    if (std::find(clients.begin(), clients.end(), Upper(d)) == clients.end()) clients.push_back(Upper(d));
  }
  return clients;
}

// The files of the whole installation: the configurations in QM_HOME, the
// register, the common F/S line names and the consolidation entities in the
// program path, the field file in the data path, and the temporary files
// ended processes left beside them.
void CheckInstallationFiles(FileEnv& env, const std::string& home, const Installation& at, CheckResult& result) {
  // The entries of `dir` that are (or were to become) a file `wanted` names.
  const auto checkIn = [&](const std::string& dir, const auto& wanted) {
    if (!env.IsDirectory(dir)) return;
    std::vector<std::string> entries = env.ListDirectory(dir);
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      long pid = 0;
      if (IsTemporaryFileName(entry, &pid) && !ProcessEnded(pid)) continue;
      if (wanted(Upper(Destination(entry)))) CheckOne(env, Join(dir, entry), entry, result);
    }
  };
  checkIn(home, [](const std::string& name) { return CheckedFileKind(name) == CheckedFile::kConfig; });
  const bool oneDir = at.dataDir == at.programDir;
  checkIn(at.programDir, [oneDir](const std::string& name) {
    return name == kClientControlName || name == "CLN.GL3" || name == "CONSOL.GL4" ||
           (oneDir && name == kFieldFileName);
  });
  if (at.dataDir != at.programDir) checkIn(at.dataDir, [](const std::string& name) { return name == kFieldFileName; });
}

}  // namespace

CheckResult CheckDirectory(FileEnv& env, const std::string& directory) {
  CheckResult result;
  std::vector<std::string> names = env.ListDirectory(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    const std::string upper = Upper(entry);
    long pid = 0;
    if (LogWork(upper) != nullptr || CheckedFileKind(upper) || IsSetAsideLogName(upper) ||
        IsLeftoverTemporary(entry, &pid))
      CheckOne(env, Join(directory, entry), entry, result);
  }
  return result;
}

CheckResult CheckClient(FileEnv& env, const std::string& home, const std::string& designation) {
  CheckResult result;
  const Installation at = Locate(env, home);
  const std::string d = Upper(designation);
  const std::string control = Join(at.programDir, kClientControlName);
  const std::vector<std::string> clients = RegisterClients(env, control);
  // The files are checked even when the register lacks the client, so one run can report both
  // problems.
  if (std::find(clients.begin(), clients.end(), d) == clients.end())
    result.problems.push_back({kClientControlName, 0, "client " + d + " is not in the register"});
  CheckClientIn(env, at.dataDir, d, result);
  if (result.filesChecked == 0)
    result.problems.push_back({at.dataDir, 0, "client " + d + " has no files in the data directory"});
  return result;
}

CheckResult CheckAllClients(FileEnv& env, const std::string& home) {
  CheckResult result;
  const Installation at = Locate(env, home);
  const std::string control = Join(at.programDir, kClientControlName);
  if (!env.Exists(control)) {
    result.problems.push_back({kClientControlName, 0, "there is no client register in " + at.programDir});
    return result;
  }
  CheckInstallationFiles(env, home, at, result);
  for (const std::string& d : RegisterClients(env, control)) CheckClientIn(env, at.dataDir, d, result);
  return result;
}

}  // namespace qm
