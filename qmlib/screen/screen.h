// The text screen: 25 rows of 80 cells, each a CP437 byte and a PC colour
// attribute, with a cursor, a current colour and a scrolling area.
//
// The screen is a pure grid; nothing here talks to a device.  The programs
// and the library draw into it, a Terminal shows it (the real terminal on
// ncurses, the scripted one as text in a file), and tests compare its text.
//
// Writing follows a PC BASIC PRINT: text goes at the cursor in the current
// colour and the cursor advances; writing into the last column leaves the
// cursor there with a wrap pending, and the next character written goes to
// the start of the next line (so an 80-character line followed by a carriage
// return moves down one line, not two, and writing the bottom-right cell
// does not scroll).  A line feed below row 24 scrolls the scrolling area:
// rows from scrollTop() to 24 move up one line, rows above stay fixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class Screen {
 public:
  // The programs' screen is 80 columns wide; the report viewer widens it
  // to the terminal's width (up to kMaxColumns) while it shows a report.
  static constexpr int kRows = 25, kColumns = 80, kMaxColumns = 255;
  // Light grey on black, the colour of a PC text screen after start-up.
  static constexpr uint8_t kDefaultAttribute = 0x07;

  // One character cell: a CP437 byte and its colour (foreground in the low
  // nibble, background in the high nibble, 0-15 each).
  struct Cell {
    uint8_t ch = ' ';
    uint8_t attribute = kDefaultAttribute;
    bool operator==(const Cell&) const = default;
  };

  Screen();

  // The width in use: kColumns, or more while a report is viewed.
  // Narrowing clears the cells beyond the new width.
  int columns() const { return columns_; }
  void SetColumns(int columns);

  // The cursor, 0-based.  MoveTo clamps to the screen.
  int row() const { return row_; }
  int column() const { return column_; }
  void MoveTo(int row, int column);

  // The colour of what is written and of blanks made by clearing and
  // scrolling.  Colours are taken modulo 16.
  void SetColour(int foreground, int background);
  uint8_t attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }

  // Writes CP437 text at the cursor, advancing it.  Control bytes:
  //   13 carriage return and line feed (start of the next line)
  //   10 line feed (next line, same column)
  //    7 bell (counted, see TakeBells)
  //   29 cursor left, 28 cursor right (both wrap between lines, stop at the
  //      corners of the screen), 30 cursor up, 31 cursor down (stop at the
  //      top and bottom rows)
  //   11 cursor home (row 0, column 0), 12 clear the screen and home.
  // Every other byte, control bytes included, is drawn as its glyph.
  void Write(std::string_view cp437);
  // Draws text at a position without moving the cursor or interpreting
  // control bytes; whatever falls outside the screen is cut off.
  void PutText(int row, int column, std::string_view cp437, uint8_t attribute);
  // Column 0 of the next row, scrolling the scrolling area at row 24.
  void NewLine();

  // The first row of the scrolling area (0-24, clamped).
  void SetScrollTop(int row);
  int scrollTop() const { return scrollTop_; }
  // Moves rows top..bottom up by `lines`, blank lines in the current colour
  // coming in at the bottom.  Bounds are clamped; lines <= 0 does nothing.
  void ScrollUp(int top, int bottom, int lines = 1);

  // Clearing uses the current colour and leaves the cursor where it is,
  // except Clear, which homes it.
  void ClearToEndOfLine();
  void ClearToEndOfScreen();
  void Clear();
  // Sets every cell of the rectangle (inclusive bounds, clipped).
  void Fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attribute);

  // The cell at a position; a position outside the screen reads as a blank.
  const Cell& at(int row, int column) const;

  // The cells of a rectangle (inclusive bounds, clipped to the screen), row
  // by row, for windows drawn over the screen.  Restore puts back cells
  // saved from the same rectangle; a shorter vector restores only as many
  // cells as it holds.
  std::vector<Cell> Save(int top, int left, int bottom, int right) const;
  void Restore(int top, int left, int bottom, int right, const std::vector<Cell>& cells);

  // The bells rung by writing byte 7 since the last call, and resets that
  // count.  The screen only counts them; its owner rings the terminal's bell
  // (or not, when the configuration silences it).
  int TakeBells();

  // Whether the real terminal shows the cursor.
  bool cursorVisible = true;

  // A row as UTF-8 (control bytes as their glyphs, byte 0 as a blank),
  // trailing blanks removed.
  std::string RowText(int row) const;
  // The 25 rows of RowText (as wide as columns()), each followed by "\n".
  std::string Dump() const;

 private:
  Cell& cell(int row, int column) { return cells_[row * kMaxColumns + column]; }
  void PutChar(uint8_t ch);
  void LineFeed();
  void CursorLeft();
  void CursorRight();

  std::array<Cell, kRows * kMaxColumns> cells_;
  int columns_ = kColumns;
  int row_ = 0;
  int column_ = 0;
  // The cursor sits in the last column after writing there; the next
  // character goes to the start of the next line.
  bool wrapPending_ = false;
  uint8_t attribute_ = kDefaultAttribute;
  int scrollTop_ = 0;
  int bells_ = 0;
};

}  // namespace qm
