// The library's services: screen, keyboard, windows, messages, menus, choice
// lists, configuration items and the shared byte area.
//
// One Library serves one program.  It owns the screen model and talks to the
// device only through a Terminal (real or scripted), and keeps everything
// that must outlive the program (items, shared bytes, the key-script
// position) in the Session.  Changes are written back before anything else
// can look at them: before every key wait, before the next program runs and
// when the program ends (SaveSession).  Only one program of a session runs
// at a time, so nobody reads the file in between, and a start-up that
// stores half a dozen items writes the file once instead of six times.
//
// Output goes to the active area: the whole screen (whose rows from the
// scroll top down scroll) or, while a window is open, the window's inside,
// which wraps and scrolls on its own.  Texts are CP437 bytes.
//
// Replies end with ENTER, ESC, F1 (the reply "@"), F2 (the reply "*"),
// Ctrl-C (the reply of the single character 3) or a navigation or function
// key, which is reported as the end key with the text typed so far.
// Backspace edits; a full field rings the bell.
//
// Message texts may begin with a code in braces and use "|" as a line break:
//   {7}        the text in the normal window colour (gray)
//   {12}       the text in the error colour (light red): a warning
//   {14}       the text in yellow: a refusal the user can put right
//   {16}       the text in the window highlight colour, with the bell: the
//              work cannot go on
//   {Note}     the window is titled "Note" instead of "Message"
//   {wait=S}   the text stays S seconds and no reply is read
// Codes may follow one another ("{Note}{12}...").  A text ending in ";" is
// printed without a line break after it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/run_time_error.h"
#include "qmlib/os/system_date.h"
#include "qmlib/screen/key_codes.h"
#include "qmlib/screen/screen.h"
#include "qmlib/screen/terminal.h"
#include "qmlib/services/items.h"
#include "qmlib/services/session.h"

namespace qm {

class ListKeys;

// The base of the shared byte area as the programs address it.
constexpr int kSharedBase = -3280;
// What the user typed and the key that ended it; the frame adds the number
// the text reads as (frame.h, Reply).
struct TypedReply {
  std::string text;  // CP437
  int key = key_codes::kEnter;
};

// One line of the client list.
struct ClientEntry {
  std::string designation;
  std::string name;
};

// The answer of the client list: a designation, or ESC (key 12).
struct ClientChoice {
  std::string designation;
  int key = key_codes::kEnter;
};

// The answer of the missing-ledger dialog.
struct MissingLedgerAnswer {
  bool newDate = false;  // a new system date was typed (and stored)
  int key = key_codes::kEnter;
};

struct KeyPress {
  int code = key_codes::kNone;  // library key code
  int value = 0;                // the character code of a typed character
};

// What the menu returns: a reply that names an option, or an action.
struct MenuAnswer {
  std::string reply;  // the option number typed or chosen, "" when none
  int action = 3;     // 1 date changed, 3 nothing (ask again), 7 memory report
};

class Library {
 public:
  Library(Session& session, FileEnv& env, Terminal& terminal);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  Screen& screen() { return screen_; }
  Terminal& terminal() { return terminal_; }
  Session& session() { return session_; }
  FileEnv& env() { return env_; }

  // --- configuration items and the shared area --------------------------
  std::string ItemText(int item, int sub = 0) const { return session_.ItemText(item, sub); }
  int ItemValue(int item, int sub = 0) const { return session_.ItemValue(item, sub); }
  void StoreItem(int item, int sub, std::string_view text, int value);
  // Stores a text item; its value is the text's number.
  void StoreItemText(int item, std::string_view text, int sub = 0);
  uint8_t SharedByte(int offset) const { return session_.SharedByte(offset); }
  void StoreSharedByte(int offset, uint8_t value);
  // Writes the session file when anything changed since the last save.  A
  // write that fails (a full disk where the session lives) goes to the
  // session write trap when one is set: it answers true to try again and
  // false to go on without saving (the file keeps what it had; the saves
  // before each key wait stay off until SaveSession is called again, so the
  // dialog does not come back at every key); it may also throw to abandon
  // the work, which leaves those saves off as skipping does.  Without a trap, or with `trapped` false (the program
  // ending on its own), the error propagates.
  void SaveSession(bool trapped = true);
  using SessionWriteTrap = std::function<bool(const RunTimeError&)>;
  void SetSessionWriteTrap(SessionWriteTrap trap) { sessionWriteTrap_ = std::move(trap); }
  // Configuration colour i (1-10): 1-3 menu, 4-6 text, 7-9 windows, 10 cursor.
  int ConfigColour(int i) const;

  // --- output --------------------------------------------------------------
  void Print(std::string_view text);
  void NewLine();
  // Moves the cursor of the active area (0-based, inside a window relative to it).
  void MoveCursor(int row, int column);
  void SetScrollTop(int row);
  void ClearToEndOfLine();
  void ClearToEndOfScreen();
  void ClearScreen();
  // The configuration's system bell (item 30): "0" keeps the library
  // silent; anything else (or nothing) rings.
  void Bell();
  // Bells rung since the program started (counted even when silent).
  int bellsRung() const { return bellsRung_; }
  void SetColours(int foreground, int background);
  // The title line at the top of the screen.
  void ShowTitle(std::string_view title);
  // A prompt at a position, cursor left after it.
  void PromptAt(int row, int column, std::string_view text);
  // Brings the device up to date (long work, report lines).
  void Flush();
  void Pause(double seconds);

  // --- keys and replies ----------------------------------------------------
  KeyPress WaitKey();
  // A reply typed at the cursor of the active area.
  TypedReply InputLine(int maxLength = 254);
  // A reply typed into a field of `length` characters at a screen position.
  TypedReply InputField(int row, int column, int length);
  // The halt key (F3 or ESC) typed while a report scrolls, without waiting.
  bool HaltRequested();

  // --- windows and messages ------------------------------------------------
  // A window of `size` rows inside (8 to 19) and `width` columns with its
  // frame (64 to 80), centred.
  void OpenWindow(std::string_view title, int size, int width = 64);
  void CloseWindow();
  bool WindowOpen() const { return !windows_.empty(); }
  // Scrolls the window to show `row` next; returns the row the cursor is on.
  int ScrollWindow(int row);
  // Shows a message in the open window (or in a message window of its own)
  // and reads a reply.
  TypedReply AskInWindow(std::string_view message);
  // Shows a text in the window; reads a reply only when it ends in ":" (a
  // prompt such as "Press ENTER to continue ::").
  TypedReply ShowInWindow(std::string_view message);
  // A message text laid out for printing: codes interpreted, "|" breaks.
  std::string FormatMessage(std::string_view message);
  // The invalid-entry signal: the bell and a message on the bottom line
  // until the next reply.
  void InvalidEntry(int messageNumber);
  // A line of information on the bottom line until the next reply (where a
  // printed report went).
  void ShowNotice(std::string_view text);
  // The memory report: the program's memory in use and what the machine has
  // free, until a key is pressed.
  void ShowMemoryReport();
  // The error dialog; returns 1 retry, 2 skip, 3 abandon.
  int ErrorDialog(int number, std::string_view meaning, std::string_view file, std::string_view statement);

  // --- menus and choice lists ----------------------------------------------
  void ClearMenu() { menu_.clear(); }
  void SetMenuOption(int k, std::string_view text);
  // Draws the program's menu screen.
  void ShowMenu(std::string_view program, std::string_view version, std::string_view company);
  // Reads the choice: an option number typed or chosen with the arrows, or
  // F8 to change the system date.
  MenuAnswer GetMenuChoice();
  // A numbered choice list; returns the number chosen, 0 for none, -12
  // for ESC and -3 for Ctrl-C.  With `belowOneAnswers`, a typed number
  // below 1 ("0", "-1") is an answer too, kChoiceBelowOne, for a list whose
  // program leaves on it; otherwise it is an invalid entry.
  int AskChoice(std::string_view question, std::span<const std::string> choices, bool belowOneAnswers = false);
  static constexpr int kChoiceBelowOne = -1;
  // The client list: the clients of the register, a screen of them at a
  // time (PageUp/PageDown, arrows); typing a designation and ENTER chooses
  // it, also one that is not in the list; F8 changes the system date; ESC
  // leaves.  Designations that cannot be part of a file name are refused.
  // `offered`, when the list holds it, is the default: shown on its page
  // under the bar, so ENTER alone takes it and the arrows move from it.
  ClientChoice ClientList(std::span<const ClientEntry> clients, std::string_view offered = {});
  // Tells the user that `designation` has no ledger for the period and
  // offers to change the system date or to choose another client.
  // `notInRegister`: the designation names no client of the register, and
  // the window says so in place of the missing-ledger line.
  MissingLedgerAnswer MissingLedger(std::string_view designation, std::string_view period, bool notInRegister = false);
  // The date dialog: asks a new system date, stores items 7 and 8.
  // Returns true when the date was changed.
  bool ChangeSystemDate();
  // Stores a new system date (item 7) and its period (item 8).
  void StoreSystemDate(std::string_view date);

 private:
  // Where output goes: the screen's rows, or the inside of a window.
  struct Area {
    int top = 0, left = 0;
    int rows = Screen::kRows, columns = Screen::kColumns;
    int row = 0, column = 0;
    uint8_t attribute = 7;
    int height() const { return rows; }
    int width() const { return columns; }
  };
  struct Window {
    int top, left, bottom, right;  // the frame, borders included
    std::vector<Screen::Cell> saved;
    Area area;
    int savedRow, savedColumn;
    uint8_t savedAttribute;
    bool temporary;
  };
  Area& Active();
  void PrintInto(Area& area, std::string_view text);
  void LineFeed(Area& area);
  TypedReply Edit(int row, int column, int length, int visible);
  TypedReply MessageReply(std::string_view message, bool alwaysAsk);
  void ClearNotice();
  void DrawPendingNotice();
  void RingBells();
  int MenuColumn() const;
  int Choose(int firstRow, int column, int count, int promptRow, int promptColumn, bool offerDateChange, int* action,
             int spacing, bool belowOneAnswers = false);
  void DrawClientList(std::span<const ClientEntry> clients, int page, int bar, std::string_view typed);
  std::optional<std::string> ClientListEnter(std::span<const ClientEntry> clients, ListKeys& keys);

  Session& session_;
  FileEnv& env_;
  Terminal& terminal_;
  Screen screen_;
  Area screenArea_;
  std::vector<Window> windows_;
  std::vector<std::string> menu_;
  bool noticeShown_ = false;
  std::string pendingNotice_;
  int bellsToRing_ = 0;
  int bellsRung_ = 0;
  bool sessionChanged_ = false;
  // A save is in progress (its dialog waits for keys without saving).
  bool savingSession_ = false;
  // The user chose to go on without the session file.
  bool sessionSaveSkipped_ = false;
  SessionWriteTrap sessionWriteTrap_;
};

// True when `designation` (1 to 3 characters) can be part of a DOS file
// name: printable, no blank, none of . " * + , / : ; < = > ? [ \ ] |.
bool IsValidDesignationText(std::string_view designation);
}  // namespace qm
