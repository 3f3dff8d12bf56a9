// The scripted terminal: keys from a key script, screens to a text file.
//
// Used by tests and automation through the environment:
//   QM_KEYS=FILE    the key script (format in keys.h), read once at open;
//                   the program goes on from the key at TerminalState's
//                   keyPosition, the keys earlier programs of the session
//                   consumed;
//   QM_SCREEN=FILE  optional: each time the program waits for a key the
//                   whole screen is appended to FILE as a line
//                   "--- screen N ---" and its 25 rows (Screen::Dump), N
//                   counting on from TerminalState's screenNumber (the first
//                   screen of a session is 1).
//   QM_COLUMNS=N    optional: the terminal is N columns wide (80 to 255;
//                   default 80), which the report viewer uses.
// Each screen is written with plain write(2) calls on a file opened for
// appending before the terminal hands out the key, so a program killed
// while it works leaves only complete screens behind.
//
// When the keys run out, the program waiting for one ends at once with exit
// code 98, after its last screen is written (see Terminal::EndProgram).  A
// test that runs program code in its own process makes the terminal throw
// KeysRanOut instead, so one test fails and the others go on.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qmlib/screen/terminal.h"

namespace qm {

// A key script or screen file that cannot be used; the message names the
// file (and for a script the line) and what is wrong.
class TerminalSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by a terminal built with KeysOut::kThrow when a program waits for a
// key the script does not have.  Not a RunTimeError: no error trap of the
// programs catches it.
class KeysRanOut : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and parses a key script.  Throws TerminalSetupError.
std::vector<Key> LoadKeyScript(const std::string& path);

class ScriptedTerminal final : public Terminal {
 public:
  // `screenFile` empty: no screens are written (they are still counted).
  // Throws TerminalSetupError when the screen file cannot be opened.
  enum class KeysOut { kEndProgram, kThrow };
  ScriptedTerminal(std::vector<Key> keys, const TerminalState& state, const std::string& screenFile,
                   KeysOut keysOut = KeysOut::kEndProgram);
  // From the files QM_KEYS and QM_SCREEN name.  Throws TerminalSetupError.
  static std::unique_ptr<ScriptedTerminal> FromFiles(const std::string& keyFile, const std::string& screenFile,
                                                     const TerminalState& state);
  ~ScriptedTerminal() override;
  ScriptedTerminal(const ScriptedTerminal&) = delete;
  ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;

  Key WaitKey(const Screen& screen) override;
  void Show(const Screen&) override {}
  std::optional<Key> PollKey(const Screen&) override { return std::nullopt; }
  void Bell() override { ++bells_; }
  void Pause(double) override {}
  void Close() override {}
  TerminalState State() const override { return state_; }
  int Columns() const override { return columns_; }
  void SetColumns(int columns);

  // The bells rung through Bell().
  uint64_t bells() const { return bells_; }

 private:
  void AppendScreen(const Screen& screen);

  std::vector<Key> keys_;
  TerminalState state_;
  std::string screenFile_;
  int screenFd_ = -1;
  uint64_t bells_ = 0;
  KeysOut keysOut_;
  int columns_ = Screen::kColumns;
};

}  // namespace qm
