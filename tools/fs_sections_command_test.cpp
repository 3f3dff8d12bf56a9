// gltool sections, run as users run it: the sections in force printed as a
// file that reads back, a file checked and installed whole, a damaged
// installed file named with its line by every command that reads it.
#include "tools/fs_sections_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/fs_sections.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/test_dir.h"
#include "tools/demo_installation.h"

namespace qm {
namespace {

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GltoolSectionsTest : public ::testing::Test {
 protected:
  GltoolSectionsTest() { WriteDemoInstallation(PosixEnv(), home_, DemoOptions{"03/15/87"}); }

  ToolRun Gltool(const std::string& args) const {
    const std::string command =
        "QM_HOME=" + home_ + " " + std::string(QM_GLTOOL) + " " + args + " >" + (dir_ / "out") + " 2>" + (dir_ / "err");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }
  std::string Write(const std::string& name, const std::string& text) const {
    WriteFileAtomically(PosixEnv(), dir_ / name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return dir_ / name;
  }
  std::string Installed() const { return home_ + "/C/QM/FSSECT.TXT"; }

  TestDir dir_;
  std::string home_ = dir_ / "home";
};

TEST_F(GltoolSectionsTest, PrintsTheSectionsInForceAsAFileThatReadsBack) {
  struct Case {
    const char* installed;  // nullptr: no file
    const char* args;
    const char* shows;  // a line of the output
    int first;          // the first income-statement line the output is for
  } cases[] = {
      {nullptr, "sections", "\n20-39 Liabilities # rule\n", 50},
      {nullptr, "sections --first 30", "\n20-29 Liabilities # rule\n30-39 Income      # rule\n", 30},
      {"30-39 Equity # owners\n40-49 Liabilities\n", "sections", "\n20-29 Liabilities # rule\n30-39 Equity\n", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::remove(Installed());
    if (c.installed != nullptr) Write("home/C/QM/FSSECT.TXT", c.installed);
    const ToolRun run = Gltool(c.args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
    // Read back, the output places every line as the installation does.
    const FsSectionRules printed = ParseFsSectionRules(run.out);
    const FsSectionRules installed = ParseFsSectionRules(c.installed == nullptr ? "" : c.installed);
    for (int fs = 0; fs < 100; ++fs) EXPECT_EQ(printed.SectionOf(fs, 0), installed.SectionOf(fs, c.first)) << fs;
  }
}

TEST_F(GltoolSectionsTest, InstallsACheckedFileWholeAndRemovesIt) {
  const std::string equity = "20-29 Liabilities\n30-39 Equity\n40-49 Liabilities\n";
  ToolRun run = Gltool("sections " + Write("equity.txt", equity));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Slurp(Installed()), equity);
  EXPECT_NE(run.out.find("\n30-39 Equity\n40-49 Liabilities\n"), std::string::npos) << run.out;
  // A malformed file is refused naming its line; the installed one stays.
  run = Gltool("sections " + Write("bad.txt", "1-19 Assets\n30-39 Owners\n"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("bad.txt: line 2: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_EQ(Slurp(Installed()), equity);
  run = Gltool("sections - <" + Write("stdin.txt", "40-49 Equity\n"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Slurp(Installed()), "40-49 Equity\n");
  run = Gltool("sections --remove");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(PosixEnv().Exists(Installed()));
  EXPECT_NE(run.out.find("no C:\\QM\\FSSECT.TXT"), std::string::npos) << run.out;
  EXPECT_EQ(Gltool("sections a.txt b.txt").code, 2);
  EXPECT_EQ(Gltool("sections --first 100").code, 2);
}

// A damaged installed file is the installation's fault: each command that
// reads it says so in one line naming the file and its line, exit code 1.
TEST_F(GltoolSectionsTest, ADamagedInstalledFileIsNamedWithItsLine) {
  Write("home/C/QM/FSSECT.TXT", "20-29 Liabilities\n30-39 Equity\n40 Owners\n");
  for (const std::string& args :
       {std::string("sections"), "statements RT --standard --period 0387 --pdf " + (dir_ / "pdf")}) {
    SCOPED_TRACE(args);
    const ToolRun run = Gltool(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("FSSECT.TXT"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 3: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

}  // namespace
}  // namespace qm
