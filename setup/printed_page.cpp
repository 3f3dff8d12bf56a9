/*
 * Shows the page settings and asks for new ones, except the horizontal tab, which is only
 * displayed. The last print line is limited by the page length just typed, and both are stored
 * together at the end before one Write.
 */
#include "setup/config_screens.h"

#include <algorithm>

#include "setup/config_editing.h"

namespace qm {
namespace {

// A line count from 1 to `atMost`; ENTER keeps `old`.
int AskLineCount(Frame& f, int row, std::string_view question, int old, int atMost) {
  for (;;) {
    // The input starts one column after the question and takes three characters, enough for 100.
    const Reply reply = AskAt(f, row, question, static_cast<int>(question.size()) + 1, 3);
    if (reply.empty()) return old;
    if (reply == "*") continue;
    const double v = reply.value;
    // The range is tested before the conversion to int, and the last comparison refuses fractions
    // such as 60.5.
    if (!reply.IsCommand() && v >= 1 && v <= atMost && v == static_cast<int>(v)) return static_cast<int>(v);
    f.InvalidEntry(1);
  }
}

}  // namespace

void PrinterParametersScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"This option allows you to change the printed page: the lines on each",
         "page, the last line printed before the next page starts, and whether",
         "reports carry the run date, time and user number.", "", "The current configuration is :"});
  f.LocateAt(9, 5);
  f.Print("Horizontal Tab    : " + std::to_string(st.config.HorizontalTab()));
  f.LocateAt(10, 5);
  f.Print("Lines per Page    : " + std::to_string(st.config.LinesPerPage()));
  f.LocateAt(11, 5);
  f.Print("Last Print Line   : " + std::to_string(st.config.LastPrintLine()));
  f.LocateAt(12, 5);
  f.Print(std::string("Include Run Date, Time and User Number : ") + (st.config.IncludeRunDate() ? "Y" : "N"));
  if (!WantsChange(f, 15, "Do you want to change the configuration ? ")) return;
  // Asked first because it limits the next answer: with a last line of 60 and a new page of 50,
  // ENTER there keeps min(60, 50) = 50.
  const int lines = AskLineCount(f, 18, "What is the lines per page ? ", st.config.LinesPerPage(), 100);
  // A last line beyond the page would never end a page.
  const int last =
      AskLineCount(f, 19, "What is the last print line ? ", std::min(st.config.LastPrintLine(), lines), lines);
  const std::string runDate = AskAt(f, 20, "Include run date, time, and user number ? ", 43, 1).text;
  // ENTER keeps the setting; any letter but Y or y turns it off.
  if (!runDate.empty()) st.config.SetIncludeRunDate(runDate == "Y" || runDate == "y");
  st.config.SetLinesPerPage(lines);
  st.config.SetLastPrintLine(last);
  Write(f, st);
}

}  // namespace qm
