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

}  // namespace
}  // namespace qm
