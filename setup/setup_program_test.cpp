// QLG4SYS run through QM, as a person runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "formats/config_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// Through QM: the program path must hold the menu program.
TEST(ConfigProgramRun, AProgramPathWithoutTheMenuProgramIsRefused) {
  Installation inst(QM_BIN_DIR);
  ::mkdir(inst.Path("D").c_str(), 0755);
  ::mkdir(inst.Path("D/PROG").c_str(), 0755);
  ::mkdir(inst.Path("E").c_str(), 0755);
  ProgramRun run = inst.Run("QM", {"QLG4SYS"},
                            "1<ENTER>Y<ENTER>D:\\PROG<ENTER>\\PROG<ENTER><"
                            "ENTER><ENTER>E:\\BOOKS<ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Path names must begin with the drivespec (like C:) ...")) << run.AllScreens();
  const ConfigLoad after = ConfigFile::Load(PosixEnv(), inst.Path("QM.SYS"));
  EXPECT_EQ(after.config.ProgramPath(), "C:\\QM\\");
  EXPECT_EQ(after.config.DataPath(), "E:\\BOOKS");

  // With QLG4 there the path is taken.
  std::ofstream(inst.Path("D/PROG/qlg4")) << "#!/bin/sh\n";
  ::chmod(inst.Path("D/PROG/qlg4").c_str(), 0755);
  run = inst.Run("QM", {"QLG4SYS"}, "1<ENTER>Y<ENTER>D:\\PROG<ENTER><ENTER><ESC>");
  EXPECT_EQ(ConfigFile::Load(PosixEnv(), inst.Path("QM.SYS")).config.ProgramPath(), "D:\\PROG");
}

// ESC at the program's own choice lists leaves for the program menu, as ESC
// at any program's menu does; a change made before stores "sys" on the way.
TEST(ConfigProgramRun, EscapeAtTheChoiceListsLeavesForTheProgramMenu) {
  struct Case {
    const char* user;  // QM_USER: "" for a single workstation
    const char* keys;
    const char* leftFrom;  // the choice list ESC was typed at
  };
  for (const Case& c : {Case{"", "<ESC>", "WHAT DO YOU WANT TO RE-CONFIGURE - Standard"},
                        Case{"", "8<ENTER>Bye<ENTER><ESC>", "WHAT DO YOU WANT TO RE-CONFIGURE - Standard"},
                        Case{"5", "<ESC>", "WHICH CONFIGURATION DO YOU WANT TO CHANGE"}}) {
    Installation inst(QM_BIN_DIR);
    if (*c.user != 0) inst.SetEnv("QM_USER", c.user);
    const ProgramRun run = inst.Run("QM", {"QLG4SYS"}, c.keys);
    ASSERT_GE(run.screens.size(), 2u) << c.keys << run.AllScreens();
    const std::string& atEscape = run.screens[run.screens.size() - 2];
    EXPECT_NE(atEscape.find(c.leftFrom), std::string::npos) << c.keys << run.AllScreens();
    // The menu program's screen follows, which names the configuration
    // program among the installed ones.
    EXPECT_EQ(run.LastScreen().find("RE-CONFIGURE"), std::string::npos) << c.keys << run.AllScreens();
    EXPECT_EQ(run.LastScreen().find("WHICH CONFIGURATION"), std::string::npos) << c.keys << run.AllScreens();
    EXPECT_NE(run.LastScreen().find("Quillmark"), std::string::npos) << c.keys << run.AllScreens();
  }
}

}  // namespace
}  // namespace qm
