// Items, the shared area, screen output and replies.  Windows and messages
// are in library_windows.cpp, menus and choice lists in library_menus.cpp.
#include "qmlib/services/library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qmlib/services/library_internal.h"

namespace qm {

// Carries a program's output, replies and stored settings between one in-memory screen, a terminal
// and a session. Output goes to the screen while no window is open, otherwise to the last window's
// area, whose cursor is relative to it and is copied back to the screen. Drawing changes only the
// model; the terminal receives it from Flush, the key waits and HaltRequested. Storing an item or
// shared byte only marks the session changed, and WaitKey saves a marked session before it waits.
// InputLine and InputField both read through Edit, which takes its keys from WaitKey.
Library::Library(Session& session, FileEnv& env, Terminal& terminal)
    : session_(session), env_(env), terminal_(terminal) {
  // The colour is set first because Clear fills the cells with the current attribute.
  SetColours(7, 0);
  screen_.Clear();
}

Library::~Library() = default;

void Library::StoreItem(int item, int sub, std::string_view text, int value) {
  session_.SetItem(item, sub, text, value);
  sessionChanged_ = true;
}

void Library::SaveSession(bool trapped) {
  const TerminalState state = terminal_.State();
  // The terminal counts keys and screens itself, so its counters are copied in before the changed
  // test; a caller that only waited for keys still gets them written.
  if (state.keyPosition != session_.keyPosition || state.screenNumber != session_.screenNumber) {
    session_.keyPosition = state.keyPosition;
    session_.screenNumber = state.screenNumber;
    sessionChanged_ = true;
  }
  if (!sessionChanged_ || savingSession_) return;
  sessionSaveSkipped_ = false;
  savingSession_ = true;
  // Resets the flag on every way out, including a throw from Save or from the trap. Left set, it
  // would make every later save return without writing.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{savingSession_};
  for (;;) {
    try {
      session_.Save(env_);
      // Only a completed write clears the mark. After a skip or a throw it stays set, so a later
      // direct call tries again.
      sessionChanged_ = false;
      return;
    } catch (const RunTimeError& error) {
      if (!trapped || !sessionWriteTrap_) throw;
      // Skipped until a retry goes through: whether the trap answers skip
      // or throws to abandon the work, the next key wait (at the menu it
      // goes back to) must not bring the same dialog back.
      sessionSaveSkipped_ = true;
      if (!sessionWriteTrap_(error)) return;
      sessionSaveSkipped_ = false;
    }
  }
}

void Library::StoreItemText(int item, std::string_view text, int sub) {
  const double v = std::atof(std::string(text).c_str());
  // The range is tested before the cast because converting a double that int cannot hold is
  // undefined. "12.7" gives 12, "3000000000" gives 0, and so does text that does not start with a
  // number.
  const int value = (v > -2147483648.0 && v < 2147483647.0) ? static_cast<int>(v) : 0;
  StoreItem(item, sub, text, value);
}

void Library::StoreSharedByte(int offset, uint8_t value) {
  session_.SetSharedByte(offset, value);
  sessionChanged_ = true;
}

// The colours lie downwards from the base: colour 1 is at -3360, colour 10 at -3369. The mask
// keeps the result within 0 to 15.
int Library::ConfigColour(int i) const { return SharedByte(kSharedBase - 79 - i) & 15; }

Library::Area& Library::Active() { return windows_.empty() ? screenArea_ : windows_.back().area; }

void Library::Print(std::string_view text) {
  if (windows_.empty()) {
    screen_.Write(text);
    bellsToRing_ += screen_.TakeBells();
    RingBells();
    return;
  }
  PrintInto(windows_.back().area, text);
}

// Carriage return and line feed each move down a line, so a text holding both bytes moves two.
void Library::PrintInto(Area& area, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case 13:
      case 10:
        LineFeed(area);
        break;
      case 7:
        Bell();
        break;
      // The cursor steps stop at the area's edges; they do not go on to the neighbouring line as
      // they do on the whole screen.
      case 29:
        area.column = std::max(0, area.column - 1);
        break;
      case 28:
        area.column = std::min(area.width() - 1, area.column + 1);
        break;
      default:
        screen_.PutText(area.top + area.row, area.left + area.column, std::string_view(&ch, 1), area.attribute);
        // The wrap comes at once after the last column, not with the next character: in an area 60
        // wide, 60 characters and a carriage return move down two lines.
        if (++area.column >= area.width()) LineFeed(area);
    }
  }
  screen_.MoveTo(area.top + area.row, area.left + area.column);
}

void Library::LineFeed(Area& area) {
  area.column = 0;
  if (area.row + 1 < area.height()) {
    ++area.row;
    return;
  }
  // On the last row the row number stays and the contents move up instead. The corner coordinates
  // are inclusive, hence the -1.
  ScrollRect(screen_, area.top, area.left, area.top + area.height() - 1, area.left + area.width() - 1, area.attribute);
}

void Library::NewLine() {
  if (windows_.empty()) {
    screen_.NewLine();
    return;
  }
  Area& area = windows_.back().area;
  LineFeed(area);
  screen_.MoveTo(area.top + area.row, area.left + area.column);
}

void Library::MoveCursor(int row, int column) {
  if (windows_.empty()) {
    screen_.MoveTo(row, column);
    return;
  }
  Area& area = windows_.back().area;
  area.row = std::clamp(row, 0, area.height() - 1);
  area.column = std::clamp(column, 0, area.width() - 1);
  screen_.MoveTo(area.top + area.row, area.left + area.column);
}

void Library::SetScrollTop(int row) { screen_.SetScrollTop(std::clamp(row, 0, Screen::kRows - 1)); }

void Library::ClearToEndOfLine() {
  if (windows_.empty()) {
    screen_.ClearToEndOfLine();
    return;
  }
  const Area& area = windows_.back().area;
  screen_.Fill(area.top + area.row, area.left + area.column, area.top + area.row, area.left + area.width() - 1, ' ',
               area.attribute);
}

void Library::ClearToEndOfScreen() {
  if (windows_.empty()) {
    screen_.ClearToEndOfScreen();
    return;
  }
  const Area& area = windows_.back().area;
  ClearToEndOfLine();
  // With the cursor on the last row no rows are left below it, and the rectangle would start
  // outside the area.
  if (area.row + 1 < area.height())
    screen_.Fill(area.top + area.row + 1, area.left, area.top + area.height() - 1, area.left + area.width() - 1, ' ',
                 area.attribute);
}

void Library::ClearScreen() {
  while (!windows_.empty()) CloseWindow();
  screen_.Clear();
  screen_.MoveTo(0, 0);
  noticeShown_ = false;
}

void Library::Bell() {
  ++bellsToRing_;
  RingBells();
}

// Bells waiting together are all counted but sound once: two bell bytes in one Print without a
// window add 2 and ring the terminal one time. Inside a window each byte goes through Bell and
// rings by itself.
void Library::RingBells() {
  bellsRung_ += bellsToRing_;
  // The configuration's system bell: 0 silent.
  if (bellsToRing_ > 0 && ItemText(items::kSystemBell) != "0") terminal_.Bell();
  bellsToRing_ = 0;
}

void Library::SetColours(int foreground, int background) {
  screen_.SetColour(foreground & 15, background & 15);
  screenArea_.attribute = screen_.attribute();
}

void Library::ShowTitle(std::string_view title) {
  const uint8_t attribute = Attribute(ConfigColour(6), ConfigColour(5));
  screen_.Fill(1, 0, 1, Screen::kColumns - 1, ' ', screen_.attribute());
  // A title of 20 characters starts at column 30; one longer than the row starts at column 0.
  const int column = std::max(0, (Screen::kColumns - static_cast<int>(title.size())) / 2);
  screen_.PutText(1, column, title, attribute);
  screen_.MoveTo(2, 0);
}

void Library::PromptAt(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  Print(text);
}

void Library::Flush() { terminal_.Show(screen_); }

void Library::Pause(double seconds) {
  Flush();
  terminal_.Pause(seconds);
}

KeyPress Library::WaitKey() {
  // The mark is tested before SaveSession compares the terminal's counters, so keys and screens
  // alone cause no write here.
  if (sessionChanged_ && !sessionSaveSkipped_) SaveSession();
  DrawPendingNotice();
  Key key = terminal_.WaitKey(screen_);
  // A character no file can hold is refused here, once for every reply and
  // key wait: the bell and the reason on the bottom line (until the reply
  // ends), and the wait goes on, so nothing typed vanishes unexplained.
  while (key.code == KeyCode::kNotInCodePage) {
    Bell();
    ShowNotice("That character is not in the DOS character set: it cannot be stored.");
    DrawPendingNotice();
    key = terminal_.WaitKey(screen_);
  }
  KeyPress press;
  press.code = key_codes::CodeOf(key);
  // Keys other than these four kinds leave the value 0, so callers must go by the code.
  if (key.code == KeyCode::kChar) press.value = key.ch;
  if (key.code == KeyCode::kCtrlC) press.value = 3;
  if (key.code == KeyCode::kEnter) press.value = 13;
  if (key.code == KeyCode::kEscape) press.value = 27;
  return press;
}

// A key other than F3 or ESC that the poll returns is dropped, not kept for the next wait.
bool Library::HaltRequested() {
  const std::optional<Key> key = terminal_.PollKey(screen_);
  return key && (key->code == KeyCode::kF3 || key->code == KeyCode::kEscape);
}

TypedReply Library::InputLine(int maxLength) {
  int row = screen_.row();
  int column = screen_.column();
  int right = Screen::kColumns;
  if (!windows_.empty()) {
    const Area& area = windows_.back().area;
    row = area.top + area.row;
    column = area.left + area.column;
    right = area.left + area.width();
  }
  // The room is the cells up to the right edge: from column 70 of the screen it is 10. The reply
  // may be longer than that, and Edit then shows its end.
  const int room = std::max(1, right - column);
  TypedReply reply = Edit(row, column, std::clamp(maxLength, 1, 254), room);
  if (reply.key != key_codes::kEscape) {
    // As after any typed line: the cursor goes past the text, then to the
    // next line.
    const int end = column + std::min(room - 1, static_cast<int>(reply.text.size()));
    if (windows_.empty()) {
      screen_.MoveTo(row, end);
    } else {
      // The end is an absolute column, while NewLine works from the area's own cursor.
      windows_.back().area.column = end - windows_.back().area.left;
    }
    NewLine();
  }
  return reply;
}

// The position is absolute even while a window is open, and the cursor stays on the field's row
// after the reply.
TypedReply Library::InputField(int row, int column, int length) {
  const int visible = std::max(1, std::min(length, Screen::kColumns - column));
  TypedReply reply = Edit(row, column, std::max(1, length), visible);
  screen_.MoveTo(row, std::min(Screen::kColumns - 1, column + std::min(visible, static_cast<int>(reply.text.size()))));
  return reply;
}

// Reads one reply into a field at an absolute screen position: `length`
// characters at most, of which the last `visible` are shown.
TypedReply Library::Edit(int row, int column, int length, int visible) {
  std::string text;
  const uint8_t attribute = windows_.empty() ? screen_.attribute() : windows_.back().area.attribute;
  auto draw = [&] {
    const size_t shown = std::min<size_t>(text.size(), static_cast<size_t>(visible));
    // Shows the end of a long text: with 12 characters typed and 10 visible, the first 2 are left
    // out. The padding below wipes a character that Backspace removed.
    std::string cells = text.substr(text.size() - shown);
    cells.resize(static_cast<size_t>(visible), ' ');
    screen_.PutText(row, column, cells, attribute);
    screen_.MoveTo(row, std::min(Screen::kColumns - 1, column + static_cast<int>(shown)));
  };
  draw();
  for (;;) {
    const KeyPress key = WaitKey();
    TypedReply reply;
    reply.key = key.code;
    // A case that ends in continue waits for another key; one that ends in break finishes the
    // reply.
    switch (key.code) {
      case key_codes::kNone:
        if (static_cast<int>(text.size()) >= length) {
          Bell();
        } else {
          text += static_cast<char>(key.value);
          draw();
        }
        continue;
      case key_codes::kBackspace:
        if (!text.empty()) text.pop_back();
        draw();
        continue;
      case key_codes::kLeft:
      case key_codes::kRight:
        continue;
      case key_codes::kEscape:
        reply.text.clear();
        break;
      case key_codes::kF1:
        reply.text = "@";
        break;
      case key_codes::kF2:
        reply.text = "*";
        break;
      case key_codes::kCtrlC:
        reply.text = "\x03";
        break;
      // ENTER and the remaining keys end the reply with the text typed so far, and reply.key tells
      // the caller which key it was.
      default:
        reply.text = text;
        break;
    }
    // The substituted reply is drawn in the field in place of what was typed.
    if (reply.key == key_codes::kF1 || reply.key == key_codes::kF2 || reply.key == key_codes::kCtrlC) {
      text = reply.text;
      draw();
    }
    ClearNotice();
    return reply;
  }
}

void Library::StoreSystemDate(std::string_view date) {
  StoreItemText(items::kSystemDate, date);
  // The old period record is an input to the new one, so it is read before StoreItem replaces it.
  StoreItem(items::kPeriodRecord, 0, PeriodRecordFor(date, ItemText(items::kPeriodRecord)), 0);
}

}  // namespace qm
