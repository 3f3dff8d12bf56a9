/*
 * Checks the scripted terminal through its counters and error messages: keys are taken in order
 * from a given starting state, and a script that runs out or files that cannot be used raise
 * errors naming the cause.
 */
#include "qmlib/screen/scripted_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ScriptedTerminal, HandsOutKeysInOrderAndCountsScreens) {
  // Starts with one key used and ten screens shown, so 'a' is skipped and two waits lead to {3,
  // 12}.
  ScriptedTerminal terminal(ParseKeyScript("ab<ENTER>"), TerminalState{1, 10}, "");
  Screen screen;
  EXPECT_EQ(terminal.PollKey(screen), std::nullopt);  // never consumes a key
  EXPECT_EQ(terminal.WaitKey(screen), CharKey('b'));
  EXPECT_EQ(terminal.WaitKey(screen), Key{KeyCode::kEnter});
  EXPECT_EQ(terminal.State(), (TerminalState{3, 12}));
  terminal.Bell();
  EXPECT_EQ(terminal.bells(), 1u);
}

TEST(ScriptedTerminal, KeysRunningOutThrowWhenAskedTo) {
  // kThrow is needed here: the default would end the whole test process.
  ScriptedTerminal terminal(ParseKeyScript("a"), TerminalState{}, "", ScriptedTerminal::KeysOut::kThrow);
  Screen screen;
  EXPECT_EQ(terminal.WaitKey(screen), CharKey('a'));
  try {
    terminal.WaitKey(screen);
    ADD_FAILURE() << "no error";
  } catch (const KeysRanOut& e) {
    // The failing wait still counts its screen, hence screen 2 with 1 key.
    EXPECT_NE(std::string(e.what()).find("the key script has ended (1 keys) at screen 2"), std::string::npos)
        << e.what();
  }
}

TEST(ScriptedTerminal, LoadErrorsNameFileAndLine) {
  TestDir dir;
  try {
    LoadKeyScript(dir / "missing.txt");
    ADD_FAILURE() << "no error";
  } catch (const TerminalSetupError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "missing.txt"), std::string::npos) << e.what();
  }
  // The unknown key stands on the second line so that the reported line number is tested.
  WriteFile(dir / "keys.txt", "1<ENTER>\n<FOO>\n");
  try {
    LoadKeyScript(dir / "keys.txt");
    ADD_FAILURE() << "no error";
  } catch (const TerminalSetupError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "keys.txt" + " line 2: unknown key name <FOO>"), std::string::npos)
        << e.what();
  }
  // Opening a directory for reading succeeds; it is the read that fails.
  EXPECT_THROW(LoadKeyScript(dir.path()), TerminalSetupError);  // a directory
  EXPECT_THROW(ScriptedTerminal({}, {}, dir / "no/such/dir/screens.txt"), TerminalSetupError);
}

}  // namespace
}  // namespace qm
