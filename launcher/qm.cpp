// QM [PROGRAM]: starts a session of the suite and runs PROGRAM (default
// QLG4) in its place.
//
// Starting a session, in this order:
//   1. The environment is checked: QM_DATE (MM/DD/YY, a real date) and
//      QM_USER (a network user number 0-99).  Nothing is written before.
//   2. The configuration is read from the installation directory (QM_HOME):
//      the user's own QMnn.SYS when QM_USER > 0 and that file holds records,
//      else QM.SYS.  A missing or empty QM.SYS is the first installation:
//      the defaults for a colour display are written, with the program path
//      C:\QM\ and the data path C:\QM\DATA\.  A configuration file of any
//      other size is reported and left exactly as it is.
//   3. The directories of the program and data paths are created through
//      the drive map when missing.
//   4. A session file QM_HOME/SESSIONS/S<pid>.SES is created (the pid stays
//      the same across the chain of programs, which all replace this
//      process), and session files of processes that no longer exist are
//      removed.  The items and shared bytes the programs read are set (see
//      SetStartingItems), and the session is saved.
//   5. PROGRAM is run in place of QM with QM_SESSION naming the file.
//
// Exit codes (QM only returns when it could not start the program):
//   1  the program was not found or could not be run
//   2  wrong arguments, or a bad QM_DATE or QM_USER
//   3  a damaged configuration file, or the installation directory cannot
//      be written
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "formats/config_file.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/system_date.h"
#include "qmlib/services/items.h"
#include "qmlib/services/program_runner.h"
#include "qmlib/services/session.h"

namespace qm {
namespace {

constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;
constexpr int kExitConfiguration = 3;

constexpr std::string_view kDefaultProgram = "QLG4";
constexpr std::string_view kMenuProgram = "QLG4";
constexpr std::string_view kNewProgramPath = "C:\\QM\\";
constexpr std::string_view kNewDataPath = "C:\\QM\\DATA\\";

// Ends the start of the session with a message on stderr and an exit code.
struct Failure {
  int code;
  std::string message;
};

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string SystemDate() {
  const char* env = std::getenv("QM_DATE");
  if (env == nullptr || *env == '\0') return TodayAsSystemDate();
  if (!IsValidDate(env))
    throw Failure{kExitUsage,
                  "QM: QM_DATE must be a date written MM/DD/YY (such as 03/15/87), not \"" + std::string(env) + "\""};
  return env;
}

int UserNumber() {
  const char* env = std::getenv("QM_USER");
  if (env == nullptr || *env == '\0') return 0;
  const std::string_view text(env);
  if (!AllDigits(text) || text.size() > 2)
    throw Failure{kExitUsage,
                  "QM: QM_USER must be a network user number from 0 to 99, not \"" + std::string(text) + "\""};
  return std::stoi(std::string(text));
}

[[noreturn]] void Damaged(const std::string& why) {
  throw Failure{
      kExitConfiguration,
      "QM: " + why + ".\nQM leaves it as it is: restore it from a backup, or delete it to install the defaults."};
}

ConfigFile LoadConfiguration(FileEnv& env, const std::string& home, int user) {
  if (user > 0) {
    const ConfigLoad own = ConfigFile::Load(env, home + "/" + ConfigFileNameForUser(user));
    if (own.state == ConfigState::kLoaded) return own.config;
    if (own.state == ConfigState::kDamaged) Damaged(own.why);
  }
  const std::string path = home + "/" + std::string(kStandardConfigName);
  const ConfigLoad standard = ConfigFile::Load(env, path);
  switch (standard.state) {
    case ConfigState::kLoaded:
      return standard.config;
    case ConfigState::kDamaged:
      Damaged(standard.why);
    case ConfigState::kMissing:
    case ConfigState::kEmpty:
      break;
  }
  const ConfigFile installed = ConfigFile::InstallationDefaults(true, kNewProgramPath, kNewDataPath);
  // Another workstation starting at the same moment may have just written
  // it: theirs is used as it is.
  const ConfigLoad again = ConfigFile::Load(env, path);
  if (again.state == ConfigState::kLoaded) return again.config;
  installed.WriteAtomically(env, path);
  return installed;
}

// The host directory of a DOS drive/path ("C:\QM\DATA\", "D:", "\ACCT").
std::string HostDirectory(const DriveMap& drives, std::string_view dosPath) {
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  if (rest.find_first_not_of("\\/") == std::string_view::npos)
    return drives.DriveDirectory(dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath[0] : 'C');
  return drives.Resolve(dosPath);
}

void MakePathDirectories(const DriveMap& drives, const ConfigFile& config) {
  for (const auto& [what, path] : {std::pair<const char*, std::string>{"program", config.ProgramPath()},
                                   std::pair<const char*, std::string>{"data", config.DataPath()}}) {
    try {
      drives.env().MakeDirectories(HostDirectory(drives, path));
    } catch (const RunTimeError& e) {
      throw Failure{kExitConfiguration, "QM: the " + std::string(what) + " path \"" + path +
                                            "\" of the configuration cannot be used: " + e.what()};
    }
  }
}

// Removes the session files (and their temporary files) of processes that
// have ended; a session whose process still runs is never touched.
void RemoveEndedSessions(FileEnv& env, const std::string& dir) {
  for (const std::string& name : env.ListDirectory(dir)) {
    if (name.size() < 6 || name[0] != 'S') continue;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string_view rest = std::string_view(name).substr(dot);
    // Temporary files: S<pid>.SES.<pid>-<random>.new (and S<pid>.SES.new of
    // earlier versions).
    const bool temporary = rest.size() >= 8 && rest.substr(0, 5) == ".SES." && rest.substr(rest.size() - 4) == ".new";
    if (rest != ".SES" && !temporary) continue;
    const std::string_view digits = std::string_view(name).substr(1, dot - 1);
    if (!AllDigits(digits) || digits.size() > 9) continue;
    const auto pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    try {
      env.Remove(dir + "/" + name);
    } catch (const RunTimeError&) {
      // Another QM may have removed it first.
    }
  }
}

// The items and shared bytes every program reads at start-up.
void SetStartingItems(Session& s, const ConfigFile& config, const std::string& date, int user) {
  s.SetItem(1, 0, config.DefaultDesignation(), 0);
  s.SetItem(2, 0, "", 0);
  s.SetItem(5, 0, "", 0);
  s.SetItem(7, 0, date, 0);
  s.SetItem(8, 0, PeriodRecordFor(date), 0);
  s.SetItem(10, 0, kMenuProgram, 0);
  s.SetItem(13, 0, "66", 66);
  s.SetItem(16, 0, config.ProgramPath(), 0);
  s.SetItem(16, 1, config.DataPath(), 0);
  const int print[3] = {config.HorizontalTab(), config.LinesPerPage(), config.LastPrintLine()};
  for (int k = 0; k < 3; ++k) s.SetItem(20 + k, 0, std::to_string(print[k]), print[k]);
  s.SetItem(28, 0, std::to_string(user), user);
  s.SetItem(items::kRunInfo, 0, config.IncludeRunDate() ? "Y" : "N", 0);
  s.SetItem(items::kSystemBell, 0, std::to_string(config.SystemBell()), config.SystemBell());
  s.SetItem(items::kLogOffMessage, 0, config.LogOffMessage(), 0);

  constexpr int base = Session::kSharedBase;
  for (int i = 1; i <= kColourCount; ++i) s.SetSharedByte(base - 79 - i, static_cast<uint8_t>(config.Colour(i)));
  const std::string designation = config.DefaultDesignation();
  s.SetSharedByte(base - 70, static_cast<uint8_t>(designation[0]));
  s.SetSharedByte(base - 71, static_cast<uint8_t>(designation[1]));
  for (int i = 1; i <= kMenuSwitchCount; ++i)
    s.SetSharedByte(base - 35 - i, static_cast<uint8_t>(config.MenuSwitch(i)));
  // The current text colours: foreground, background, highlight.
  for (int k = 0; k < 3; ++k) {
    const auto colour = static_cast<uint8_t>(config.Colour(4 + k));
    s.SetSharedByte(91 + k, colour);
    s.SetSharedByte(base - 91 - k, colour);
  }
}

int Start(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::cerr << "usage: QM [PROGRAM]\n"
                 "Starts a Quillmark session and runs PROGRAM (default QLG4).\n";
    return kExitUsage;
  }
  const std::string program = argc == 2 ? argv[1] : std::string(kDefaultProgram);
  const std::string date = SystemDate();
  const int user = UserNumber();

  FileEnv& env = PosixEnv();
  const std::string home = InstallationHome();
  std::optional<Session> session;
  try {
    env.MakeDirectories(home);
    const DriveMap drives(env, home);
    const ConfigFile config = LoadConfiguration(env, home, user);
    MakePathDirectories(drives, config);

    const std::string sessions = home + "/SESSIONS";
    env.MakeDirectories(sessions);
    RemoveEndedSessions(env, sessions);
    session = Session::Create(sessions + "/S" + std::to_string(::getpid()) + ".SES");
    SetStartingItems(*session, config, date, user);
    session->Save(env);
  } catch (const RunTimeError& e) {
    throw Failure{kExitConfiguration, std::string("QM: cannot set up the session in ") + home + ": " + e.what()};
  }

  try {
    const DriveMap drives(env, home);
    RunProgramInPlace(program, *session, drives);
  } catch (const RunTimeError& e) {
    try {
      env.Remove(session->path());
    } catch (const RunTimeError&) {
    }
    throw Failure{kExitCannotRun, "QM: cannot run " + program + ": " + e.what()};
  }
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  try {
    return qm::Start(argc, argv);
  } catch (const qm::Failure& f) {
    std::cerr << f.message << "\n";
    return f.code;
  } catch (const std::exception& e) {
    std::cerr << "QM: " << e.what() << "\n";
    return qm::kExitConfiguration;
  }
}
