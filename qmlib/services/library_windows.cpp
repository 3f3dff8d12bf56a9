// Windows, messages, the invalid-entry signal and the error dialog.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qmlib/services/library.h"
#include "qmlib/services/library_internal.h"

namespace qm {
namespace {

// Keeps a stack of framed text windows over the screen and runs the messages, notices and dialogs.
// ParseMessage strips a message's leading codes; MessageReply then opens a window if none is open,
// prints the wrapped text and pauses, asks or moves on. OpenWindow saves what it covers in
// windows_ and CloseWindow puts back the top entry, so windows must close in reverse order of
// opening. The one-row notices bypass that stack and share noticeShown_, which tells ClearNotice
// whether there is a row to blank.
constexpr uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr uint8_t kHorizontal = 205, kVertical = 186;
constexpr int kMessageRow = 24;

struct Message {
  std::string title = "Message";
  int colour = -1;  // -1: the window's own colour
  bool bell = false;
  // Negative means no wait was given; 0 is a real wait and keeps MessageReply from asking for
  // input.
  double waitSeconds = -1;
  std::string body;  // "|" turned into line breaks
  bool keepLine = false;
};

// Reads "{...}" codes off the front, then takes the rest as the body. "{12}{wait=2}Saved|Bye;"
// gives colour 12, a wait of 2 seconds, keepLine, and a body of "Saved" and "Bye" split by a line
// break. An unknown code is dropped silently; a brace that is never closed stays in the body.
Message ParseMessage(std::string_view text) {
  Message m;
  while (text.size() >= 3 && text[0] == '{') {
    const size_t close = text.find('}');
    if (close == std::string_view::npos) break;
    const std::string code(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    if (code == "Note") {
      m.title = "Note";
    } else if (code.rfind("wait=", 0) == 0) {
      // atof yields 0 for text that is not a number, so such a code still counts as a wait, of no
      // length; 45 is cut to 30.
      m.waitSeconds = std::clamp(std::atof(code.c_str() + 5), 0.0, 30.0);
    } else if (code == "7") {
      m.colour = 7;
    } else if (code == "12") {
      m.colour = 12;
    } else if (code == "14") {
      m.colour = 14;
    } else if (code == "16") {
      // 16 is a marker that MessageReply swaps for the configured colour 9, not a colour to draw
      // with.
      m.colour = 16;
      m.bell = true;
    }
  }
  if (!text.empty() && text.back() == ';') {
    m.keepLine = true;
    text.remove_suffix(1);
  }
  m.body.reserve(text.size());
  for (const char c : text) m.body += c == '|' ? '\r' : c;
  return m;
}

}  // namespace

void Library::OpenWindow(std::string_view title, int size, int width) {
  const int inner = std::clamp(size, 8, 19);
  const int windowWidth = std::clamp(width, 64, Screen::kColumns);
  const int depth = static_cast<int>(windows_.size());
  Window w;
  // Each window already open moves the new one a row down and two columns right of the centre,
  // until the screen edge stops it.
  w.top = std::min(Screen::kRows - inner - 2, (Screen::kRows - inner - 2) / 2 + depth);
  w.bottom = w.top + inner + 1;
  w.left = std::max(0, std::min(Screen::kColumns - windowWidth, (Screen::kColumns - windowWidth) / 2 + 2 * depth));
  w.right = w.left + windowWidth - 1;
  // Must come before the Fill below, which overwrites these cells.
  w.saved = screen_.Save(w.top, w.left, w.bottom, w.right);
  w.savedRow = screen_.row();
  w.savedColumn = screen_.column();
  w.savedAttribute = screen_.attribute();
  w.temporary = false;
  int foreground = ConfigColour(7);
  int background = ConfigColour(8);
  if (foreground == background) {
    foreground = 7;
    background = 0;
  }
  w.area.attribute = Attribute(foreground, background);
  w.area.top = w.top + 1;
  w.area.left = w.left + 2;
  w.area.rows = inner;
  // A frame column and a blank margin on each side: a window 64 wide holds 60 columns of text.
  w.area.columns = windowWidth - 4;

  screen_.Fill(w.top, w.left, w.bottom, w.right, ' ', w.area.attribute);
  const uint8_t a = w.area.attribute;
  auto put = [&](int r, int c, uint8_t ch) {
    screen_.PutText(r, c, std::string_view(reinterpret_cast<const char*>(&ch), 1), a);
  };
  put(w.top, w.left, kTopLeft);
  put(w.top, w.right, kTopRight);
  put(w.bottom, w.left, kBottomLeft);
  put(w.bottom, w.right, kBottomRight);
  for (int c = w.left + 1; c < w.right; ++c) {
    put(w.top, c, kHorizontal);
    put(w.bottom, c, kHorizontal);
  }
  for (int r = w.top + 1; r < w.bottom; ++r) {
    put(r, w.left, kVertical);
    put(r, w.right, kVertical);
  }
  if (!title.empty()) {
    // At most windowWidth - 6 characters plus two blanks leaves two cells of frame at each end, so
    // the corners survive.
    std::string label = " " + std::string(title.substr(0, windowWidth - 6)) + " ";
    const int column = w.left + (windowWidth - static_cast<int>(label.size())) / 2;
    screen_.PutText(w.top, column, label, Attribute(ConfigColour(9) == background ? 15 : ConfigColour(9), background));
  }
  windows_.push_back(std::move(w));
  screen_.MoveTo(windows_.back().area.top, windows_.back().area.left);
}

void Library::CloseWindow() {
  if (windows_.empty()) return;
  // w refers into the stack, so the pop has to come last.
  const Window& w = windows_.back();
  screen_.Restore(w.top, w.left, w.bottom, w.right, w.saved);
  screen_.MoveTo(w.savedRow, w.savedColumn);
  screen_.SetAttribute(w.savedAttribute);
  windows_.pop_back();
}

// Blanks the window from the given row to its bottom and leaves the cursor at the start of that
// row. The row is clamped and returned as used, so -3 gives 0 and clears everything; with no
// window it comes back unchanged.
int Library::ScrollWindow(int row) {
  if (windows_.empty()) return row;
  Area& area = windows_.back().area;
  area.row = std::clamp(row, 0, area.height() - 1);
  area.column = 0;
  screen_.Fill(area.top + area.row, area.left, area.top + area.height() - 1, area.left + area.width() - 1, ' ',
               area.attribute);
  screen_.MoveTo(area.top + area.row, area.left);
  return area.row;
}

// Gives the body alone for the caller to print; a bell code rings here, while title, colour and
// wait are lost.
std::string Library::FormatMessage(std::string_view message) {
  Message m = ParseMessage(message);
  if (m.bell) Bell();
  if (!m.keepLine) m.body += '\r';
  return m.body;
}

TypedReply Library::AskInWindow(std::string_view message) { return MessageReply(message, true); }

TypedReply Library::ShowInWindow(std::string_view message) { return MessageReply(message, false); }

namespace {

// The message text with line breaks where a word would not fit the rest of
// the line, so words are never split between two lines (a word longer than
// a whole line is still split where it must be).
std::string WordWrapped(std::string_view text, int width, int column) {
  std::string out;
  out.reserve(text.size());
  size_t lineStart = 0;  // where the current line begins in `out`
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += c;
      ++i;
      lineStart = out.size();
      column = 0;
      continue;
    }
    if (c != ' ') {
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n') ++end;
      const int word = static_cast<int>(end - i);
      // At width 10, "hello brave" reaches column 6 after the blank, and 6 + 5 passes 10, so a
      // break replaces the blank. A word wider than the line is not moved, since a fresh line
      // would not hold it either.
      if (column > 0 && column + word > width && word <= width) {
        while (out.size() > lineStart && out.back() == ' ') out.pop_back();
        out += '\r';
        lineStart = out.size();
        column = 0;
      }
      out.append(text.substr(i, end - i));
      // The remainder follows the cursor past full rows: a 25-letter word from column 0 at width
      // 10 ends at column 5, and an exact fill gives 0.
      column = (column + word) % std::max(1, width);
      i = end;
      continue;
    }
    out += c;
    ++i;
    if (++column >= width) column = 0;
  }
  return out;
}

}  // namespace

TypedReply Library::MessageReply(std::string_view text, bool alwaysAsk) {
  const Message m = ParseMessage(text);
  // A window opened here is closed here; one that was already open stays, with the message in it.
  const bool own = windows_.empty();
  if (own) {
    // Wide enough for the longest line of the message, up to the screen.
    size_t longest = 0;
    for (size_t start = 0; start <= m.body.size();) {
      size_t end = m.body.find('\r', start);
      if (end == std::string::npos) end = m.body.size();
      longest = std::max(longest, end - start);
      start = end + 1;
    }
    OpenWindow(m.title, 8, static_cast<int>(longest) + 6);
  }
  if (m.bell) Bell();
  // Taken only after OpenWindow, which may have grown windows_ and moved its entries.
  Area& area = windows_.back().area;
  const uint8_t normal = area.attribute;
  if (m.colour >= 0) {
    const int colour = m.colour == 16 ? ConfigColour(9) : m.colour;
    // The high four bits hold the background, which a message colour leaves as it is.
    area.attribute = Attribute(colour, normal >> 4);
  }
  PrintInto(area, WordWrapped(m.body, area.width(), area.column));
  area.attribute = normal;
  TypedReply reply;
  reply.text.clear();
  // A wait rules out a question, even for AskInWindow, and the reply text stays empty.
  if (m.waitSeconds >= 0) {
    Pause(m.waitSeconds);
  } else {
    const bool prompt = !m.body.empty() && m.body.back() == ':';
    if (alwaysAsk || prompt) {
      // The reply stands one blank after its question, as on the screen's
      // prompts ("... to print ? Y"), unless the text ends in a blank or a
      // line break already.
      if (area.column > 0 && m.body.back() != ' ' && area.column + 1 < area.width()) {
        ++area.column;
        screen_.MoveTo(area.top + area.row, area.left + area.column);
      }
      reply = InputLine();
    } else if (!m.keepLine) {
      NewLine();
    }
  }
  if (own) CloseWindow();
  return reply;
}

void Library::InvalidEntry(int messageNumber) {
  static constexpr const char* kTexts[] = {
      ">>> Invalid entry - please try again <<<",         ">>> Entry out of range - please try again <<<",
      ">>> Entry must be numeric - please try again <<<", ">>> Entry too long - please try again <<<",
      ">>> Entry required - please try again <<<",        ">>> Invalid date - please try again <<<",
      ">>> Not on file - please try again <<<",
  };
  // Numbers outside 0 to 6 fall back to the first text.
  const int n = messageNumber >= 0 && messageNumber < 7 ? messageNumber : 0;
  Bell();
  const std::string text = kTexts[n];
  screen_.Fill(kMessageRow, 0, kMessageRow, Screen::kColumns - 1, ' ', screen_.attribute());
  screen_.PutText(kMessageRow, (Screen::kColumns - static_cast<int>(text.size())) / 2, text,
                  Attribute(ConfigColour(9) == ConfigColour(8) ? 15 : ConfigColour(9), ConfigColour(8)));
  noticeShown_ = true;
}

// The notice is drawn at the next key wait, whatever screen the program
// has drawn by then (the menu it went back to, say), so the user sees it.
void Library::ShowNotice(std::string_view text) { pendingNotice_ = std::string(text.substr(0, Screen::kColumns - 1)); }

void Library::DrawPendingNotice() {
  if (pendingNotice_.empty()) return;
  screen_.Fill(kMessageRow, 0, kMessageRow, Screen::kColumns - 1, ' ', screen_.attribute());
  screen_.PutText(kMessageRow, 0, pendingNotice_, screen_.attribute());
  pendingNotice_.clear();
  noticeShown_ = true;
}

void Library::ClearNotice() {
  // Without a notice the row may hold the program's own text, which must stay.
  if (!noticeShown_) return;
  noticeShown_ = false;
  screen_.Fill(kMessageRow, 0, kMessageRow, Screen::kColumns - 1, ' ', screenArea_.attribute);
}

namespace {

// A "Name:   123 kB" line of a /proc status file, in kB (0 when absent).
long ProcKilobytes(const char* file, const char* name) {
  FILE* in = std::fopen(file, "r");
  if (in == nullptr) return 0;
  char line[256];
  long value = 0;
  const size_t length = std::strlen(name);
  // atol skips the padding after the name and stops at the unit: "VmRSS:   5120 kB" gives 5120.
  while (std::fgets(line, sizeof line, in) != nullptr)
    if (std::strncmp(line, name, length) == 0) value = std::atol(line + length);
  std::fclose(in);
  return value;
}

}  // namespace

void Library::ShowMemoryReport() {
  OpenWindow("Memory", 8);
  Print("Memory in use by this program : " + std::to_string(ProcKilobytes("/proc/self/status", "VmRSS:")) + " kB");
  NewLine();
  Print("Memory available on the machine: " + std::to_string(ProcKilobytes("/proc/meminfo", "MemAvailable:")) + " kB");
  NewLine();
  NewLine();
  Print("Press any key to continue ::");
  WaitKey();
  CloseWindow();
}

// Returns 1 to retry, 2 to skip or 3 to abandon, and keeps reading keys until one of them is
// chosen. ENTER counts as retry, ESC and Ctrl-C as abandon.
int Library::ErrorDialog(int number, std::string_view meaning, std::string_view file, std::string_view statement) {
  // Each part broken between words to the window's width (a long reason,
  // such as what is wrong with a damaged file, stays readable whole).
  constexpr size_t kInner = 59;  // a full row would move the cursor on by itself
  std::vector<std::string> lines;
  auto add = [&lines](std::string text) {
    std::string indent;
    while (text.size() > kInner) {
      size_t cut = text.rfind(' ', kInner);
      // A blank inside the indent is no break point: cutting at 6 would rebuild the same text and
      // loop forever. A word too long for the line is cut at 59 instead.
      if (cut == std::string::npos || cut <= indent.size()) cut = kInner;
      lines.push_back(text.substr(0, cut));
      text = "       " + text.substr(text[cut] == ' ' ? cut + 1 : cut);
      indent = "       ";
    }
    lines.push_back(std::move(text));
  };
  add("Error " + std::to_string(number) + ": " + std::string(meaning));
  if (!file.empty()) add("File: " + std::string(file));
  if (!statement.empty()) add("While: " + std::string(statement));
  Bell();
  OpenWindow("Error", static_cast<int>(lines.size()) + 2);
  for (const std::string& line : lines) {
    Print(line);
    NewLine();
  }
  NewLine();
  Print("R = retry   S = skip   A = abandon (back to the menu) : ");
  int choice = 0;
  while (choice == 0) {
    const KeyPress key = WaitKey();
    if (key.code == key_codes::kEnter) choice = 1;
    if (key.code == key_codes::kEscape || key.code == key_codes::kCtrlC) choice = 3;
    if (key.code == key_codes::kNone) {
      switch (key.value) {
        case 'R':
        case 'r':
          choice = 1;
          break;
        case 'S':
        case 's':
          choice = 2;
          break;
        case 'A':
        case 'a':
          choice = 3;
          break;
        default:
          Bell();
      }
    } else if (choice == 0) {
      // Another special key; choice is already set after ENTER, ESC or Ctrl-C, so those stay
      // silent.
      Bell();
    }
  }
  CloseWindow();
  return choice;
}

}  // namespace qm
