// QM run as a subprocess on a temporary installation; the stand-in program
// QMPROBE (built beside QM) reports the session it was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/config_file.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/services/session.h"

// Runs the built QM binary as a subprocess against an installation directory made for the test and
// checks what it leaves and reports. A test prepares configuration files, starts QM through the
// fixture with a controlled set of QM_ variables, and gets back the exit code, both output streams
// and the session values that QMPROBE printed. Tests of the installation screens feed a key script
// instead and compare the screens recorded. The tests of simultaneous starts bypass the fixture's
// runner, because that one waits for its child before returning.
extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;

// Result of one run. exitCode stays -1 when the child could not be started or was ended by a
// signal, and the other members are then empty.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
  // Keys are item number and index; a value is the item's number, a bar, then its text.
  std::map<std::string, std::string> items;  // "13.0" -> "66|66"
  std::map<int, int> shared;                 // offset -> byte
};

// A file that cannot be opened gives an empty string, so a check against "" cannot tell a missing
// file from an empty one.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  const std::string s = ReadAll(path);
  return {s.begin(), s.end()};
}

// Joins the two records in the order they have in the file, so the result can be compared byte for
// byte with FileBytes of a written QM.SYS.
std::vector<uint8_t> ConfigBytes(const ConfigFile& c) {
  std::vector<uint8_t> b(c.record1.begin(), c.record1.end());
  b.insert(b.end(), c.record2.begin(), c.record2.end());
  return b;
}

// Each test gets a new fixture object, and with it its own pair of directories. Nothing a test
// writes is seen by the next one.
class QmTest : public ::testing::Test {
 protected:
  // Runs `binary` with `args` in the test's environment less every QM_
  // variable, plus QM_HOME and `vars`.
  Outcome Run(const std::string& binary, std::vector<std::string> args,
              std::map<std::string, std::string> vars = {{"QM_DATE", "03/15/87"}}) {
    // emplace keeps an entry that is already there, so a test can pass a QM_HOME of its own in
    // `vars`.
    vars.emplace("QM_HOME", home_.path());
    std::vector<std::string> env;
    // Variables of the developer's shell such as QM_KEYS or QM_SESSION would change what QM does,
    // so they are dropped here, before the wanted ones are added.
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).substr(0, 3) != "QM_") env.emplace_back(*e);
    for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
    args.insert(args.begin(), binary);
    // The pointers are taken only after both vectors have their final contents. Adding a string
    // later could move the others and leave pointers to freed memory. Both arrays end with a null
    // pointer, as execve requires.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const std::string outPath = io_ / "out", errPath = io_ / "err";
    // Output still buffered at the fork would exist in both processes, and the child's freopen
    // would write it a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      // The redirection happens in the child alone, so the test's own output is untouched. The
      // files stay open across execve, and the programs QM starts inherit them.
      std::freopen(outPath.c_str(), "w", stdout);
      std::freopen(errPath.c_str(), "w", stderr);
      ::execve(binary.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    Outcome o;
    int status = 0;
    // A normal exit is required here; a child ended by a signal has no exit code, and its output
    // is not read.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return o;
    o.exitCode = WEXITSTATUS(status);
    o.out = ReadAll(outPath);
    o.err = ReadAll(errPath);
    std::istringstream lines(o.out);
    // Picks the probe's report out of the output; other lines are left in `out` only. "item
    // 13.0=66|66" has its first '=' at position 9, so the key is the 4 characters from position 5,
    // "13.0", and the value is "66|66".
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("item ", 0) == 0) {
        const size_t eq = line.find('=');
        o.items[line.substr(5, eq - 5)] = line.substr(eq + 1);
      } else if (line.rfind("shared ", 0) == 0) {
        const size_t eq = line.find('=');
        // "shared " is 7 characters long, so the offset starts at position 7. It may be negative,
        // which stoi accepts.
        o.shared[std::stoi(line.substr(7, eq - 7))] = std::stoi(line.substr(eq + 1));
      }
    }
    return o;
  }

  Outcome Qm(std::vector<std::string> args, std::map<std::string, std::string> vars = {{"QM_DATE", "03/15/87"}}) {
    return Run(QM_BINARY, std::move(args), std::move(vars));
  }

  std::string QmSys() const { return home_ / "QM.SYS"; }
  // An installed configuration: the defaults for a colour display.
  void Configure() const {
    // Without this file QM would run the installation program QLG4SYS in place of the program a
    // test asks for.
    ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\").WriteAtomically(PosixEnv(), QmSys());
  }
  // Runs QM with a key script; the screens it showed, split.
  Outcome QmTyping(const std::string& keys, std::vector<std::string>* screens,
                   std::map<std::string, std::string> vars = {{"QM_DATE", "03/15/87"}}) {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before QM starts.
    std::ofstream(io_ / "keys") << keys;
    // Screens are appended to this file, so one left by an earlier call in the same test would be
    // counted again.
    fs::remove(io_ / "screens");
    vars["QM_KEYS"] = io_ / "keys";
    vars["QM_SCREEN"] = io_ / "screens";
    // No program is named: QM starts the menu program, or the installation when there is no usable
    // configuration yet.
    Outcome o = Qm({}, std::move(vars));
    screens->clear();
    std::istringstream in(ReadAll(io_ / "screens"));
    for (std::string line; std::getline(in, line);) {
      // A header line opens a new entry and is not stored itself. Text before the first header is
      // dropped, so front() is the first screen shown and back() the last.
      if (line.rfind("--- screen ", 0) == 0)
        screens->emplace_back();
      else if (!screens->empty())
        screens->back() += line + "\n";
    }
    return o;
  }
  std::vector<std::string> Sessions() const {
    std::vector<std::string> names;
    // QM creates SESSIONS only after the configuration has been accepted, so a run refused earlier
    // leaves no directory; that counts as no sessions.
    if (fs::exists(home_ / "SESSIONS"))
      for (const auto& e : fs::directory_iterator(home_ / "SESSIONS")) names.push_back(e.path().filename());
    return names;
  }

  // The installation directory, passed as QM_HOME.
  TestDir home_;
  // Key scripts, screens and redirected output are kept apart from the installation, so they
  // cannot turn up in checks of what QM wrote there.
  TestDir io_;
};

// Base of the negative offsets of shared bytes. The two designation characters, for example, are
// at kBase - 70 = -3350 and kBase - 71 = -3351.
constexpr int kBase = -3280;

TEST_F(QmTest, ABrandNewHomeStartsWithTheInstallationScreens) {
  std::vector<std::string> screens;
  // N answers the monochrome question, so the file written must equal the defaults for a colour
  // display.
  const Outcome o = QmTyping("N<ENTER>Y<ENTER><ENTER>", &screens);
  EXPECT_EQ(o.exitCode, 98) << o.err;  // the keys ran out at the menu program
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(screens.front().find("Quillmarkplus 4.00 AUTO-INSTALL Utility"), std::string::npos) << screens.front();
  EXPECT_NE(screens.front().find("Are you using a monochrome (single color) display screen (Y/N) ?"),
            std::string::npos);
  EXPECT_NE(screens.back().find("QLG4 4.00"), std::string::npos) << screens.back();
  EXPECT_EQ(FileBytes(QmSys()), ConfigBytes(ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\")));
  EXPECT_TRUE(fs::is_directory(home_ / "C/QM/DATA"));
}

TEST_F(QmTest, TheSessionCarriesTheConfiguration) {
  Configure();
  // The lower-case name must find QMPROBE all the same.
  const Outcome o = Qm({"qmprobe"}, {{"QM_DATE", "03/15/87"}, {"QM_USER", "3"}});
  ASSERT_EQ(o.exitCode, 0) << o.err;

  // The whole map is compared, so an unexpected extra item fails the test as well. 16.0 is the
  // program path and 16.1 the data path; the probe prints a backslash as \x5C. The text of 8.0 is
  // derived from the date: 03/15/87 gives a record starting with 0387.
  const std::map<std::string, std::string> items = {
      {"1.0", "0|??"},
      {"7.0", "0|03/15/87"},
      {"8.0", "0|0387" + std::string(11, ' ') + "\\x00\\x00\\x00\\x00" + std::string(26, ' ')},
      {"10.0", "0|QLG4"},
      {"13.0", "66|66"},
      {"16.0", "0|C:\\x5CQM\\x5C"},
      {"16.1", "0|C:\\x5CQM\\x5CDATA\\x5C"},
      {"20.0", "1|1"},
      {"21.0", "66|66"},
      {"22.0", "51|51"},
      {"28.0", "3|3"},
      {"29.0", "0|N"},
      {"30.0", "2|2"},
      {"31.0", "0|Backup your data before exiting Quillmark"},
      {"32.0", "0|LPT1"},
  };
  EXPECT_EQ(o.items, items);

  std::map<int, int> shared;
  // Colours 1 to 10 lie downwards from kBase - 80. Zero bytes are not expected in the report, so
  // colours 2, 5 and 8 get no entry.
  const int colours[10] = {11, 0, 15, 11, 0, 15, 4, 0, 14, 11};
  for (int i = 1; i <= 10; ++i)
    if (colours[i - 1] != 0) shared[kBase - 79 - i] = colours[i - 1];
  shared[kBase - 70] = shared[kBase - 71] = '?';
  // Thirty menu switches, at kBase - 36 down to kBase - 65; by default the ninth is blank and the
  // others are X.
  for (int i = 1; i <= 30; ++i) shared[kBase - 35 - i] = i == 9 ? ' ' : 'X';
  // Colours 4 and 6 appear again at offsets 91 and 93 and at their mirrored places below kBase.
  // Offset 92 belongs to colour 5, which is 0 here and therefore absent.
  shared[91] = shared[kBase - 91] = 11;
  shared[93] = shared[kBase - 93] = 15;
  EXPECT_EQ(o.shared, shared);
  EXPECT_NE(o.out.find("keys=0 screens=0"), std::string::npos);

  // QM leaves the session file behind when the chain ends normally. Its name holds QM's process
  // id, which the test does not know, so the name is read from the directory.
  const auto sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_NE(o.out.find("session=" + home_.path() + "/SESSIONS/" + sessions[0] + "\n"), std::string::npos);
}

TEST_F(QmTest, AnExistingConfigurationIsUsedAsItIs) {
  // The values set here differ from the defaults, so a value QM took from the defaults instead of
  // the file would show.
  ConfigFile c = ConfigFile::InstallationDefaults(false, "D:\\ACCT\\", "E:\\BOOKS\\");
  c.SetLinesPerPage(60);
  c.SetLastPrintLine(55);
  c.SetHorizontalTab(3);
  c.SetDefaultDesignation("AB");
  c.SetColour(4, 14);
  c.SetColour(5, 1);
  c.SetColour(6, 12);
  c.SetMenuSwitch(1, ' ');
  c.WriteAtomically(PosixEnv(), QmSys());
  const auto before = FileBytes(QmSys());
  // A program of that name on the program path wins over the one beside QM.
  fs::create_directories(home_ / "D/ACCT");
  // The script prints a line and then becomes the real probe, which inherits the session variable
  // and gives its own exit code. That first line proves which of the two programs was found.
  std::ofstream(home_ / "D/ACCT/QMPROBE") << "#!/bin/sh\necho from the program path\nexec " QMPROBE_BINARY "\n";
  ::chmod((home_ / "D/ACCT/QMPROBE").c_str(), 0755);

  const Outcome o = Qm({"QMPROBE"}, {{"QM_DATE", "12/31/99"}});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out.rfind("from the program path\n", 0), 0u) << o.out;
  EXPECT_EQ(o.items.at("1.0"), "0|AB");
  EXPECT_EQ(o.items.at("7.0"), "0|12/31/99");
  EXPECT_EQ(o.items.at("8.0").substr(0, 6), "0|1299");
  EXPECT_EQ(o.items.at("16.0"), "0|D:\\x5CACCT\\x5C");
  EXPECT_EQ(o.items.at("16.1"), "0|E:\\x5CBOOKS\\x5C");
  EXPECT_EQ(o.items.at("20.0"), "3|3");
  EXPECT_EQ(o.items.at("21.0"), "60|60");
  EXPECT_EQ(o.items.at("22.0"), "55|55");
  EXPECT_EQ(o.items.at("28.0"), "0|0");  // not on a network
  EXPECT_EQ(o.shared.at(kBase - 70), 'A');
  EXPECT_EQ(o.shared.at(kBase - 71), 'B');
  // Colour 4 is at kBase - 79 - 4, and the same 14 must appear at offset 91.
  EXPECT_EQ(o.shared.at(kBase - 83), 14);
  EXPECT_EQ(o.shared.at(91), 14);
  EXPECT_EQ(o.shared.at(92), 1);
  EXPECT_EQ(o.shared.at(93), 12);
  EXPECT_EQ(o.shared.at(kBase - 36), ' ');
  EXPECT_EQ(FileBytes(QmSys()), before);
  EXPECT_TRUE(fs::is_directory(home_ / "D/ACCT"));
  // The test did not make this directory: QM created it from the data path, with drive E under the
  // installation directory. D/ACCT already existed for the script.
  EXPECT_TRUE(fs::is_directory(home_ / "E/BOOKS"));
}

TEST_F(QmTest, AUserConfigurationIsUsedWhenItHoldsRecords) {
  ConfigFile standard = ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\");
  standard.WriteAtomically(PosixEnv(), QmSys());
  ConfigFile own = standard;
  // The one difference between the two files, so item 21 tells which was read: 88 from the user's
  // own, 66 from QM.SYS.
  own.SetLinesPerPage(88);
  own.WriteAtomically(PosixEnv(), home_ / "QM07.SYS");

  Outcome o = Qm({"QMPROBE"}, {{"QM_DATE", "01/02/03"}, {"QM_USER", "7"}});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.items.at("21.0"), "88|88");
  EXPECT_EQ(o.items.at("28.0"), "7|7");

  // Another user, and an empty file of its own: the standard one serves.
  std::ofstream(home_ / "QM08.SYS").close();
  o = Qm({"QMPROBE"}, {{"QM_DATE", "01/02/03"}, {"QM_USER", "8"}});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.items.at("21.0"), "66|66");
  // Falling back to QM.SYS must not fill in the user's empty file.
  EXPECT_EQ(fs::file_size(home_ / "QM08.SYS"), 0u);
}

TEST_F(QmTest, AnEmptyConfigurationRunsTheInstallation) {
  std::ofstream(QmSys()).close();
  std::vector<std::string> screens;
  // A monochrome display this time; F1 at the last question asks again.
  const Outcome o = QmTyping("Y<ENTER><F1>Y<ENTER><ENTER>", &screens);
  EXPECT_EQ(o.exitCode, 98) << o.err;
  // 1952 bytes is the only size accepted as a filled configuration; the test of damaged files
  // tries the sizes on either side.
  ASSERT_EQ(fs::file_size(QmSys()), 1952u);
  EXPECT_EQ(FileBytes(QmSys()), ConfigBytes(ConfigFile::InstallationDefaults(false, "C:\\QM\\", "C:\\QM\\DATA\\")));
  EXPECT_NE(screens.back().find("QLG4 4.00"), std::string::npos);
}

TEST_F(QmTest, ADamagedConfigurationIsReportedAndLeftAlone) {
  // Near misses of the right size 1952: one byte less and one more, half of it (976) and twice it
  // (3904). Size 0 is not among them, since an empty file calls for the installation instead.
  for (const size_t size : {1u, 976u, 1000u, 1951u, 1953u, 3904u}) {
    std::string bytes(size, 'q');
    std::ofstream(QmSys(), std::ios::binary) << bytes;
    const Outcome o = Qm({"QMPROBE"});
    EXPECT_EQ(o.exitCode, 3) << size;
    EXPECT_NE(o.err.find("QM.SYS has " + std::to_string(size) + " bytes"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << size;
    EXPECT_EQ(ReadAll(QmSys()), bytes) << size;
    // The configuration is read before the session is created, so a refusal leaves no session
    // file.
    EXPECT_TRUE(Sessions().empty()) << size;
  }
  // The same for a user's own file.
  ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\").WriteAtomically(PosixEnv(), QmSys());
  // QM.SYS is good here. A damaged file of the user's own must still stop QM; only a missing or
  // empty one falls back to the standard file.
  std::ofstream(home_ / "QM04.SYS") << "short";
  const Outcome o = Qm({"QMPROBE"}, {{"QM_DATE", "03/15/87"}, {"QM_USER", "4"}});
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_NE(o.err.find("QM04.SYS has 5 bytes"), std::string::npos) << o.err;
}

// A file of the right size whose paths are no text is as damaged as a cut
// one: QM names it and starts nothing (no session, no blank paths taken for
// an installation without clients).
TEST_F(QmTest, AConfigurationOfTheRightSizeHoldingNoTextIsDamaged) {
  std::string random(1952, '\0');
  // A fixed seed gives the same bytes in every run, so a failure can be repeated. It must not be
  // 0, because shifting and xoring zero yields only zeros.
  uint32_t seed = 2463534242u;
  for (char& c : random) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    c = static_cast<char>(seed & 0xFF);
  }
  for (const std::string& bytes : {std::string(1952, '\xFF'), random}) {
    std::ofstream(QmSys(), std::ios::binary) << bytes;
    const Outcome o = Qm({"QMPROBE"}, {{"QM_DATE", "03/15/87"}});
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_NE(o.err.find("QM.SYS is damaged: record 1: the "), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadAll(QmSys()), bytes);
    EXPECT_TRUE(Sessions().empty());
  }
}

TEST_F(QmTest, VersionAndHelpWriteNothing) {
  // QM_DATE and QM_USER are left out: both options are answered before the environment is checked.
  const Outcome version = Qm({"--version"}, {});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.out.find("QM (Quillmark general ledger) "), std::string::npos) << version.out;
  const Outcome help = Qm({"--help"}, {});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* part : {"usage: QM [PROGRAM]", "QM_HOME", "QM_USER", "QM_DATE", "QM_KEYS", "NO_COLOR", "PRINT/",
                           "QM_PRINTER", "QM_COLUMNS", "QM_HOME/PRINTERS", "DEVICE=DESTINATION", "lp:QUEUE"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  EXPECT_FALSE(fs::exists(QmSys()));
}

TEST_F(QmTest, BadEnvironmentAndArgumentsStopBeforeAnythingIsWritten) {
  // Each case has a single fault. The QM_USER cases carry a good date because QM checks the date
  // first and would otherwise report that.
  struct Case {
    std::map<std::string, std::string> vars;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{{"QM_DATE", "13/01/87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "02/29/87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "04/31/87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "00/10/87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "3/15/87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "03-15-87"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "03/15/1987"}}, {}, "QM_DATE"},
      {{{"QM_DATE", "03/15/87"}, {"QM_USER", "x"}}, {}, "QM_USER"},
      {{{"QM_DATE", "03/15/87"}, {"QM_USER", "-1"}}, {}, "QM_USER"},
      {{{"QM_DATE", "03/15/87"}, {"QM_USER", "100"}}, {}, "QM_USER"},
      {{{"QM_DATE", "03/15/87"}}, {"QMPROBE", "extra"}, "usage"},
  };
  for (const Case& c : cases) {
    const Outcome o = Qm(c.args, c.vars);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(QmSys()));
  }
  // The good dates below need a configuration, or QM would run the installation instead of the
  // probe.
  Configure();
  // 1988 is a leap year, and year 00 must count as one too; 02/29/87 above is refused.
  for (const char* leap : {"02/29/88", "02/29/00"}) {
    const Outcome o = Qm({"QMPROBE"}, {{"QM_DATE", leap}});
    EXPECT_EQ(o.exitCode, 0) << leap << o.err;
  }
}

TEST_F(QmTest, WithoutQmDateTheSessionStartsToday) {
  auto today = [] {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    char text[16];
    ::strftime(text, sizeof text, "%m/%d/%y", &local);
    return std::string(text);
  };
  Configure();
  // The date is taken before and after the run, so a run that crosses midnight passes with either
  // day.
  const std::string before = today();
  const Outcome o = Qm({"QMPROBE"}, {});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // Drops the "0|" in front of the item's text.
  const std::string date = o.items.at("7.0").substr(2);
  EXPECT_TRUE(date == before || date == today()) << date;
}

TEST_F(QmTest, AProgramThatCannotBeFoundEndsTheSession) {
  Configure();
  const Outcome o = Qm({"NOSUCH"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("NOSUCH"), std::string::npos) << o.err;
  // The session is saved before the program is looked up, so QM has to remove the file again when
  // the lookup fails.
  EXPECT_TRUE(Sessions().empty());
}

TEST_F(QmTest, SessionsOfEndedProcessesAreRemoved) {
  fs::create_directories(home_ / "SESSIONS");
  // The large numbers stand for processes that do not exist; at 8 digits they are within the 9
  // that QM accepts as a process id. In "S99999998.SES.new" the part from the first dot is exactly
  // 8 characters, the shortest that counts as a temporary file. NOTES.TXT does not start with S
  // and is passed over.
  for (const char* name : {"S99999999.SES", "S99999998.SES.new", "NOTES.TXT", "S1.SES"})
    std::ofstream(home_ / "SESSIONS/" + name) << "x";
  Configure();
  const Outcome o = Qm({"QMPROBE"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_FALSE(fs::exists(home_ / "SESSIONS/S99999999.SES"));
  EXPECT_FALSE(fs::exists(home_ / "SESSIONS/S99999998.SES.new"));
  EXPECT_TRUE(fs::exists(home_ / "SESSIONS/NOTES.TXT"));
  // An ordinary user may not signal process 1, but that refusal is a different error from "no such
  // process", so the file stays.
  EXPECT_TRUE(fs::exists(home_ / "SESSIONS/S1.SES"));  // pid 1 is alive
}

// Several workstations starting at once: each QM in its own process, its
// own key script and output files; returns each one's exit code and
// standard error.
std::vector<std::pair<int, std::string>> StartAtOnce(const std::string& home, const std::string& io, int count,
                                                     const std::string& program, const std::string& keys) {
  std::vector<pid_t> children;
  std::fflush(nullptr);
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k);
    if (!keys.empty()) std::ofstream(io + "/keys" + n) << keys;
    const pid_t child = ::fork();
    if (child == 0) {
      // These changes are made in the child after the fork, so the test process keeps its own
      // environment.
      for (const char* v : {"QM_KEYS", "QM_SCREEN", "QM_USER", "QM_SESSION", "QM_PRINT", "QM_PRINTER"}) ::unsetenv(v);
      ::setenv("QM_HOME", home.c_str(), 1);
      ::setenv("QM_DATE", "03/15/87", 1);
      if (!keys.empty()) {
        ::setenv("QM_KEYS", (io + "/keys" + n).c_str(), 1);
        ::setenv("QM_SCREEN", (io + "/screens" + n).c_str(), 1);
      }
      std::freopen((io + "/out" + n).c_str(), "w", stdout);
      std::freopen((io + "/err" + n).c_str(), "w", stderr);
      if (program.empty())
        ::execl(QM_BINARY, QM_BINARY, static_cast<char*>(nullptr));
      else
        ::execl(QM_BINARY, QM_BINARY, program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    children.push_back(child);
  }
  std::vector<std::pair<int, std::string>> outcomes;
  // Waiting in the order of starting keeps outcome k with workstation k, whichever ends first. A
  // child that did not exit normally is recorded as -1.
  for (size_t k = 0; k < children.size(); ++k) {
    int status = 0;
    const bool ended = ::waitpid(children[k], &status, 0) == children[k] && WIFEXITED(status);
    outcomes.emplace_back(ended ? WEXITSTATUS(status) : -1, ReadAll(io + "/err" + std::to_string(k)));
  }
  return outcomes;
}

// Temporary files of a write-and-rename left anywhere under `dir`.
std::vector<std::string> TemporariesUnder(const std::string& dir) {
  std::vector<std::string> found;
  // Only the last suffix counts, so a name like QM.SYS.<something>.new is found too. One that
  // remains means a write was not carried through to its rename.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".new") found.push_back(e.path());
  return found;
}

TEST_F(QmTest, WorkstationsStartingAtOnceEachGetTheirSession) {
  Configure();
  const auto before = FileBytes(QmSys());
  // From the second round on, the sessions of the round before are still there, so the eight
  // processes also compete to remove the same files. A removal that fails because another was
  // faster must not end the start.
  for (int round = 0; round < 3; ++round) {
    const auto outcomes = StartAtOnce(home_.path(), io_.path(), 8, "QMPROBE", "");
    for (size_t k = 0; k < outcomes.size(); ++k) {
      EXPECT_EQ(outcomes[k].first, 0) << "workstation " << k << ": " << outcomes[k].second;
      const std::string out = ReadAll(io_ / ("out" + std::to_string(k)));
      EXPECT_NE(out.find("item 16.1=0|C:\\x5CQM\\x5CDATA\\x5C"), std::string::npos) << "workstation " << k << out;
    }
  }
  EXPECT_EQ(FileBytes(QmSys()), before);
  EXPECT_TRUE(TemporariesUnder(home_.path()).empty());
}

TEST_F(QmTest, WorkstationsInstallingAtOnceAgreeOnOneConfiguration) {
  // A brand-new home: each one answers the installation screens (or, when
  // another has just written QM.SYS, goes straight on with it).
  const auto outcomes = StartAtOnce(home_.path(), io_.path(), 6, "", "N<ENTER>Y<ENTER><ENTER>");
  for (size_t k = 0; k < outcomes.size(); ++k) {
    // Exit code 3 is the one ruled out, since it means the configuration or session could not be
    // set up. Other codes are accepted because the keys run out at different places, depending on
    // whether QM.SYS was already there.
    EXPECT_NE(outcomes[k].first, 3) << "workstation " << k << ": " << outcomes[k].second;
    EXPECT_EQ(outcomes[k].second.find("cannot set up the session"), std::string::npos) << outcomes[k].second;
    EXPECT_EQ(outcomes[k].second.find("rename"), std::string::npos) << outcomes[k].second;
  }
  // Everyone gives the same answers, so whichever write comes last, the file must be one whole
  // copy of the same defaults.
  EXPECT_EQ(FileBytes(QmSys()), ConfigBytes(ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\")));
  EXPECT_TRUE(TemporariesUnder(home_.path()).empty());
}

TEST_F(QmTest, AProgramWithoutAValidSessionPrintsTheMissingLibraryLines) {
  const std::string missing =
      "Error: the Quillmark interrupt is not present.\n"
      "Execute QM to set it up.\n"
      "or verify that QMLIB.exe is in the search path.\n";
  // The probe is started directly, and Run passes on no QM_SESSION, so it has no session to load.
  Outcome o = Run(QMPROBE_BINARY, {}, {});
  EXPECT_EQ(o.exitCode, 99);
  EXPECT_EQ(o.out, missing);

  const std::string damaged = home_ / "bad.SES";
  // The file has the right size but meaningless contents, so the size alone must not be enough for
  // a session to be accepted.
  std::ofstream(damaged) << std::string(kSessionFileSize, 'Q');
  o = Run(QMPROBE_BINARY, {}, {{"QM_SESSION", damaged}});
  EXPECT_EQ(o.exitCode, 99);
  EXPECT_EQ(o.out, missing);
}

}  // namespace
}  // namespace qm
