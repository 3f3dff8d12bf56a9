// The report viewer: every report shown on the screen goes through it.
//
// A report on the screen has heading lines that stay at the top and body
// lines below them.  The viewer keeps every line it was given, so the user
// can read the report as a person reads a listing:
//   - at each full screen it waits with "Press ENTER to continue, F3 to
//     stop" on the bottom row; ENTER (or PgDn on the newest page) shows the
//     next screen, F3 or ESC stops the report;
//   - PgUp and PgDn page back and forth through what has been shown, UP
//     and DOWN move a line;
//   - LEFT and RIGHT scroll sideways when the report is wider than the
//     screen, headings and lines together;
//   - on a terminal wider than 80 columns the screen is widened to the
//     terminal's width while the report is shown.
// Finishing waits at a prompt of the report's own, with the same keys, or
// hands the screen back to the program with the last lines where they are.
// Texts are CP437.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class Library;

class ReportViewer {
 public:
  // Rows of the screen: the bottom row holds the prompt, the headings take
  // at most this many rows at the top.
  static constexpr int kPromptRow = 24;
  static constexpr int kMaxHeadingRows = 8;
  static constexpr const char* kPausePrompt = "Press ENTER to continue, F3 to stop";

  explicit ReportViewer(Library& lib) : lib_(lib) {}

  // Starts a report with these heading lines on a cleared screen.
  void Begin(std::vector<std::string> headings);
  // Starts a report on the screen the program has drawn: the rows above the
  // scrolling area are the headings, and the rows of the scrolling area
  // above the cursor are the report's first lines.
  void BeginFromScreen();
  bool active() const { return active_; }
  // True once the user stopped the report (F3 or ESC at a pause); lines
  // added after that are not shown.
  bool halted() const { return halted_; }
  // Adds one line: drawn below the last one, after a pause when the screen
  // is full.
  void Add(std::string_view line);
  // Ends the report.  With a prompt: shows it on the bottom row and lets the
  // user page until ENTER, F3 or ESC; returns the library key code (12 for
  // ESC).  Without one: pauses first when fewer than `roomAfter` rows are
  // left below the last line, then gives the screen back to the program at
  // its normal width with the cursor below the last line.
  int Finish(std::string_view prompt, int roomAfter = 0);
  // Drops the report without waiting (the work was abandoned).
  void Reset();

  // For tests: the first line shown and the sideways offset.
  int top() const { return top_; }
  int left() const { return left_; }

 private:
  int BodyRows() const { return kPromptRow - static_cast<int>(headings_.size()); }
  int Widest() const;
  int MaxLeft() const;
  // The first line of the newest page.
  int NewestTop() const { return newest_; }
  void Widen();
  void Narrow();
  void Draw();
  void DrawLine(int index);
  void DrawPrompt(std::string_view prompt, bool atEnd);
  void ClearPrompt();
  // Waits at `prompt`; returns the key that ended the wait (ENTER, F3, ESC).
  int Wait(std::string_view prompt, bool endOnPageDown);

  Library& lib_;
  bool active_ = false;
  bool halted_ = false;
  std::vector<std::string> headings_;
  std::vector<std::string> lines_;
  int top_ = 0;     // first line on the screen
  int newest_ = 0;  // first line of the page that new lines go to
  int left_ = 0;    // the first column shown
  int widest_ = 0;  // the widest line or heading
  int promptRow_ = kPromptRow;
  int savedScrollTop_ = 0;
  uint8_t attribute_ = 7;
};

}  // namespace qm
