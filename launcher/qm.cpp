// QM [PROGRAM]: starts a session of the suite and runs PROGRAM (default
// QLG4) in its place.
//
// Starting a session, in this order:
//   1. The environment is checked: QM_DATE (MM/DD/YY, a real date) and
//      QM_USER (a network user number 0-99).  Nothing is written before.
//   2. The configuration is read from the installation directory (QM_HOME):
//      the user's own QMnn.SYS when QM_USER > 0 and that file holds records,
//      else QM.SYS.  A missing or empty QM.SYS calls for the first
//      installation: the session starts with the installation defaults for
//      a colour display (program path C:\QM\, data path C:\QM\DATA\), and
//      the configuration program QLG4SYS runs in place of PROGRAM; its
//      installation screens write QM.SYS and go on to the menu program.  A
//      configuration file of any other size is reported with its path and
//      left exactly as it is.
//   3. The directories of the program and data paths are created through
//      the drive map when missing.
//   4. A session file QM_HOME/SESSIONS/S<pid>.SES is created (pid: this
//      QM's), and session files of processes that no longer exist are
//      removed.  The items and shared bytes the programs read are set (see
//      SetStartingItems), and the session is saved.
//   5. PROGRAM runs in a child process with QM_SESSION naming the file; the
//      chain of programs replaces that process, one program after another.
//      QM waits for the chain to end.
//   6. When the chain ended to DOS and left this session's command batch
//      (the DOS utilities' NEXTCMD.BAT, see dosutil/command_batch.h), QM
//      shows and carries out its lines and, as its last line asks, starts
//      the menu program again in the same session (back to 5).
//
// QM returns the exit code of the chain's last program, or one of its own:
//   1  the program was not found or could not be run
//   2  wrong arguments, or a bad QM_DATE or QM_USER
//   3  a damaged configuration file, or the installation directory cannot
//      be written
//   4  the terminal cannot show the screens (no cursor addressing)
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "dosutil/command_batch.h"
#include "formats/config_file.h"
#include "qmlib/curses/terminal_check.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/system_date.h"
#include "qmlib/screen/scripted_terminal.h"
#include "qmlib/services/items.h"
#include "qmlib/services/program_runner.h"
#include "qmlib/services/session.h"

namespace qm {
namespace {

constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;
constexpr int kExitConfiguration = 3;
constexpr int kExitTerminal = 4;

constexpr std::string_view kDefaultProgram = "QLG4";
constexpr std::string_view kConfigurationProgram = "QLG4SYS";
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

struct LoadedConfiguration {
  ConfigFile config;
  bool install = false;  // none yet: the first installation is to run
};

LoadedConfiguration LoadConfiguration(FileEnv& env, const std::string& home, int user) {
  if (user > 0) {
    const ConfigLoad own = ConfigFile::Load(env, ConfigFilePath(home, user));
    if (own.state == ConfigState::kLoaded) return {own.config, false};
    if (own.state == ConfigState::kDamaged) Damaged(own.why);
  }
  const ConfigLoad standard = ConfigFile::Load(env, ConfigFilePath(home, 0));
  switch (standard.state) {
    case ConfigState::kLoaded:
      return {standard.config, false};
    case ConfigState::kDamaged:
      Damaged(standard.why);
    case ConfigState::kMissing:
    case ConfigState::kEmpty:
      break;
  }
  // Nothing is written here: the installation asks about the display first.
  return {ConfigFile::InstallationDefaults(true, kNewProgramPath, kNewDataPath), true};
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
    if (rest != ".SES" && !temporary && rest != "." + std::string(kCommandBatchName)) continue;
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
  s.SetItem(items::kDesignation, 0, config.DefaultDesignation(), 0);
  s.SetItem(items::kCompanyName, 0, "", 0);
  s.SetItem(items::kMenuIdentity, 0, "", 0);
  s.SetItem(items::kSystemDate, 0, date, 0);
  s.SetItem(items::kPeriodRecord, 0, PeriodRecordFor(date), 0);
  s.SetItem(items::kMenuProgram, 0, kMenuProgram, 0);
  s.SetItem(items::kStatus, 0, "66", 66);
  s.SetItem(items::kNetworkUser, 0, std::to_string(user), user);
  PublishConfiguration(s, config);
}

// The program or command QM waits for, and the ending signal passed on.
volatile sig_atomic_t gRunningChild = 0;
volatile sig_atomic_t gEndingSignal = 0;

extern "C" void PassEndingSignalOn(int signo) {
  gEndingSignal = signo;
  if (gRunningChild != 0) {
    ::kill(static_cast<pid_t>(gRunningChild), signo);
    return;
  }
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

// Without a child to pass them to, SIGTERM and SIGHUP end QM as usual.
void PassEndingSignalsOn() {
  struct sigaction action {};
  action.sa_handler = PassEndingSignalOn;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// What the command batch needs from a plain terminal: its lines on standard
// output, a key from the keyboard (or, for scripts, the session's key
// script, where the programs left off), and /bin/sh.
class TerminalBatchHost final : public BatchHost {
 public:
  explicit TerminalBatchHost(Session& session) : session_(session) {}

  void Show(std::string_view line) override {
    std::cout << Cp437ToUtf8(line) << "\n";
    std::cout.flush();
  }

  void WaitForKey() override {
    const char* script = std::getenv("QM_KEYS");
    if (script != nullptr && *script != '\0') {
      std::vector<Key> keys;
      try {
        keys = LoadKeyScript(script);
      } catch (const std::exception& e) {
        throw Failure{kExitUsage, std::string("QM: ") + e.what()};
      }
      if (session_.keyPosition >= keys.size()) {
        session_.Save(PosixEnv());
        throw Failure{Terminal::kExitKeysRanOut, "QM: the key script ran out at PAUSE"};
      }
      ++session_.keyPosition;
      session_.Save(PosixEnv());
      return;
    }
    termios saved{};
    const bool tty = ::isatty(0) && ::tcgetattr(0, &saved) == 0;
    if (tty) {
      termios raw = saved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(0, TCSANOW, &raw);
    }
    char c = 0;
    while (::read(0, &c, 1) < 0 && errno == EINTR) {
    }
    if (tty) ::tcsetattr(0, TCSANOW, &saved);
  }

  int RunShell(const std::string& command, const std::string& directory) override {
    std::cout.flush();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGQUIT, SIG_DFL);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return WaitFor(child);
  }

  // The exit status of a child, or 128 + the signal that ended it.  While
  // it runs, SIGTERM and SIGHUP sent to QM go on to the child, which owns
  // the terminal and restores it before it ends; QM then ends with it.
  static int WaitFor(pid_t child) {
    gRunningChild = child;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
      if (errno != EINTR) {
        gRunningChild = 0;
        return -1;
      }
    gRunningChild = 0;
    if (gEndingSignal != 0) {
      std::cout.flush();
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  Session& session_;
};

// Runs `program` in a child process, which the chain of programs replaces
// one after another; returns the exit code of the last.
int RunChain(const std::string& program, const Session& session, const DriveMap& drives) {
  const std::string own = OwnExecutableDirectory();
  if (!FindProgram(drives, program, session.ItemText(items::kPaths, 0), own))
    throw RunTimeError(kErrFileNotFound, program, "the program is not installed");
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = ::fork();
  if (child < 0) throw RunTimeError(kErrDeviceIO, program, std::string("cannot start: ") + std::strerror(errno));
  if (child == 0) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    try {
      RunProgramInPlace(program, session, drives, own);
    } catch (const RunTimeError& e) {
      std::cerr << "QM: cannot run " << program << ": " << e.what() << "\n";
    }
    ::_exit(kExitCannotRun);
  }
  return TerminalBatchHost::WaitFor(child);
}

void PrintHelp(std::ostream& out) {
  out << "usage: QM [PROGRAM]\n"
         "       QM --version | --help\n"
         "Starts a session of the Quillmark general ledger and runs PROGRAM (default QLG4,\n"
         "the menu of the installed programs).\n"
         "\n"
         "Environment:\n"
         "  QM_HOME      the installation directory (default ~/.local/share/quillmark):\n"
         "               QM.SYS, the sessions, the print spool PRINT/, and the drives\n"
         "               (drive C is QM_HOME/C unless QM_HOME/DRIVES maps it elsewhere,\n"
         "               one LETTER=DIRECTORY a line); clients' data is in C:\\QM\\DATA\\\n"
         "               of a new installation\n"
         "  QM_USER=N    this workstation's network user number (N > 0: files are shared\n"
         "               and locked)\n"
         "  QM_DATE=MM/DD/YY  the system date of the session instead of today\n"
         "  QM_KEYS=FILE, QM_SCREEN=FILE  a scripted terminal: keys typed from FILE,\n"
         "               screens appended to FILE\n"
         "  QM_PRINT=FILE  every printed report line of the run appended to FILE\n"
         "               (a FILE ending in .pdf: the text beside it, and one PDF of it all)\n"
         "  QM_PRINTER=spool|pdf|lp:QUEUE  where printed reports go, whatever the\n"
         "               installation's printer\n"
         "  QM_COLUMNS=N  the scripted terminal N columns wide (80 to 255)\n"
         "  NO_COLOR     (non-empty) no colours on the screen\n"
         "\n"
         "Printed reports go to the installation's printer: its device (LPT1 unless\n"
         "QM.SYS names another) is looked up in the text file QM_HOME/PRINTERS, one\n"
         "DEVICE=DESTINATION a line (# starts a comment), the destination spool (the\n"
         "default: a text file per report in QM_HOME/PRINT/), pdf (a PDF file there) or\n"
         "lp:QUEUE (the print service's queue, a copy kept in QM_HOME/PRINT/).\n";
}

int Start(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "QM (Quillmark general ledger) " << QM_VERSION << "\n";
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    PrintHelp(std::cout);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  // A real terminal that cannot show the screens is refused before a
  // session is started (a key script needs no terminal; output that is not
  // a terminal at all is the program's to refuse).
  const char* keys = std::getenv("QM_KEYS");
  if ((keys == nullptr || *keys == '\0') && ::isatty(STDOUT_FILENO)) {
    if (const std::optional<std::string> why = UnusableTerminalReason()) throw Failure{kExitTerminal, "QM: " + *why};
  }
  std::string program = argc == 2 ? argv[1] : std::string(kDefaultProgram);
  const std::string date = SystemDate();
  const int user = UserNumber();

  FileEnv& env = PosixEnv();
  const std::string home = InstallationHome();
  std::optional<Session> session;
  try {
    env.MakeDirectories(home);
    const DriveMap drives(env, home);
    const LoadedConfiguration loaded = LoadConfiguration(env, home, user);
    if (loaded.install) program = kConfigurationProgram;
    MakePathDirectories(drives, loaded.config);

    const std::string sessions = home + "/SESSIONS";
    env.MakeDirectories(sessions);
    RemoveEndedSessions(env, sessions);
    session = Session::Create(sessions + "/S" + std::to_string(::getpid()) + ".SES");
    SetStartingItems(*session, loaded.config, date, user);
    session->Save(env);
  } catch (const RunTimeError& e) {
    throw Failure{kExitConfiguration, std::string("QM: cannot set up the session in ") + home + ": " + e.what()};
  }

  // While the programs run they own the terminal; Ctrl-C is theirs.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  PassEndingSignalsOn();
  const DriveMap drives(env, home);
  const std::string sessionPath = session->path();
  for (;;) {
    int code = 0;
    try {
      code = RunChain(program, *session, drives);
    } catch (const RunTimeError& e) {
      try {
        env.Remove(sessionPath);
      } catch (const RunTimeError&) {
      }
      throw Failure{kExitCannotRun, "QM: cannot run " + program + ": " + e.what()};
    }
    // The chain has ended.  A batch of this session asks for more.
    session = Session::Load(env, sessionPath, nullptr);
    if (!session) return code;
    std::string problem;
    std::optional<std::vector<std::string>> lines;
    try {
      lines = TakeCommandBatch(env, *session, &problem);
    } catch (const RunTimeError& e) {
      problem = e.what();
    }
    if (!problem.empty()) std::cerr << "QM: " << problem << "\n";
    if (!lines) return code;
    TerminalBatchHost host(*session);
    const std::string dataPath = session->ItemText(items::kPaths, 1);
    const char drive = dataPath.size() >= 2 && dataPath[1] == ':' ? dataPath[0] : 'C';
    const BatchOutcome outcome = RunCommandBatch(*lines, drives, drive, host);
    if (!outcome.restartSuite) return 0;
    program = session->ItemText(items::kMenuProgram);
    if (program.empty()) program = kDefaultProgram;
    session->SetItem(items::kStatus, 0, "66", 66);
    session->Save(env);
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
