#include "qmlib/curses/curses_terminal.h"
#include "qmlib/curses/terminal_check.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include "qmlib/os/cp437.h"

// Last: curses.h defines macros (move, clear, erase, ...) that would break
// the standard headers.  NCURSES_WIDECHAR selects the wide-character calls.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace qm {
namespace {

// The signal that took the terminal away (SIGHUP, SIGTERM, SIGINT), 0
// while none.
volatile std::sig_atomic_t gLostSignal = 0;

extern "C" void OnLostSignal(int signo) { gLostSignal = signo; }

// The terminal in use, so that an error no one caught can give the terminal
// back before the program ends.
CursesTerminal* gOpenTerminal = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

// An exception nothing caught (a fault in the program): the terminal is
// restored, the error printed on a line of its own, and the program aborts
// as it would have.
[[noreturn]] void RestoreTerminalAndTerminate() {
  if (gOpenTerminal != nullptr) gOpenTerminal->Close();
  std::string what = "an unknown error";
  if (const std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  std::fprintf(stderr, "QM: the program ended on an error it could not handle: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CatchLostSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnLostSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll() returns at once
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Ctrl-C is a key in raw mode; SIGINT only comes from outside (kill).
  sigaction(SIGINT, &action, nullptr);
}

// The curses colour of each PC colour 0-7 (PC order: black, blue, green,
// cyan, red, magenta, brown, light grey).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Typed text is UTF-8 and the screen is drawn in Unicode: the character
// type must be a UTF-8 locale, whatever the environment says.  Only the
// character type is taken from the environment, so number formatting stays
// in the "C" locale the rest of the system relies on.
void UseUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

enum class Input { kReadable, kNothingYet, kGone };

// Waits until standard input has something to read, a signal arrives or
// `milliseconds` pass.
Input WaitForInput(int milliseconds) {
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  const int n = ::poll(&in, 1, milliseconds);
  if (n < 0) return errno == EINTR ? Input::kNothingYet : Input::kGone;
  if (n == 0) return Input::kNothingYet;
  if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Input::kGone;
  return Input::kReadable;
}

std::optional<Key> FunctionKey(wint_t code) {
  for (int n = 1; n <= 10; ++n)
    if (code == static_cast<wint_t>(KEY_F(n))) return Key{static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + n - 1)};
  switch (code) {
    case KEY_ENTER:
      return Key{KeyCode::kEnter};
    case KEY_PPAGE:
      return Key{KeyCode::kPageUp};
    case KEY_NPAGE:
      return Key{KeyCode::kPageDown};
    case KEY_UP:
      return Key{KeyCode::kUp};
    case KEY_DOWN:
      return Key{KeyCode::kDown};
    case KEY_LEFT:
      return Key{KeyCode::kLeft};
    case KEY_RIGHT:
      return Key{KeyCode::kRight};
    case KEY_BACKSPACE:
      return Key{KeyCode::kBackspace};
    default:
      return std::nullopt;
  }
}

std::optional<Key> CharacterKey(wint_t c) {
  switch (c) {
    case '\r':
    case '\n':
      return Key{KeyCode::kEnter};
    case 27:
      return Key{KeyCode::kEscape};
    case 3:
      return Key{KeyCode::kCtrlC};
    case 8:
    case 127:
      return Key{KeyCode::kBackspace};
    case '\t':
      return Key{KeyCode::kTab};
    default:
      break;
  }
  if (c < 32) return std::nullopt;
  // A character the code page lacks is handed on as such (the library
  // refuses it where the user sees why), not dropped here.
  return TypedCharacterKey(static_cast<char32_t>(c));
}

}  // namespace

CursesTerminal::CursesTerminal(const TerminalState& state) : state_(state) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    EndProgram(kExitTerminalGone,
               "QM: standard input and output must be a terminal (or QM_KEYS must name a key script)");
  if (const std::optional<std::string> why = UnusableTerminalReason()) EndProgram(kExitTerminalGone, "QM: " + *why);
  CatchLostSignals();
  gOpenTerminal = this;
  gPreviousTerminate = std::set_terminate(RestoreTerminalAndTerminate);
  UseUtf8CharacterType();
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    const char* type = std::getenv("TERM");
    EndProgram(kExitTerminalGone,
               std::string("QM: cannot use the terminal type \"") + (type == nullptr ? "" : type) + "\" (check TERM)");
  }
  set_term(curses_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  // NO_COLOR (any value but empty) asks for no colours: the screen keeps
  // reverse video and bold where the colours carried meaning.
  const char* noColour = std::getenv("NO_COLOR");
  const bool coloursWanted = noColour == nullptr || *noColour == '\0';
  if (coloursWanted && has_colors() && start_color() == OK) {
    colours_ = true;
    sixteenColours_ = COLORS >= 16;
  }
}

CursesTerminal::~CursesTerminal() {
  Close();
  if (gOpenTerminal == this) {
    gOpenTerminal = nullptr;
    std::set_terminate(gPreviousTerminate);
  }
}

void CursesTerminal::Close() {
  if (curses_ == nullptr) return;
  endwin();
  delscreen(curses_);
  curses_ = nullptr;
}

void CursesTerminal::CheckStillThere() {
  if (gLostSignal == SIGTERM) EndProgram(kExitTerminalGone, "QM: ended by SIGTERM");
  if (gLostSignal == SIGINT) EndProgram(kExitTerminalGone, "QM: ended by SIGINT");
  if (gLostSignal != 0) EndProgram(kExitTerminalGone, "QM: the terminal has gone away (hang-up)");
}

int CursesTerminal::Columns() const {
  if (curses_ == nullptr) return Screen::kColumns;
  return std::clamp(COLS, Screen::kColumns, Screen::kMaxColumns);
}

bool CursesTerminal::TooSmall() const { return COLS < Screen::kColumns || LINES < Screen::kRows; }

short CursesTerminal::PairFor(int foreground, int background) {
  if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  short& pair = pairs_[static_cast<size_t>(foreground * 16 + background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS &&
      init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background)) == OK)
    pair = nextPair_++;
  return pair;  // pair 0 when the terminal has no pairs left
}

void CursesTerminal::DrawCell(int row, int column, const Screen::Cell& cell) {
  const int foreground = cell.attribute & 15;
  const int background = (cell.attribute >> 4) & 15;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colours_ && sixteenColours_) {
    pair = PairFor(kCursesColour[foreground & 7] + (foreground & 8), kCursesColour[background & 7] + (background & 8));
  } else if (colours_) {
    pair = PairFor(kCursesColour[foreground & 7], kCursesColour[background & 7]);
    if (foreground & 8) attributes |= A_BOLD;
  } else {
    if (background & 7) attributes |= A_REVERSE;
    if (foreground & 8) attributes |= A_BOLD;
  }
  const char32_t c = cell.ch == 0 ? U' ' : Cp437ToUnicode(cell.ch, /*glyphs=*/true);
  wchar_t text[2] = {static_cast<wchar_t>(c), L'\0'};
  cchar_t drawn;
  setcchar(&drawn, text, attributes, pair, nullptr);
  // The bottom-right cell of an exactly 80 x 25 terminal reports an error
  // (the cursor cannot move past it) but is drawn all the same.
  mvadd_wch(row, column, &drawn);
}

void CursesTerminal::DrawSizeMessage() {
  erase();
  const std::string message = "This terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
                              "; the program needs at least 80 x 25. Enlarge the window.";
  // Word-wrapped to the width there is, as far as the rows go.
  const int width = std::max(COLS, 1);
  int row = 0;
  size_t start = 0;
  while (start < message.size() && row < LINES) {
    size_t end = std::min(message.size(), start + static_cast<size_t>(width));
    if (end < message.size()) {
      const size_t blank = message.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    mvaddnstr(row++, 0, message.c_str() + start, static_cast<int>(end - start));
    start = end;
    while (start < message.size() && message[start] == ' ') ++start;
  }
  refresh();
  showingSizeMessage_ = true;
  shownValid_ = false;
}

void CursesTerminal::Draw(const Screen& screen) {
  CheckStillThere();
  if (curses_ == nullptr) return;
  if (TooSmall()) {
    DrawSizeMessage();
    return;
  }
  if (showingSizeMessage_) {
    erase();
    showingSizeMessage_ = false;
  }
  // Columns past the screen's width read as blanks, so a screen that has
  // narrowed again clears what the wider one left.
  const int columns = std::min(std::max(screen.columns(), drawnColumns_), std::min(COLS, Screen::kMaxColumns));
  drawnColumns_ = screen.columns();
  for (int row = 0; row < Screen::kRows; ++row)
    for (int column = 0; column < columns; ++column) {
      const Screen::Cell& cell = screen.at(row, column);
      Screen::Cell& shown = shown_[static_cast<size_t>(row * Screen::kMaxColumns + column)];
      if (shownValid_ && shown == cell) continue;
      DrawCell(row, column, cell);
      shown = cell;
    }
  shownValid_ = true;
  const int wantCursor = screen.cursorVisible ? 1 : 0;
  if (wantCursor != cursorShown_) {
    curs_set(wantCursor);
    cursorShown_ = wantCursor;
  }
  move(screen.row(), screen.column());
  refresh();
}

CursesTerminal::Read CursesTerminal::ReadKey(bool wait, const Screen& screen, Key& key) {
  CheckStillThere();
  wint_t c = 0;
  const int kind = get_wch(&c);  // never waits: the input is in no-delay mode
  if (kind == ERR) {
    if (!wait) return Read::kNone;
    // Nothing buffered: wait on the input itself, so that a hang-up or
    // SIGTERM is noticed at once.  Input that is readable yet gives no key,
    // time after time, is the end of the input.
    switch (WaitForInput(250)) {
      case Input::kGone:
        EndProgram(kExitTerminalGone, "QM: the terminal has gone away (input closed)");
      case Input::kReadable:
        if (++failedReads_ > 20) EndProgram(kExitTerminalGone, "QM: the terminal has gone away (end of input)");
        break;
      case Input::kNothingYet:
        break;
    }
    CheckStillThere();
    return Read::kNone;
  }
  failedReads_ = 0;
  std::optional<Key> mapped;
  if (kind == KEY_CODE_YES) {
    if (c == KEY_RESIZE) {
      clear();  // everything is drawn again at the new size
      shownValid_ = false;
      Draw(screen);
      return Read::kIgnored;
    }
    mapped = FunctionKey(c);
  } else {
    mapped = CharacterKey(c);
  }
  if (!mapped) {
    beep();
    return Read::kIgnored;
  }
  if (TooSmall() && mapped->code != KeyCode::kEscape && mapped->code != KeyCode::kCtrlC) return Read::kIgnored;
  key = *mapped;
  return Read::kKey;
}

Key CursesTerminal::WaitKey(const Screen& screen) {
  Draw(screen);
  Key key{KeyCode::kEnter};
  while (ReadKey(/*wait=*/true, screen, key) != Read::kKey) {
  }
  return key;
}

void CursesTerminal::Show(const Screen& screen) { Draw(screen); }

std::optional<Key> CursesTerminal::PollKey(const Screen& screen) {
  Draw(screen);
  Key key{KeyCode::kEnter};
  for (;;) {
    switch (ReadKey(/*wait=*/false, screen, key)) {
      case Read::kKey:
        return key;
      case Read::kNone:
        return std::nullopt;
      case Read::kIgnored:
        break;  // look at what else has been typed
    }
  }
}

void CursesTerminal::Bell() {
  if (curses_ != nullptr) beep();
}

void CursesTerminal::Pause(double seconds) {
  if (!(seconds > 0)) return;  // also NaN
  seconds = std::min(seconds, 60.0);
  struct timespec left;
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) CheckStillThere();
  CheckStillThere();
}

}  // namespace qm
