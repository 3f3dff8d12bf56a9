#include "qmlib/screen/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Fills every cell with `ch` in the default colour.
void FillAll(Screen& screen, char ch) {
  screen.Fill(0, 0, Screen::kRows - 1, Screen::kColumns - 1, static_cast<uint8_t>(ch), 0x07);
}

TEST(Screen, WriteDrawsInCurrentColourAndAdvances) {
  Screen screen;
  screen.MoveTo(3, 5);
  screen.SetColour(14, 1);
  screen.Write("Hello");
  EXPECT_EQ(screen.RowText(3), "     Hello");
  EXPECT_EQ(screen.at(3, 5).attribute, 0x1E);
  EXPECT_EQ(screen.at(3, 10).attribute, Screen::kDefaultAttribute);  // not written
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 10);
  screen.SetColour(7 + 16, 0);  // colours are taken modulo 16
  EXPECT_EQ(screen.attribute(), 0x07);
}

TEST(Screen, MoveToClamps) {
  Screen screen;
  screen.MoveTo(99, -4);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 0);
  screen.MoveTo(-1, 80);
  EXPECT_EQ(screen.row(), 0);
  EXPECT_EQ(screen.column(), 79);
}

TEST(Screen, WrapsAtColumn80WithoutDoubleLineOrScrollAtBottomRight) {
  Screen screen;
  screen.MoveTo(3, 0);
  screen.Write(std::string(80, 'a') + "bcdef");
  EXPECT_EQ(screen.RowText(3), std::string(80, 'a'));
  EXPECT_EQ(screen.RowText(4), "bcdef");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 5);

  // A full line and a carriage return move down once.
  screen.MoveTo(10, 0);
  screen.Write(std::string(80, 'x') + "\ry");
  EXPECT_EQ(screen.RowText(11), "y");

  // The bottom-right cell is written without scrolling the screen.
  screen.MoveTo(24, 79);
  screen.Write("Z");
  EXPECT_EQ(screen.RowText(3), std::string(80, 'a'));
  EXPECT_EQ(screen.at(24, 79).ch, 'Z');
  // The next character wraps, which at row 24 scrolls.
  screen.Write("!");
  EXPECT_EQ(screen.RowText(2), std::string(80, 'a'));
  EXPECT_EQ(screen.RowText(23), std::string(79, ' ') + "Z");
  EXPECT_EQ(screen.RowText(24), "!");
}

TEST(Screen, ScrollingAreaKeepsFixedRows) {
  Screen screen;
  screen.PutText(0, 0, "title", 0x70);
  screen.PutText(1, 0, "heading", 0x07);
  screen.SetScrollTop(2);
  screen.MoveTo(2, 0);
  for (int k = 0; k < 30; ++k) {
    screen.Write("line " + std::to_string(k));
    screen.SetColour(k % 16, 2);
    screen.NewLine();
  }
  // 30 lines and 30 line ends in 23 scrolling rows: the last line written
  // sits at row 23, row 24 is the blank line the last line end brought in.
  EXPECT_EQ(screen.RowText(0), "title");
  EXPECT_EQ(screen.at(0, 0).attribute, 0x70);
  EXPECT_EQ(screen.RowText(1), "heading");
  EXPECT_EQ(screen.RowText(2), "line 8");
  EXPECT_EQ(screen.RowText(23), "line 29");
  EXPECT_EQ(screen.RowText(24), "");
  EXPECT_EQ(screen.at(24, 40).attribute, 0x2D);  // the colour current at the scroll
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 0);
}

TEST(Screen, ScrollUpRegion) {
  Screen screen;
  for (int r = 0; r < Screen::kRows; ++r) screen.PutText(r, 0, std::to_string(r), 0x07);
  screen.SetColour(0, 4);
  screen.ScrollUp(5, 9, 2);
  EXPECT_EQ(screen.RowText(4), "4");
  EXPECT_EQ(screen.RowText(5), "7");
  EXPECT_EQ(screen.RowText(7), "9");
  EXPECT_EQ(screen.RowText(8), "");
  EXPECT_EQ(screen.at(9, 0).attribute, 0x40);
  EXPECT_EQ(screen.RowText(10), "10");
  // More lines than the region holds clears it; reversed bounds do nothing.
  screen.ScrollUp(20, 99, 100);
  EXPECT_EQ(screen.RowText(19), "19");
  for (int r = 20; r < Screen::kRows; ++r) EXPECT_EQ(screen.RowText(r), "") << r;
  screen.ScrollUp(12, 11, 1);
  EXPECT_EQ(screen.RowText(12), "12");
}

// Control bytes written from row 5, column 10 on a blank screen.
TEST(Screen, ControlBytes) {
  struct Case {
    const char* bytes;
    int row, column;   // the cursor afterwards
    int textRow;       // a row to look at
    std::string text;  // its text
  };
  const std::string p(10, ' ');
  const Case cases[] = {
      {"AB\x1D\x1DX", 5, 11, 5, p + "XB"},
      // A blank and two steps left: the mark is printed, the cursor steps back.
      {"AB \x1D\x1D", 5, 11, 5, p + "AB"},
      {"A\x1C"
       "B",
       5, 13, 5, p + "A B"},
      {"\x1E\x1E"
       "A",
       3, 11, 3, p + "A"},
      {"\x1F"
       "A",
       6, 11, 6, p + "A"},
      {"A\rB", 6, 1, 6, "B"},
      {"A\nB", 6, 12, 6, p + " B"},
      {"A\x0B"
       "B",
       0, 1, 0, "B"},
      {"A\x0C"
       "B",
       0, 1, 5, ""},
      {"A\x07"
       "B",
       5, 12, 5, p + "AB"},
      {"\x01\x08\x09\x1B", 5, 14, 5, p + "☺◘○←"},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.MoveTo(5, 10);
    screen.Write(c.bytes);
    EXPECT_EQ(screen.row(), c.row) << c.bytes;
    EXPECT_EQ(screen.column(), c.column) << c.bytes;
    EXPECT_EQ(screen.RowText(c.textRow), c.text) << c.bytes;
  }
}

TEST(Screen, CursorStepsWrapBetweenLinesAndStopAtEdges) {
  Screen screen;
  screen.MoveTo(5, 0);
  screen.Write("\x1D");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 79);
  screen.Write("\x1C");
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 0);
  screen.MoveTo(0, 0);
  screen.Write("\x1D\x1E");
  EXPECT_EQ(screen.row(), 0);
  EXPECT_EQ(screen.column(), 0);
  screen.MoveTo(24, 79);
  screen.Write("\x1C\x1F");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 79);
  EXPECT_EQ(screen.Dump(), std::string(25, '\n'));  // nothing scrolled or drawn
  // After writing the last column, one step left is back on that column.
  screen.MoveTo(2, 78);
  screen.Write(
      "ab\x1D"
      "c");
  EXPECT_EQ(screen.RowText(2), std::string(78, ' ') + "ac");
}

TEST(Screen, BellsAreCountedAndTaken) {
  Screen screen;
  screen.Write("\x07x\x07");
  EXPECT_EQ(screen.TakeBells(), 2);
  EXPECT_EQ(screen.TakeBells(), 0);
}

TEST(Screen, ClearingUsesCurrentColourAndKeepsCursor) {
  Screen screen;
  FillAll(screen, 'x');
  screen.SetColour(15, 1);
  screen.MoveTo(5, 10);
  screen.ClearToEndOfLine();
  EXPECT_EQ(screen.RowText(5), std::string(10, 'x'));
  EXPECT_EQ(screen.RowText(6), std::string(80, 'x'));
  EXPECT_EQ(screen.at(5, 79).attribute, 0x1F);
  EXPECT_EQ(screen.at(5, 9).attribute, 0x07);

  screen.MoveTo(7, 3);
  screen.ClearToEndOfScreen();
  EXPECT_EQ(screen.RowText(6), std::string(80, 'x'));
  EXPECT_EQ(screen.RowText(7), "xxx");
  for (int r = 8; r < Screen::kRows; ++r) EXPECT_EQ(screen.RowText(r), "") << r;
  EXPECT_EQ(screen.at(24, 0).attribute, 0x1F);
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.column(), 3);

  // Right after the last column was written nothing is left to clear.
  screen.MoveTo(6, 78);
  screen.Write("yz");
  screen.ClearToEndOfLine();
  EXPECT_EQ(screen.RowText(6), std::string(78, 'x') + "yz");

  screen.Clear();
  EXPECT_EQ(screen.Dump(), std::string(25, '\n'));
  EXPECT_EQ(screen.at(12, 40).attribute, 0x1F);
  EXPECT_EQ(screen.row(), 0);
  EXPECT_EQ(screen.column(), 0);
}

TEST(Screen, PutTextClipsAndLeavesCursor) {
  Screen screen;
  screen.MoveTo(1, 1);
  screen.PutText(2, -3, "abcdef", 0x4E);
  screen.PutText(3, 77, "ABCDEF", 0x07);
  screen.PutText(4, 0, "\x0D\x0A", 0x07);  // drawn, not interpreted
  screen.PutText(-1, 0, "lost", 0x07);
  screen.PutText(25, 0, "lost", 0x07);
  screen.PutText(5, -10, "gone", 0x07);
  EXPECT_EQ(screen.RowText(2), "def");
  EXPECT_EQ(screen.at(2, 0).attribute, 0x4E);
  EXPECT_EQ(screen.RowText(3), std::string(77, ' ') + "ABC");
  EXPECT_EQ(screen.RowText(4), "♪◙");
  EXPECT_EQ(screen.RowText(5), "");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(Screen, OutsideCellsReadBlank) {
  Screen screen;
  FillAll(screen, 'x');
  EXPECT_EQ(screen.at(-1, 0).ch, ' ');
  EXPECT_EQ(screen.at(0, 80).ch, ' ');
  EXPECT_EQ(screen.at(25, 5).ch, ' ');
  EXPECT_EQ(screen.RowText(25), "");
}

TEST(Screen, SaveAndRestoreARectangle) {
  Screen screen;
  for (int r = 0; r < Screen::kRows; ++r) screen.PutText(r, 0, std::string(80, static_cast<char>('A' + r)), 0x17);
  const std::string before = screen.Dump();
  const std::vector<Screen::Cell> saved = screen.Save(5, 10, 9, 49);
  ASSERT_EQ(saved.size(), 5u * 40u);
  screen.Fill(5, 10, 9, 49, 0xB0, 0x70);
  EXPECT_NE(screen.Dump(), before);
  screen.Restore(5, 10, 9, 49, saved);
  EXPECT_EQ(screen.Dump(), before);
  EXPECT_EQ(screen.at(7, 20).attribute, 0x17);

  // Clipped at the edges the same way on both sides.
  const std::vector<Screen::Cell> corner = screen.Save(23, 78, 30, 90);
  ASSERT_EQ(corner.size(), 4u);
  screen.Fill(20, 70, 24, 79, '.', 0x07);
  screen.Restore(23, 78, 30, 90, corner);
  EXPECT_EQ(screen.RowText(24), std::string(70, 'Y') + "........YY");

  // A short vector restores what it holds; an empty rectangle saves nothing.
  screen.Restore(0, 0, 0, 79, {Screen::Cell{'#', 0x07}});
  EXPECT_EQ(screen.RowText(0), "#" + std::string(79, 'A'));
  EXPECT_TRUE(screen.Save(9, 5, 3, 5).empty());
}

TEST(Screen, DumpIsUtf8RowsWithoutTrailingBlanks) {
  Screen screen;
  screen.PutText(0, 0, "\xC9\xCD\xBB", 0x07);
  screen.PutText(1, 2, "\xBA \x82t\x82  ", 0x07);
  screen.PutText(2, 0, std::string("\0\0x\0\0", 5), 0x07);
  const std::string dump = screen.Dump();
  EXPECT_EQ(dump, "╔═╗\n  ║ été\n  x\n" + std::string(22, '\n'));
}

}  // namespace
}  // namespace qm
