/*
 * Shows the sixteen colours and the current choices, then applies a preset or asks for each colour
 * in turn. Colours are numbered from 1 in threes of foreground, background and highlight, for the
 * menu, the text and the windows, with 10 for the cursor. Each change is written at once and the
 * screen is drawn again, until a reply outside 1 to 6 leaves.
 */
#include "setup/config_screens.h"

#include "qmlib/services/items.h"
#include "setup/config_editing.h"

namespace qm {
namespace {

void ColourScreenOnce(Frame& f) {
  Lines(f, 3,
        {"0=Black,  1=Blue,   2=Green,  3=Cyan,   4=Red,    5=Magenta,6=Brown, "
         " 7=Gray,",
         "8=Gray,   9=Blue,  10=Green, 11=Cyan,  12=Peach, "
         "13=Purple,14=Yellow,15=White"});
  f.LocateAt(6, 0);
  for (int c = 0; c < 16; ++c) {
    // Each number is printed in its own colour on black; black itself gets background 7, or it
    // could not be seen.
    f.lib.SetColours(c, c == 0 ? 7 : 0);
    // One-digit numbers get an extra blank, so each cell is 4 wide and the row takes 64 columns.
    f.Print(" " + std::string(c < 10 ? " " : "") + std::to_string(c) + " ");
  }
  f.SetColours();
}

void ColourTable(Frame& f, const ConfigFile& c) {
  f.LocateAt(8, 25);
  f.Print("Foreground  Background    Highlight");
  struct Row {
    const char* name;
    int fg, bg, hl;  // 0: n/a
  };
  // These are colour numbers for Colour(), not colours, and must agree with the order of kNames in
  // ColoursScreen.
  const Row rows[] = {{"Master/Program Menu", 1, 2, 3},
                      {"Menu & Text", 4, 5, 6},
                      {"Error Message/Windows", 7, 8, 9},
                      {"Cursor", 10, 0, 0}};
  for (int r = 0; r < 4; ++r) {
    const Row& row = rows[r];
    auto cell = [&c](int i) { return i == 0 ? std::string("n/a") : std::to_string(c.Colour(i)); };
    f.LocateAt(9 + r, 2);
    std::string line = row.name;
    line.resize(23, ' ');
    std::string fg = cell(row.fg), bg = cell(row.bg), hl = cell(row.hl);
    // The widths 12 and 14 match "Foreground" and "Background" with the blanks after them in the
    // heading.
    fg.resize(12, ' ');
    bg.resize(14, ' ');
    f.Print(line + "  " + fg + bg + hl);
  }
}

}  // namespace

void ColoursScreen(Frame& f, ConfigEditing& st) {
  // Foreground, background, highlight: choice 2 takes {7, 1, 15}, gray on blue with white
  // highlights.
  static const int kPresets[5][3] = {{7, 0, 15}, {7, 1, 15}, {11, 5, 14}, {11, 1, 13}, {14, 4, 15}};
  static const char* const kNames[kColourCount] = {
      "menu foreground", "menu background",   "menu highlight",    "text foreground",  "text background",
      "text highlight",  "window foreground", "window background", "window highlight", "cursor"};
  for (;;) {
    f.ClearScreen();
    f.ShowTitle();
    ColourScreenOnce(f);
    ColourTable(f, st.config);
    Lines(f, 14, {"Color selection options :"});
    Lines(f, 15,
          {"  1) Standard B&W (white on black)     2) Standard Blue",
           "  3) Standard Magenta                  4) Standard Cyan",
           "  5) Standard Red                      6) Custom colors (your "
           "preferences)"});
    const std::string reply = AskAt(f, 19, "What is your choice ? ", 23, 1).text;
    if (reply.size() != 1 || reply[0] < '1' || reply[0] > '6') return;
    const int choice = reply[0] - '0';
    if (choice <= 5) {
      const int* p = kPresets[choice - 1];
      // k = 0 sets colours 1 to 3 and k = 1 sets 4 to 6; the window colours 7 to 9 keep their
      // values.
      for (int k = 0; k < 2; ++k) {
        st.config.SetColour(1 + 3 * k, p[0]);
        st.config.SetColour(2 + 3 * k, p[1]);
        st.config.SetColour(3 + 3 * k, p[2]);
      }
      st.config.SetColour(10, p[0]);
    } else {
      for (int i = 1; i <= kColourCount; ++i) {
        for (;;) {
          const std::string question = "What is the " + std::string(kNames[i - 1]) + " color (0-15) ? ";
          const Reply value = AskAt(f, 21, question, static_cast<int>(question.size()) + 1, 2);
          // ENTER keeps this colour and goes on to the next; a refused value repeats the same
          // question.
          if (value.empty()) break;
          const double v = value.value;
          if (!value.IsCommand() && v >= 0 && v <= 15 && v == static_cast<int>(v)) {
            st.config.SetColour(i, static_cast<int>(v));
            break;
          }
          f.InvalidEntry(1);
        }
      }
    }
    Write(f, st);
    // Follows the write, so that the next pass is drawn with the new choice.
    f.SetColours();
    f.lib.StoreItem(items::kColoursChanged, 0, "1", 1);
  }
}

}  // namespace qm
