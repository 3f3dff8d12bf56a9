// The frame through a real program (QLGTEST) started by QM, with scripted
// keys: start-up, the menu loop, replies, ESC, the error dialog, reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/program_harness.h"

namespace qm {
namespace {

// Row r (0-based) of a screen.
std::string Row(const std::string& screen, int r) {
  std::istringstream in(screen);
  std::string line;
  for (int k = 0; k <= r && std::getline(in, line); ++k) {
  }
  return line;
}

class FrameProgramTest : public ::testing::Test {
 protected:
  FrameProgramTest() : install_(QM_BIN_DIR) {}
  ProgramRun Test(const std::string& keys) { return install_.Run("QM", {"QLGTEST"}, keys); }
  Installation install_;
};

TEST_F(FrameProgramTest, WithoutASessionTheProgramRefusesToStart) {
  const ProgramRun run = install_.Run("QLGTEST", {}, "");
  EXPECT_EQ(run.exitCode, 99);
  EXPECT_EQ(run.output,
            "Error: the Quillmark interrupt is not present.\nExecute QM to set it up.\n"
            "or verify that QMLIB.exe is in the search path.\n");
  EXPECT_TRUE(run.screens.empty());
}

TEST_F(FrameProgramTest, NumericReplies) {
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"150-", "Value =-150"}, {"-150", "Value =-150"},  {"1E3", "Value = 0"}, {"1D3", "Value = 0"},
      {"5%", "Value = 0"},     {"12.5", "Value = 12.5"}, {"", "Value = 0"},    {"1 2 3", "Value = 123"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Test(std::string("1<ENTER>") + c.typed + "<ENTER>");
    EXPECT_EQ(run.exitCode, 98);
    EXPECT_TRUE(run.LastScreen().find(c.shown) != std::string::npos) << c.typed << "\n" << run.LastScreen();
  }
}

TEST_F(FrameProgramTest, MenuChoicesByNumberOrArrows) {
  // ENTER alone chooses nothing; an unknown number is refused; the arrows
  // and ENTER choose the entry under the bar.
  const ProgramRun run = Test("<ENTER>12<ENTER><DOWN><DOWN><DOWN><ENTER>");
  ASSERT_GE(run.screens.size(), 3u);
  EXPECT_NE(run.LastScreen().find("Open files: 0"), std::string::npos) << run.LastScreen();
  EXPECT_TRUE(run.Shows(">>> Invalid entry - please try again <<<"));
}

TEST_F(FrameProgramTest, EscFromDeepInsideReturnsToTheMenuWithFilesClosed) {
  const ProgramRun run = Test("2<ENTER>Y<ENTER>Y<ENTER><ESC>3<ENTER>");
  EXPECT_NE(run.LastScreen().find("Open files: 0"), std::string::npos) << run.LastScreen();
  EXPECT_TRUE(run.Shows("Level 2 - continue"));
  EXPECT_FALSE(run.Shows("Reached the bottom"));
  // Without ESC, both files stay open through the option.
  const ProgramRun through = Test("2<ENTER>Y<ENTER>Y<ENTER>Y<ENTER>");
  EXPECT_TRUE(through.Shows("Reached the bottom"));
}

TEST_F(FrameProgramTest, NoAbandonKeepsEscFromLeaving) {
  const ProgramRun run = Test("4<ENTER><ESC>");
  EXPECT_NE(run.LastScreen().find("Still here, key 12"), std::string::npos) << run.LastScreen();
}

TEST_F(FrameProgramTest, AFieldOffTheScreenRingsTheBellAndIsNotDrawn) {
  const ProgramRun run = Test("5<ENTER>");
  const std::string& screen = run.LastScreen();
  EXPECT_NE(screen.find("Bells: 2"), std::string::npos) << screen;
  EXPECT_EQ(Row(screen, 2), "     Drawn at row 3, column 6");
  EXPECT_EQ(Row(screen, 24), "");
}

TEST_F(FrameProgramTest, ErrorDialogRetrySkipAbandon) {
  const ProgramRun retry = Test("7<ENTER>R");
  EXPECT_TRUE(retry.Shows("Error 53: File not found"));
  EXPECT_TRUE(retry.Shows("C:\\QM\\DATA\\MISSING.GL1"));
  EXPECT_TRUE(retry.Shows("a test operation"));
  EXPECT_NE(retry.LastScreen().find("Done after 2 attempts"), std::string::npos) << retry.LastScreen();
  const ProgramRun skip = Test("7<ENTER>S");
  EXPECT_NE(skip.LastScreen().find("Skipped after 1 attempts"), std::string::npos);
  const ProgramRun abandon = Test("7<ENTER>A");
  EXPECT_NE(abandon.LastScreen().find("Your choice :"), std::string::npos) << abandon.LastScreen();
}

TEST_F(FrameProgramTest, PrintedReportsArePaginatedWithHeadingsOnEveryPage) {
  const ProgramRun run = Test("6<ENTER>P<ENTER>");
  const std::string& printed = run.printed;
  ASSERT_FALSE(printed.empty()) << run.output;
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = printed.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(printed.substr(start, ff - start));
  EXPECT_EQ(printed.substr(start), "");  // the report ends with a form feed
  // 120 lines, 51 lines a page less 5 of title and headings: 3 pages.
  ASSERT_EQ(pages.size(), 3u);
  int lines = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    std::istringstream in(pages[p]);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_NE(rows[1].find("Frame Test Report"), std::string::npos);
    EXPECT_NE(rows[1].find("Page " + std::to_string(p + 1)), std::string::npos) << rows[1];
    EXPECT_EQ(rows[3], " Line      Text");  // horizontal tab 1 shifts every line
    EXPECT_EQ(rows[4], " ----      ----");
    EXPECT_LE(rows.size(), 51u);
    for (size_t r = 5; r < rows.size(); ++r) {
      ++lines;
      EXPECT_EQ(rows[r], " " +
                             std::string(lines < 10    ? "   "
                                         : lines < 100 ? "  "
                                                       : " ") +
                             std::to_string(lines) + "      report line");
    }
  }
  EXPECT_EQ(lines, 120);
}

TEST_F(FrameProgramTest, ScreenReportsPauseAndF3Halts) {
  const ProgramRun run = Test("6<ENTER>S<ENTER><ENTER><F3>3<ENTER>");
  EXPECT_TRUE(run.Shows("Press ENTER to continue, F3 to stop"));
  EXPECT_TRUE(run.Shows("Frame Test Report"));
  EXPECT_FALSE(run.Shows("End of report"));
  // Halting went back to the menu.
  EXPECT_NE(run.LastScreen().find("Open files: 0"), std::string::npos) << run.LastScreen();
}

TEST_F(FrameProgramTest, HandOverAndTheAbortKey) {
  // "Return to Program Menu" runs the menu program in place; the key
  // script and the screen count go on across the hand-over.
  const ProgramRun back = Test("9<ENTER>");
  ASSERT_GE(back.screens.size(), 2u);
  EXPECT_NE(back.LastScreen().find("QLG4 4.00"), std::string::npos) << back.LastScreen();
  EXPECT_NE(back.screens.front().find("QLGTEST 4.00"), std::string::npos);

  // Ctrl-C ends the program, storing "" as item 13: a program started on
  // that session then hands over to the menu program at once.
  const ProgramRun aborted = Test("1<ENTER><CTRL-C>");
  EXPECT_EQ(aborted.exitCode, 0);
  std::string session;
  for (const auto& entry : std::filesystem::directory_iterator(install_.home() + "/SESSIONS"))
    session = entry.path().string();
  ASSERT_FALSE(session.empty());
  install_.SetEnv("QM_SESSION", session);
  const ProgramRun again = install_.Run("QLGTEST", {}, "");
  EXPECT_EQ(again.exitCode, 98);
  ASSERT_FALSE(again.screens.empty());
  EXPECT_NE(again.screens.front().find("QLG4 4.00"), std::string::npos) << again.screens.front();
}

}  // namespace
}  // namespace qm
