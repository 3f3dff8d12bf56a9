/*
 * Collects report lines in memory and shows them a page at a time under fixed headings. Begin or
 * BeginFromScreen opens a report, Add stores and draws lines, and Finish or Reset closes it. Add
 * and Finish both block in Wait, which handles the paging keys and redraws through Draw and
 * DrawPrompt. While a report is open, 0 <= top_ <= newest_ <= lines_.size() holds: top_ is what
 * the user sees, newest_ the page being filled.
 */
#include "qmlib/services/report_viewer.h"

#include <algorithm>

#include "qmlib/services/library.h"

namespace qm {
namespace {

// Columns a LEFT or RIGHT moves the view.
constexpr int kSideStep = 20;
// The most rows a program's own heading area may take.
constexpr int kMaxScreenHeadingRows = 20;

// For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The part of text from column on. The length check comes first because substr throws when it
// starts past the end; short lines simply show as blank when the view is scrolled sideways. column
// must not be negative.
std::string_view From(std::string_view text, int column) {
  return static_cast<size_t>(column) >= text.size() ? std::string_view() : text.substr(static_cast<size_t>(column));
}

}  // namespace

void ReportViewer::Begin(std::vector<std::string> headings) {
  if (headings.size() > static_cast<size_t>(kMaxHeadingRows)) headings.resize(kMaxHeadingRows);
  Screen& screen = lib_.screen();
  savedScrollTop_ = screen.scrollTop();
  attribute_ = screen.attribute();
  headings_ = std::move(headings);
  lines_.clear();
  active_ = true;
  halted_ = false;
  top_ = newest_ = left_ = 0;
  widest_ = 0;
  for (const std::string& h : headings_) widest_ = std::max(widest_, static_cast<int>(h.size()));
  lib_.SetScrollTop(static_cast<int>(headings_.size()));
  Widen();
  Draw();
}

// Copies the rows before Widen changes the screen's width. The copied lines count towards the
// first page: one line taken over plus 20 added fill 21 rows.
void ReportViewer::BeginFromScreen() {
  const Screen& screen = lib_.screen();
  const int top = std::min(screen.scrollTop(), kMaxScreenHeadingRows);
  const auto rowText = [&screen](int row) {
    std::string text;
    for (int column = 0; column < Screen::kColumns; ++column) {
      const uint8_t ch = screen.at(row, column).ch;
      text += static_cast<char>(ch == 0 ? ' ' : ch);
    }
    return Trimmed(std::move(text));
  };
  std::vector<std::string> headings;
  for (int row = 0; row < top; ++row) headings.push_back(rowText(row));
  std::vector<std::string> shown;
  // A cursor in column 0 has nothing printed before it, so its row is left out: with the cursor at
  // row 3, column 0 and scrolling from row 2, only row 2 is taken.
  const int last = screen.column() > 0 ? screen.row() : screen.row() - 1;
  for (int row = top; row <= last && row < kPromptRow; ++row) shown.push_back(rowText(row));

  savedScrollTop_ = screen.scrollTop();
  attribute_ = screen.attribute();
  headings_ = std::move(headings);
  lines_ = std::move(shown);
  active_ = true;
  halted_ = false;
  top_ = newest_ = left_ = 0;
  widest_ = 0;
  for (const std::string& h : headings_) widest_ = std::max(widest_, static_cast<int>(h.size()));
  for (const std::string& l : lines_) widest_ = std::max(widest_, static_cast<int>(l.size()));
  Widen();
  Draw();
}

void ReportViewer::Widen() { lib_.screen().SetColumns(std::min(lib_.terminal().Columns(), Screen::kMaxColumns)); }

void ReportViewer::Narrow() { lib_.screen().SetColumns(Screen::kColumns); }

int ReportViewer::MaxLeft() const { return std::max(0, widest_ - lib_.screen().columns()); }

void ReportViewer::Add(std::string_view line) {
  if (!active_ || halted_) return;
  const int index = static_cast<int>(lines_.size());
  // Under 3 headings a page has 21 rows, so the line with index 21 is the first to wait. It is not
  // stored until the user goes on; F3 or ESC drops it with all later ones.
  if (index - newest_ >= BodyRows()) {
    const int key = Wait(kPausePrompt, true);
    if (key != key_codes::kEnter) {
      halted_ = true;
      return;
    }
    newest_ = index;
    top_ = newest_;
    lines_.emplace_back(line);
    widest_ = std::max(widest_, static_cast<int>(line.size()));
    Draw();
    return;
  }
  lines_.emplace_back(line);
  widest_ = std::max(widest_, static_cast<int>(line.size()));
  if (top_ == newest_ && left_ == 0) {
    DrawLine(index);
  } else {
    // The user had paged away: a new line brings the newest page back.
    top_ = newest_;
    Draw();
  }
}

// Repaints everything from headings_, lines_, top_ and left_, blanking the prompt row too, so a
// prompt has to be drawn again afterwards. The cursor ends below the last line shown, at most on
// the row above the prompt.
void ReportViewer::Draw() {
  Screen& screen = lib_.screen();
  const int columns = screen.columns();
  screen.Fill(0, 0, kPromptRow, columns - 1, ' ', attribute_);
  for (size_t h = 0; h < headings_.size(); ++h)
    screen.PutText(static_cast<int>(h), 0, From(headings_[h], left_), attribute_);
  const int rows = BodyRows();
  for (int i = top_; i < top_ + rows && i < static_cast<int>(lines_.size()); ++i) DrawLine(i);
  const int after = static_cast<int>(headings_.size()) + std::min(rows, static_cast<int>(lines_.size()) - top_);
  screen.MoveTo(std::min(after, kPromptRow - 1), 0);
}

// Draws one line without touching the others. An index outside the page at top_ is ignored.
void ReportViewer::DrawLine(int index) {
  Screen& screen = lib_.screen();
  const int row = static_cast<int>(headings_.size()) + index - top_;
  if (row < static_cast<int>(headings_.size()) || row >= kPromptRow) return;
  screen.Fill(row, 0, row, screen.columns() - 1, ' ', attribute_);
  screen.PutText(row, 0, From(lines_[static_cast<size_t>(index)], left_), attribute_);
  screen.MoveTo(std::min(row + 1, kPromptRow - 1), 0);
}

void ReportViewer::DrawPrompt(std::string_view prompt, bool atEnd) {
  Screen& screen = lib_.screen();
  const int columns = screen.columns();
  const int shown = std::min(BodyRows(), static_cast<int>(lines_.size()) - top_);
  // The prompt that ends a report stands below its last line, as a
  // scrolling report leaves it; a pause waits on the bottom row.
  const int row = atEnd && top_ == newest_
                      ? std::min(static_cast<int>(headings_.size()) + std::max(shown, 0), kPromptRow)
                      : kPromptRow;
  if (row != promptRow_) {
    screen.Fill(promptRow_, 0, promptRow_, columns - 1, ' ', attribute_);
    promptRow_ = row;
  }
  screen.Fill(row, 0, row, columns - 1, ' ', attribute_);
  screen.PutText(row, 0, prompt, attribute_);
  // Where the view stands, and the keys that move it: from the first pause
  // on (more lines follow it), and at the end once there is a page to go
  // back to.
  std::string where;
  if (top_ > 0 || newest_ > 0 || !atEnd) where = "PgUp/PgDn  ";
  if (shown > 0 && !where.empty()) where += "Lines " + std::to_string(top_ + 1) + "-" + std::to_string(top_ + shown);
  // Columns are counted from 1 for the user: left_ 38 on an 80-column screen reads 39-118.
  if (widest_ > columns) {
    where += "  \x1b\x1a Columns " + std::to_string(left_ + 1) + "-" + std::to_string(left_ + columns) + " of " +
             std::to_string(widest_);
  }
  const int at = columns - 1 - static_cast<int>(where.size());
  // The position text is right-aligned, and left out when it would touch the prompt.
  if (at > static_cast<int>(prompt.size()) + 1) screen.PutText(row, at, where, attribute_);
  screen.MoveTo(row, std::min(static_cast<int>(prompt.size()), columns - 1));
}

void ReportViewer::ClearPrompt() {
  lib_.screen().Fill(promptRow_, 0, promptRow_, lib_.screen().columns() - 1, ' ', attribute_);
  promptRow_ = kPromptRow;
}

// With endOnPageDown the wait is a pause within the report: PgDn on the newest page counts as
// ENTER, and the prompt is wiped on leaving. Without it PgDn never leaves, and the prompt stays on
// the screen. ENTER returns to the newest page first; F3 and ESC leave the view where it is.
int ReportViewer::Wait(std::string_view prompt, bool endOnPageDown) {
  const int rows = BodyRows();
  const bool atEnd = !endOnPageDown;
  for (;;) {
    DrawPrompt(prompt, atEnd);
    const KeyPress press = lib_.WaitKey();
    const int before = top_, beforeLeft = left_;
    switch (press.code) {
      case key_codes::kEnter:
        if (top_ != newest_) {
          top_ = newest_;
          Draw();
        }
        if (!atEnd) ClearPrompt();
        return key_codes::kEnter;
      case key_codes::kF3:
      case key_codes::kEscape:
        if (!atEnd) ClearPrompt();
        return press.code;
      case key_codes::kPageUp:
        top_ = std::max(0, top_ - rows);
        break;
      case key_codes::kPageDown:
        if (top_ >= newest_ && endOnPageDown) {
          ClearPrompt();
          return key_codes::kEnter;
        }
        top_ = std::min(newest_, top_ + rows);
        break;
      case key_codes::kUp:
        top_ = std::max(0, top_ - 1);
        break;
      case key_codes::kDown:
        top_ = std::min(newest_, top_ + 1);
        break;
      case key_codes::kLeft:
        left_ = std::max(0, left_ - kSideStep);
        break;
      case key_codes::kRight:
        // For a 118-column line on 80 columns the steps are 0, 20, 38; a LEFT from there gives 18.
        left_ = std::min(MaxLeft(), left_ + kSideStep);
        break;
      default:
        break;
    }
    if (top_ != before || left_ != beforeLeft) {
      // Draw wipes the old prompt. Without this reset DrawPrompt would blank the row where an end
      // prompt stood, say row 12, which may now hold a report line.
      promptRow_ = kPromptRow;
      Draw();
    }
  }
}

int ReportViewer::Finish(std::string_view prompt, int roomAfter) {
  if (!active_) return key_codes::kEnter;
  int key = key_codes::kEnter;
  if (!prompt.empty()) {
    if (top_ != newest_ || left_ != 0) {
      top_ = newest_;
      Draw();
    }
    key = Wait(prompt, false);
  } else if (!halted_) {
    const int used = static_cast<int>(lines_.size()) - newest_;
    // With 22 body rows, 21 used and 3 wanted, 24 > 22 pauses. An empty page never does.
    if (used > 0 && used + roomAfter > BodyRows()) {
      key = Wait(kPausePrompt, true);
      // Moving newest_ past the last line leaves an empty page, so the program goes on right below
      // the headings.
      newest_ = static_cast<int>(lines_.size());
    }
    top_ = newest_;
  }
  // Has to be read before left_ and the width are reset below.
  const bool wasWide = lib_.screen().columns() != Screen::kColumns || left_ != 0;
  active_ = false;
  left_ = 0;
  Narrow();
  // Runs after Narrow, so the page is repainted at normal width from the first column. With a
  // prompt the screen is left as the user last saw it.
  if (prompt.empty() && (wasWide || top_ == static_cast<int>(lines_.size()))) Draw();
  lib_.SetScrollTop(savedScrollTop_);
  // F3 is reported as ENTER; only ESC is told apart.
  return key == key_codes::kEscape ? key_codes::kEscape : key_codes::kEnter;
}

// Does nothing once Finish has closed the report.
void ReportViewer::Reset() {
  if (!active_) return;
  active_ = false;
  halted_ = false;
  left_ = 0;
  Narrow();
  lines_.clear();
  headings_.clear();
}

}  // namespace qm
