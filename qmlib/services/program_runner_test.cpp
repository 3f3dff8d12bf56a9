/*
 * Checks the program search and the hand-over to another program against real files in a temporary
 * directory. The fixture lays out a drive C and a bin directory below it, and Find shortens
 * results to paths relative to that directory so that they can be compared with plain text. One
 * table drives FindProgram and, for bare names, InstalledPrograms, so the two cannot drift apart
 * unnoticed. The hand-over itself is tested in a forked child, because a successful call replaces
 * the process that makes it.
 */
#include "qmlib/services/program_runner.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class ProgramRunnerTest : public ::testing::Test {
 protected:
  ProgramRunnerTest() : drives_(PosixEnv(), home_.path()) {
    fs::create_directories(home_ / "C/QM");
    fs::create_directories(home_ / "bin");
  }

  // A file under the installation directory; executable unless told not.
  void Make(const std::string& relative, const std::string& text = "#!/bin/sh\nexit 0\n", bool executable = true) {
    const std::string path = home_ / relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
  }

  // Searches with the fixture's bin as the program's own directory. The rfind at position 0 is a
  // starts-with test, so a result outside the test directory comes back unshortened.
  std::optional<std::string> Find(std::string_view program, std::string_view programPath = "C:\\QM\\") {
    auto found = FindProgram(drives_, program, programPath, home_ / "bin");
    if (found && found->rfind(home_.path() + "/", 0) == 0) found->erase(0, home_.path().size() + 1);
    return found;
  }

  // Must stay declared before drives_, whose initializer reads home_.path(); members are built in
  // order of declaration.
  TestDir home_;
  DriveMap drives_;
};

TEST_F(ProgramRunnerTest, LooksOnTheProgramPathThenBesideItself) {
  struct Case {
    const char* what;
    std::vector<std::string> executables;
    std::vector<std::string> plainFiles;
    const char* program;
    std::optional<std::string> expected;
  } cases[] = {
      {"program path first", {"C/QM/QLG4", "bin/QLG4"}, {}, "QLG4", "C/QM/QLG4"},
      {"any case on the program path", {"C/QM/qlg4", "bin/QLG4"}, {}, "QLG4", "C/QM/qlg4"},
      {".EXE added", {"C/QM/Qlg4.Exe", "bin/QLG4"}, {}, "QLG4", "C/QM/Qlg4.Exe"},
      {"the name as given before .EXE", {"C/QM/QLG4.EXE", "C/QM/QLG4"}, {}, "qlg4", "C/QM/QLG4"},
      {".EXE dropped", {"bin/QLG4"}, {}, "QLG4.EXE", "bin/QLG4"},
      {"beside itself in any case", {"bin/qmprobe"}, {}, "QMPROBE", "bin/qmprobe"},
      {"an exact match wins", {"bin/qlg4", "bin/QLG4"}, {}, "QLG4", "bin/QLG4"},
      {"not executable is not a program", {"bin/QLG4"}, {"C/QM/QLG4.EXE"}, "QLG4", "bin/QLG4"},
      {"a directory is not a program", {"bin/QLG4"}, {"C/QM/QLG4/x"}, "QLG4", "bin/QLG4"},
      {"a DOS name brings its directory", {"C/OTHER/QLG4", "C/QM/QLG4"}, {}, "C:\\OTHER\\QLG4", "C/OTHER/QLG4"},
      {"its directory, then beside itself", {"C/QM/QLG4", "bin/QLG4"}, {}, "C:\\OTHER\\QLG4", "bin/QLG4"},
      {"trailing blanks ignored", {"C/QM/QLG4"}, {}, "QLG4   ", "C/QM/QLG4"},
      {"nowhere", {"bin/QLG411"}, {}, "QLG4", std::nullopt},
      {"not a DOS name", {"bin/QLG4"}, {}, "../bin/QLG4", std::nullopt},
      {"an empty name", {"bin/QLG4"}, {}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case starts from empty directories, or files of the case before could satisfy the
    // search; Make creates C again when a file needs it.
    fs::remove_all(home_ / "C");
    fs::remove_all(home_ / "bin");
    fs::create_directories(home_ / "bin");
    for (const auto& f : c.executables) Make(f);
    // Make also creates parent directories, which is how "C/QM/QLG4/x" turns QLG4 into a directory
    // in one of the cases.
    for (const auto& f : c.plainFiles) Make(f, "MZ", false);
    EXPECT_EQ(Find(c.program), c.expected) << c.what;
    // The menu's check of many bare names at once agrees.
    const std::string name = c.program;
    // InstalledPrograms takes bare names, so cases with a path, trailing blanks or an empty name
    // are left out of the comparison.
    if (!name.empty() && name.find_first_of("\\:/ ") == std::string::npos) {
      const std::vector<std::string> one{name};
      EXPECT_EQ(InstalledPrograms(drives_, one, "C:\\QM\\", home_ / "bin")[0], c.expected.has_value()) << c.what;
    }
  }
}

TEST_F(ProgramRunnerTest, AProgramPathThatCannotBeResolvedFallsBackToItsOwnDirectory) {
  Make("bin/QLG4");
  EXPECT_EQ(Find("QLG4", "C:\\..\\..\\"), "bin/QLG4");
  EXPECT_EQ(Find("QLG4", ""), "bin/QLG4");
  // With neither a program path nor an own directory there is nowhere to look, even though
  // bin/QLG4 exists.
  EXPECT_EQ(FindProgram(drives_, "QLG4", "", ""), std::nullopt);
}

TEST_F(ProgramRunnerTest, AHostPathIsTakenAsItStands) {
  Make("elsewhere/prog");
  Make("elsewhere/plain", "x", false);
  EXPECT_EQ(Find(home_ / "elsewhere/prog"), "elsewhere/prog");
  EXPECT_EQ(Find(home_ / "elsewhere/plain"), std::nullopt);
  EXPECT_EQ(Find(home_ / "elsewhere/none"), std::nullopt);
}

TEST_F(ProgramRunnerTest, AMissingProgramIsError53NamingIt) {
  Session s = Session::Create(home_ / "S.SES");
  // Item 16, sub-code 0 is where RunProgramInPlace reads the program path.
  s.SetItem(16, 0, "C:\\QM\\", 0);
  try {
    RunProgramInPlace("QLG499", s, drives_, home_ / "bin");
    FAIL() << "returned";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
    EXPECT_EQ(e.file(), "QLG499");
  }
}

// The program replaces a child process; it reports what it was given.
TEST_F(ProgramRunnerTest, TheNextProgramRunsWithTheSessionAndTheEnvironment) {
  // The script writes both variables to "out" beside itself and exits with 7, a status that tells
  // it apart from the child's own 100.
  Make("C/QM/next", "#!/bin/sh\nprintf '%s|%s' \"$QM_SESSION\" \"$QM_KEYS\" > \"$(dirname \"$0\")/out\"\nexit 7\n");
  Session s = Session::Create(home_ / "S.SES");
  s.SetItem(16, 0, "C:\\QM\\", 0);

  // Empties the stdio buffers before the fork; otherwise the child would inherit pending text and
  // print it a second time.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QM_SESSION", "/somewhere/else", 1);
    ::setenv("QM_KEYS", "/keys/file", 1);
    // The child must never return into the test framework: whether the call throws or not, it ends
    // at _exit, which skips the parent's exit handlers.
    try {
      RunProgramInPlace("NEXT", s, drives_, "");
    } catch (...) {
    }
    ::_exit(100);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::ifstream in(home_ / "C/QM/out");
  std::stringstream got;
  got << in.rdbuf();
  // The session's path has replaced the "/somewhere/else" set in the child, while QM_KEYS came
  // through unchanged.
  EXPECT_EQ(got.str(), home_ / "S.SES" + "|/keys/file");
}

TEST(OwnExecutableDirectoryTest, IsTheDirectoryOfThisTest) {
  const std::string dir = OwnExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::exists(dir + "/qmservices_tests"));
}

}  // namespace
}  // namespace qm
