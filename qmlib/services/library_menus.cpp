// The program menu, choice lists and the system-date dialog.
//
// In both, typing an entry's number and ENTER chooses it; the arrows move a
// bar over the entries and ENTER chooses the entry under it; ENTER alone,
// with no number typed and the bar on no entry, chooses nothing.
#include <algorithm>

#include "qmlib/services/library.h"
#include "qmlib/services/library_internal.h"
#include "qmlib/services/list_keys.h"

namespace qm {
namespace {

constexpr int kMenuFirstRow = 4;
constexpr int kMenuColumn = 20;
constexpr int kMenuPromptRow = 22;
// The reply field of the menus: an entry number of up to three digits.
constexpr size_t kChoiceFieldLength = 3;

std::string Numbered(int k, std::string_view text) {
  std::string line = (k < 10 ? " " : "") + std::to_string(k) + ".  " + std::string(text);
  return line;
}

}  // namespace

// The menu's entries start at column 20, or further left when the longest
// would not fit on the screen.
int Library::MenuColumn() const {
  size_t widest = 0;
  for (const std::string& text : menu_) widest = std::max(widest, text.size() + 5);
  return std::max(1, std::min(kMenuColumn, Screen::kColumns - 1 - static_cast<int>(widest)));
}

void Library::SetMenuOption(int k, std::string_view text) {
  if (k < 1 || k > 30) return;
  if (static_cast<int>(menu_.size()) < k) menu_.resize(static_cast<size_t>(k));
  menu_[static_cast<size_t>(k - 1)] = std::string(text);
}

void Library::ShowMenu(std::string_view program, std::string_view version, std::string_view company) {
  int foreground = ConfigColour(1);
  int background = ConfigColour(2);
  if (foreground == background) {
    foreground = 7;
    background = 0;
  }
  ClearScreen();
  SetColours(foreground, background);
  screen_.Clear();
  const uint8_t bar = Attribute(background, foreground);
  screen_.Fill(0, 0, 0, Screen::kColumns - 1, ' ', bar);
  screen_.PutText(0, 1, std::string(program) + " " + std::string(version), bar);
  const std::string date = ItemText(items::kSystemDate);
  screen_.PutText(0, Screen::kColumns - 1 - static_cast<int>(date.size()), date, bar);
  const std::string name(company.substr(0, 40));
  screen_.PutText(0, (Screen::kColumns - static_cast<int>(name.size())) / 2, name, bar);
  for (size_t k = 0; k < menu_.size(); ++k)
    screen_.PutText(kMenuFirstRow + static_cast<int>(k) * (menu_.size() > 8 ? 1 : 2), MenuColumn(),
                    Numbered(static_cast<int>(k + 1), menu_[k]), screen_.attribute());
  screen_.PutText(kMenuPromptRow + 2, 2, "Type a number and ENTER, or use the arrows.   F8 = change the system date",
                  screen_.attribute());
  screen_.PutText(kMenuPromptRow, kMenuColumn, "Your choice : ", screen_.attribute());
}

MenuAnswer Library::GetMenuChoice() {
  MenuAnswer answer;
  const int spacing = menu_.size() > 8 ? 1 : 2;
  int action = 3;
  const int chosen = Choose(kMenuFirstRow, MenuColumn(), static_cast<int>(menu_.size()), kMenuPromptRow,
                            kMenuColumn + 14, true, &action, spacing);
  answer.action = action;
  if (chosen > 0) answer.reply = std::to_string(chosen);
  if (chosen == -3) answer.reply = "\x03";
  return answer;
}

// Reads a choice among `count` entries drawn at firstRow, firstRow + spacing,
// ... (absolute rows), the reply typed at the prompt position.  Returns the
// entry number, 0 for none (with *action set), -3 for Ctrl-C, and with
// `belowOneAnswers` kChoiceBelowOne for a typed number below 1.
int Library::Choose(int firstRow, int column, int count, int promptRow, int promptColumn, bool offerDateChange,
                    int* action, int spacing, bool belowOneAnswers) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    std::string line;
    for (int c = column; c < Screen::kColumns; ++c)
      line += static_cast<char>(screen_.at(firstRow + (k - 1) * spacing, c).ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  const uint8_t normal = screen_.at(promptRow, promptColumn > 0 ? promptColumn - 1 : 0).attribute;
  const uint8_t highlight = static_cast<uint8_t>(((normal & 15) << 4) | (normal >> 4));
  auto showBar = [&](int k, bool on) {
    if (k < 1 || k > count) return;
    screen_.PutText(firstRow + (k - 1) * spacing, column, lines[static_cast<size_t>(k - 1)], on ? highlight : normal);
  };
  ListKeys keys(count, kChoiceFieldLength, belowOneAnswers ? ListKeys::Field::kSignedDigits : ListKeys::Field::kDigits,
                ListKeys::Bar::kWraps);
  for (;;) {
    std::string cells = keys.typed();
    cells.resize(kChoiceFieldLength, ' ');
    screen_.PutText(promptRow, promptColumn, cells, normal);
    screen_.MoveTo(promptRow, promptColumn + static_cast<int>(keys.typed().size()));
    const KeyPress key = WaitKey();
    const int before = keys.bar();
    switch (keys.Take(key)) {
      case ListKeys::Step::kRefused:
        Bell();
        continue;
      case ListKeys::Step::kMoved:
        showBar(before, false);
        showBar(keys.bar(), true);
        continue;
      case ListKeys::Step::kTyped:
      case ListKeys::Step::kErased:
        continue;
      case ListKeys::Step::kOther:
        break;
    }
    switch (key.code) {
      case key_codes::kEnter: {
        ClearNotice();
        if (!keys.typed().empty()) {
          const int k = std::atoi(keys.typed().c_str());
          if (k >= 1 && k <= count) return k;
          if (belowOneAnswers && k < 1) return kChoiceBelowOne;
          keys.ClearTyped();
          InvalidEntry(0);
          break;
        }
        if (keys.bar() > 0) return keys.bar();
        *action = 3;
        return 0;
      }
      case key_codes::kF8:
        if (offerDateChange) {
          *action = ChangeSystemDate() ? 1 : 3;
          return 0;
        }
        Bell();
        break;
      case key_codes::kF10:
        if (offerDateChange) {
          *action = 7;
          return 0;
        }
        Bell();
        break;
      case key_codes::kCtrlC:
        return -3;
      case key_codes::kEscape:
        if (!offerDateChange) {
          *action = 12;
          return 0;
        }
        keys.ClearTyped();
        break;
      default:
        Bell();
    }
  }
}

int Library::AskChoice(std::string_view question, std::span<const std::string> choices, bool belowOneAnswers) {
  int count = 0;
  while (count < static_cast<int>(choices.size()) && !choices[static_cast<size_t>(count)].empty()) ++count;
  // Wide enough for the question and the longest numbered entry (" 1.  "
  // and the text) on one line each, with a column to spare: a line as wide
  // as the window would wrap, push the question off the top and leave a
  // blank line behind it.
  size_t widest = question.size();
  for (int k = 0; k < count; ++k) widest = std::max(widest, Numbered(k + 1, choices[static_cast<size_t>(k)]).size());
  OpenWindow("", count + 4, static_cast<int>(widest) + 5);
  Area& area = windows_.back().area;
  Print(question);
  NewLine();
  NewLine();
  const int firstRow = area.top + area.row;
  for (int k = 1; k <= count; ++k) {
    Print(Numbered(k, choices[static_cast<size_t>(k - 1)]));
    NewLine();
  }
  NewLine();
  Print("Your choice : ");
  const int promptRow = area.top + area.row;
  const int promptColumn = area.left + area.column;
  int action = 0;
  const int chosen = Choose(firstRow, area.left, count, promptRow, promptColumn, false, &action, 1, belowOneAnswers);
  CloseWindow();
  if (action == 12) return -12;
  if (chosen == kChoiceBelowOne) return chosen;
  return chosen < 0 ? -3 : chosen;
}

bool Library::ChangeSystemDate() {
  OpenWindow("Change System Date", 8);
  Print("The system date is " + ItemText(items::kSystemDate));
  NewLine();
  NewLine();
  bool changed = false;
  for (;;) {
    Print("New date (MM/DD/YY) : ");
    const TypedReply reply = InputLine(8);
    if (reply.key != key_codes::kEnter || reply.text.empty()) break;
    const std::string date = TypedDate(reply.text);
    if (!IsValidDate(date)) {
      InvalidEntry(5);
      continue;
    }
    StoreSystemDate(date);
    changed = true;
    break;
  }
  CloseWindow();
  return changed;
}

}  // namespace qm
