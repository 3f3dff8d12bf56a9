// The real terminal, on ncursesw: the 80 x 25 screen at the top left of the
// terminal, in colour, and the keyboard.
//
// Keys: ENTER, ESC (after a 25 ms wait for the rest of an escape sequence),
// F1-F10, PageUp/PageDown, the arrows, Backspace, Tab, Ctrl-C (raw mode: it
// is a key, not a signal) and typed characters, converted from the
// terminal's UTF-8 to CP437; a character CP437 lacks, another control
// character or an unknown function key rings the bell and is ignored.
//
// NO_COLOR (non-empty) turns the colours off; reverse video and bold then
// show what the colours showed.  A terminal without cursor addressing
// (TERM=dumb, say) is refused with a message.
//
// A terminal smaller than 80 x 25 shows a message asking for a larger
// window instead of the screen; while it does, only ESC and Ctrl-C are
// taken as keys.  When standard input or output is not a terminal, or the
// terminal goes away (hang-up, end of input, SIGTERM or SIGINT from outside),
// the program ends with one message on stderr and exit code 1, the terminal
// restored first.  So does an exception nothing caught, which then aborts.
#pragma once

#include <array>
#include <optional>

#include "qmlib/screen/terminal.h"

struct screen;  // ncurses' SCREEN, kept out of this header with its macros

namespace qm {

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal (ends the program when it cannot, see above).
  explicit CursesTerminal(const TerminalState& state);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  Key WaitKey(const Screen& screen) override;
  void Show(const Screen& screen) override;
  std::optional<Key> PollKey(const Screen& screen) override;
  void Bell() override;
  void Pause(double seconds) override;
  void Close() override;
  TerminalState State() const override { return state_; }
  int Columns() const override;

 private:
  enum class Read { kKey, kNone, kIgnored };
  Read ReadKey(bool wait, const Screen& screen, Key& key);
  void CheckStillThere();
  bool TooSmall() const;
  void Draw(const Screen& screen);
  void DrawSizeMessage();
  void DrawCell(int row, int column, const Screen::Cell& cell);
  short PairFor(int foreground, int background);

  TerminalState state_;
  ::screen* curses_ = nullptr;
  bool colours_ = false;
  bool sixteenColours_ = false;
  // What the terminal shows now, so only changed cells are drawn.
  std::array<Screen::Cell, Screen::kRows * Screen::kMaxColumns> shown_{};
  // The columns drawn last time: narrowing the screen blanks the rest.
  int drawnColumns_ = Screen::kColumns;
  bool shownValid_ = false;
  bool showingSizeMessage_ = false;
  int cursorShown_ = -1;
  int failedReads_ = 0;
  // Colour pair of each curses foreground/background (16 x 16), 0 until
  // first used (pair 0 is light grey on black itself).
  std::array<short, 256> pairs_{};
  short nextPair_ = 1;
};

}  // namespace qm
