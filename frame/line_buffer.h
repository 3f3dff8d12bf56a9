// A report line built in a buffer: text placed at a column is padded with
// blanks up to it, or follows directly when the line already reaches past
// the column (so nothing printed is lost), without a string operation for each field of each of a long
// report's lines.  The buffer is a string the caller keeps from line to
// line, so a report allocates nothing per line.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "records/picture.h"

namespace qm {

class LineBuffer {
 public:
  explicit LineBuffer(std::string& storage) : storage_(storage) {
    if (storage_.size() < kRoom) storage_.resize(kRoom);
  }
  // `text` at `column` (counted from 0, as the line's length).
  [[gnu::always_inline]] void At(size_t column, std::string_view text) {
    Pad(column);
    Put(text);
  }
  [[gnu::always_inline]] void Pad(size_t column) {
    if (used_ >= column) return;
    std::memset(Room(column - used_), ' ', column - used_);
    used_ = column;
  }
  [[gnu::always_inline]] void Put(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  [[gnu::always_inline]] void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  [[gnu::always_inline]] void Picture(std::string_view picture, double value) {
    WritePicture(Room(picture.size()), picture, value);
    used_ += picture.size();
  }
  // AppendCounter(line, picture, value); a line number in a picture of
  // "#" only is written here directly.
  void Counter(std::string_view picture, int value) {
    if (value >= 0 && !picture.empty() && picture.find_first_not_of('#') == std::string_view::npos) {
      char digits[16];
      const auto n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
      if (n < picture.size()) Pad(used_ + picture.size() - n);
      Put(std::string_view(digits, n));
      return;
    }
    std::string counter;
    AppendCounter(counter, picture, value);
    Put(counter);
  }
  std::string_view Text() const { return {storage_.data(), used_}; }

 private:
  static constexpr size_t kRoom = 256;
  // Room for n more characters after the used ones.
  [[gnu::always_inline]] char* Room(size_t n) {
    if (used_ + n > storage_.size()) storage_.resize(std::max(used_ + n, 2 * storage_.size()));
    return storage_.data() + used_;
  }
  std::string& storage_;
  size_t used_ = 0;
};

}  // namespace qm
