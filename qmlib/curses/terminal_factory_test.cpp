// Choosing the terminal from the environment, and how a scripted run ends.
#include "qmlib/curses/open_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The 24 newlines are the empty rows below the first, making 25 rows in the block.
std::string ScreenBlock(uint64_t number, const std::string& firstRow) {
  return "--- screen " + std::to_string(number) + " ---\n" + firstRow + "\n" + std::string(24, '\n');
}
// A program's loop: each key is shown on the screen before the next wait.
[[noreturn]] void RunUntilKeysRunOut(const TerminalState& state, const std::string& stateFile) {
  std::unique_ptr<Terminal> terminal = OpenTerminal(state);
  // The hook holds the terminal and the file name by reference, which works because the loop below
  // never returns.
  terminal->SetExitHook([&] {
    const TerminalState s = terminal->State();
    WriteFile(stateFile, std::to_string(s.keyPosition) + " " + std::to_string(s.screenNumber));
  });
  Screen screen;
  // WaitKey runs before Write, so each wait sees the keys typed up to then and the last key still
  // gets a screen of its own.
  for (;;) screen.Write(KeyName(terminal->WaitKey(screen)));
}

// The script holds four keys, x, a, b and ENTER, as the # line gives none. Position 1 skips x, and
// screen numbers go on from 4: three waits take a key and the fourth, screen 8, finds none left.
TEST(ScriptedTerminalDeathTest, ScreensAppendedUntilKeysRunOut) {
  TestDir dir;
  WriteFile(dir / "keys.txt", "# skipped by the earlier program: x\nx\nab\n<ENTER>\n");
  WriteFile(dir / "screens.txt", "earlier\n");
  // The statement runs in a child process, so its environment changes do not reach the other
  // tests, while the files it writes remain for the checks below.
  EXPECT_EXIT(
      {
        setenv("QM_KEYS", (dir / "keys.txt").c_str(), 1);
        setenv("QM_SCREEN", (dir / "screens.txt").c_str(), 1);
        RunUntilKeysRunOut(TerminalState{1, 4}, dir / "state.txt");
      },
      testing::ExitedWithCode(98), "key script has ended");
  EXPECT_EQ(ReadFile(dir / "screens.txt"), "earlier\n" + ScreenBlock(5, "") + ScreenBlock(6, "a") +
                                               ScreenBlock(7, "ab") + ScreenBlock(8, "ab<ENTER>"));
  // The hook ran before the end and saw every key consumed.
  EXPECT_EQ(ReadFile(dir / "state.txt"), "4 8");
}

// Both keys count as used, yet the first wait still takes screen number 8 before the program ends,
// even with no screen file set.
TEST(ScriptedTerminalDeathTest, KeysAlreadyUsedUpEndAtFirstWait) {
  TestDir dir;
  WriteFile(dir / "keys.txt", "ab");
  EXPECT_EXIT(
      {
        setenv("QM_KEYS", (dir / "keys.txt").c_str(), 1);
        unsetenv("QM_SCREEN");
        RunUntilKeysRunOut(TerminalState{2, 7}, dir / "state.txt");
      },
      testing::ExitedWithCode(98), "");
  EXPECT_EQ(ReadFile(dir / "state.txt"), "2 8");
}

TEST(ScriptedTerminalDeathTest, BadScriptOrScreenFileEndsWithCode2) {
  TestDir dir;
  WriteFile(dir / "keys.txt", "ok\n\nno<FOO>");
  EXPECT_EXIT(
      {
        setenv("QM_KEYS", (dir / "keys.txt").c_str(), 1);
        OpenTerminal({});
      },
      testing::ExitedWithCode(2), "keys.txt line 3: unknown key name <FOO>");
  EXPECT_EXIT(
      {
        setenv("QM_KEYS", (dir / "none.txt").c_str(), 1);
        OpenTerminal({});
      },
      testing::ExitedWithCode(2), "QM_KEYS: cannot open .*none.txt");
  WriteFile(dir / "good.txt", "ok");
  EXPECT_EXIT(
      {
        setenv("QM_KEYS", (dir / "good.txt").c_str(), 1);
        setenv("QM_SCREEN", dir.path().c_str(), 1);  // a directory
        OpenTerminal({});
      },
      testing::ExitedWithCode(2), "QM_SCREEN: cannot open");
}

// Standard input is replaced so that the test also holds when run from a real terminal. A failed
// freopen aborts, which ends the child by a signal and cannot pass for exit code 1.
TEST(ScriptedTerminalDeathTest, WithoutKeysNeedsATerminal) {
  EXPECT_EXIT(
      {
        unsetenv("QM_KEYS");
        if (std::freopen("/dev/null", "r", stdin) == nullptr) std::abort();
        OpenTerminal({});
      },
      testing::ExitedWithCode(1), "must be a terminal");
}

}  // namespace
}  // namespace qm
