// The device that shows the screen and reads the keys.
//
// Two kinds exist: the real terminal (ncurses) and the scripted terminal
// (keys from the file QM_KEYS, screens appended to QM_SCREEN) for tests and
// automation.  The programs see only this interface and the Screen model,
// so a program behaves the same on both.
//
// A terminal may end the program itself: the scripted one when its keys run
// out (exit code 98), the real one when the terminal goes away (exit code 1).
// It then calls the exit hook, leaves the device as it was, prints one line
// on stderr and calls std::exit, which flushes stdio and runs the
// destructors of static objects but does not unwind the stack; whatever the
// owner must save or flush at that moment belongs in the hook.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "qmlib/screen/keys.h"
#include "qmlib/screen/screen.h"

namespace qm {

// What a terminal hands on to the next program of the session: the number
// of script keys consumed so far and the number of screens written.  The
// session stores it; the real terminal passes it through unchanged.
struct TerminalState {
  uint64_t keyPosition = 0;
  uint64_t screenNumber = 0;
  bool operator==(const TerminalState&) const = default;
};

class Terminal {
 public:
  // Exit codes when the terminal ends the program.
  static constexpr int kExitKeysRanOut = 98;
  static constexpr int kExitTerminalGone = 1;
  static constexpr int kExitBadScript = 2;

  virtual ~Terminal() = default;

  // Shows the screen and waits for one key.
  virtual Key WaitKey(const Screen& screen) = 0;
  // Brings the device up to date without waiting (output during long work,
  // reports).
  virtual void Show(const Screen& screen) = 0;
  // Shows the screen and returns a key if one has been typed, without
  // waiting.  The scripted terminal always returns std::nullopt: its keys
  // are consumed only by WaitKey.  Used to notice the halt key while a report
  // scrolls.
  virtual std::optional<Key> PollKey(const Screen& screen) = 0;
  virtual void Bell() = 0;
  // Waits (the scripted terminal returns at once).  Callers Show the screen
  // first.  Negative waits are none; waits above a minute are cut to one.
  virtual void Pause(double seconds) = 0;
  // Leaves the device as it was; safe to call more than once.
  virtual void Close() = 0;
  virtual TerminalState State() const = 0;
  // The columns the device can show (at least the screen's 80); the report
  // viewer uses them all.
  virtual int Columns() const { return Screen::kColumns; }

  // Called once, just before the terminal ends the program itself.
  void SetExitHook(std::function<void()> hook) { exitHook_ = std::move(hook); }

 protected:
  // Runs the exit hook, closes the device, prints `message` (one line) on
  // stderr and exits with `code`.  A second call while ending (from the
  // hook, say) exits at once.
  [[noreturn]] void EndProgram(int code, std::string_view message);

 private:
  std::function<void()> exitHook_;
  bool ending_ = false;
};

}  // namespace qm
