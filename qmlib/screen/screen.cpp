/*
 * Models a text screen as a grid of character and attribute cells with a cursor, a current colour
 * and a bell counter. Write interprets a byte stream, moving the cursor and scrolling as needed,
 * while PutText, Fill and Restore change cells directly and leave the cursor alone. Rows are
 * stored kMaxColumns apart whatever the current width, so a change of width moves no cells. A
 * pending wrap is remembered after the last column is written, and the cursor operations must take
 * it into account.
 */
#include "qmlib/screen/screen.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "qmlib/os/cp437.h"

namespace qm {
namespace {

// A shared cell that at() can return by reference for positions off the screen.
constexpr Screen::Cell kOutside{};

int ClampRow(int row) { return std::clamp(row, 0, Screen::kRows - 1); }

// A rectangle with inclusive bounds clipped to the screen; empty when it
// lies wholly outside or its bounds are reversed.
struct Rect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

Rect ClipTo(int columns, int top, int left, int bottom, int right) {
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, Screen::kRows - 1), std::min(right, columns - 1)};
}
}  // namespace

void Screen::SetColumns(int columns) {
  columns = std::clamp(columns, kColumns, kMaxColumns);
  // Cells that drop out of view are reset while columns_ still holds the old width, so widening
  // again does not bring back old text.
  if (columns < columns_)
    for (int row = 0; row < kRows; ++row)
      for (int column = columns; column < columns_; ++column) cell(row, column) = Cell{};
  columns_ = columns;
  column_ = std::min(column_, columns_ - 1);
}

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::MoveTo(int row, int column) {
  row_ = ClampRow(row);
  column_ = std::clamp(column, 0, columns_ - 1);
  wrapPending_ = false;
}

void Screen::SetColour(int foreground, int background) {
  // Background goes in the high four bits and foreground in the low four: foreground 7 on
  // background 1 gives 0x17.
  attribute_ = static_cast<uint8_t>(((background & 15) << 4) | (foreground & 15));
}

void Screen::Write(std::string_view cp437) {
  for (const char c : cp437) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 13:
        NewLine();
        break;
      // Moves down but keeps the column, unlike code 13, which also returns to column 0.
      case 10:
        wrapPending_ = false;
        LineFeed();
        break;
      case 7:
        // The count stops at the largest int instead of overflowing.
        if (bells_ < std::numeric_limits<int>::max()) ++bells_;
        break;
      case 29:
        // With a wrap pending the cursor stands, in effect, one column past
        // the last, so one step left brings it back onto the last column.
        if (wrapPending_)
          wrapPending_ = false;
        else
          CursorLeft();
        break;
      case 28:
        wrapPending_ = false;
        CursorRight();
        break;
      case 30:
        wrapPending_ = false;
        row_ = ClampRow(row_ - 1);
        break;
      case 31:
        wrapPending_ = false;
        row_ = ClampRow(row_ + 1);
        break;
      case 11:
        MoveTo(0, 0);
        break;
      case 12:
        Clear();
        break;
      default:
        PutChar(ch);
    }
  }
}

// The wrap is put off until another character arrives, so the bottom right cell can be filled
// without scrolling. On an 80-column screen, 80 characters from column 0 leave the cursor in
// column 79, and the 81st starts the next row.
void Screen::PutChar(uint8_t ch) {
  if (wrapPending_) NewLine();
  cell(row_, column_) = Cell{ch, attribute_};
  if (column_ == columns_ - 1)
    wrapPending_ = true;
  else
    ++column_;
}

// From column 0 it goes to the end of the row above; at the top left corner it stays put.
void Screen::CursorLeft() {
  if (column_ > 0) {
    --column_;
  } else if (row_ > 0) {
    --row_;
    column_ = columns_ - 1;
  }
}

void Screen::CursorRight() {
  if (column_ < columns_ - 1) {
    ++column_;
  } else if (row_ < kRows - 1) {
    ++row_;
    column_ = 0;
  }
}

// On the last row the text scrolls instead, and rows above scrollTop_ keep their place.
void Screen::LineFeed() {
  if (row_ == kRows - 1)
    ScrollUp(scrollTop_, kRows - 1);
  else
    ++row_;
}

void Screen::NewLine() {
  wrapPending_ = false;
  column_ = 0;
  LineFeed();
}

// Bytes are stored as they are, control codes included, and text past the right edge is cut off
// rather than wrapped.
void Screen::PutText(int row, int column, std::string_view cp437, uint8_t attribute) {
  if (row < 0 || row >= kRows) return;
  // Skip what lies left of the screen without forming an out-of-range index.
  size_t skip = 0;
  if (column < 0) {
    // Widened before negating, because the smallest int has no positive counterpart. Column -3
    // skips three bytes, so ABCDE shows D in column 0.
    skip = static_cast<size_t>(-static_cast<int64_t>(column));
    if (skip >= cp437.size()) return;
    column = 0;
  }
  for (size_t k = skip; k < cp437.size() && column < columns_; ++k, ++column)
    cell(row, column) = Cell{static_cast<uint8_t>(cp437[k]), attribute};
}

void Screen::SetScrollTop(int row) { scrollTop_ = ClampRow(row); }

void Screen::ScrollUp(int top, int bottom, int lines) {
  top = ClampRow(top);
  bottom = ClampRow(bottom);
  if (top > bottom || lines <= 0) return;
  const int height = bottom - top + 1;
  // For rows 5 to 10 and two lines, height is 6 and moved is 4: rows 7-10 are copied to 5-8, and
  // rows 9-10 become blank. With lines at or above the height nothing is copied and the whole
  // range is blanked.
  const int moved = lines >= height ? 0 : height - lines;
  auto first = cells_.begin() + top * kMaxColumns;
  // The target lies before the source, so a forward copy is correct although the ranges overlap.
  std::copy(first + (height - moved) * kMaxColumns, first + height * kMaxColumns, first);
  std::fill(first + moved * kMaxColumns, first + height * kMaxColumns, Cell{' ', attribute_});
}

void Screen::ClearToEndOfLine() {
  if (wrapPending_) return;  // the cursor stands past the last column
  for (int c = column_; c < columns_; ++c) cell(row_, c) = Cell{' ', attribute_};
}

void Screen::ClearToEndOfScreen() {
  // Clears the cursor's own row from the cursor on; the rows below follow, and Fill does nothing
  // when the cursor is on the last row.
  ClearToEndOfLine();
  Fill(row_ + 1, 0, kRows - 1, columns_ - 1, ' ', attribute_);
}

void Screen::Clear() {
  cells_.fill(Cell{' ', attribute_});
  MoveTo(0, 0);
}

void Screen::Fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attribute) {
  const Rect r = ClipTo(columns_, top, left, bottom, right);
  if (r.empty()) return;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int column = r.left; column <= r.right; ++column) cell(row, column) = Cell{ch, attribute};
}

const Screen::Cell& Screen::at(int row, int column) const {
  if (row < 0 || row >= kRows || column < 0 || column >= columns_) return kOutside;
  return cells_[row * kMaxColumns + column];
}

// Cells are stored row by row after clipping, without the dimensions. Restore therefore needs the
// same rectangle and screen width to put them back in place.
std::vector<Screen::Cell> Screen::Save(int top, int left, int bottom, int right) const {
  std::vector<Cell> saved;
  const Rect r = ClipTo(columns_, top, left, bottom, right);
  if (r.empty()) return saved;
  saved.reserve(static_cast<size_t>((r.bottom - r.top + 1) * (r.right - r.left + 1)));
  for (int row = r.top; row <= r.bottom; ++row)
    for (int column = r.left; column <= r.right; ++column) saved.push_back(at(row, column));
  return saved;
}

void Screen::Restore(int top, int left, int bottom, int right, const std::vector<Cell>& cells) {
  const Rect r = ClipTo(columns_, top, left, bottom, right);
  if (r.empty()) return;
  auto next = cells.begin();
  for (int row = r.top; row <= r.bottom; ++row)
    for (int column = r.left; column <= r.right; ++column) {
      // A list shorter than the rectangle leaves the remaining cells unchanged.
      if (next == cells.end()) return;
      cell(row, column) = *next++;
    }
}

// Returns the bells counted since the last call and resets the count, so none is reported twice.
int Screen::TakeBells() { return std::exchange(bells_, 0); }

std::string Screen::RowText(int row) const {
  if (row < 0 || row >= kRows) return {};
  std::string bytes;
  bytes.reserve(columns_);
  for (int column = 0; column < columns_; ++column) {
    const uint8_t ch = at(row, column).ch;
    bytes += static_cast<char>(ch == 0 ? ' ' : ch);
  }
  // In a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole
  // string is erased.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437ToUtf8(bytes, /*glyphs=*/true);
}

std::string Screen::Dump() const {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    out += RowText(row);
    out += '\n';
  }
  return out;
}

}  // namespace qm
