/*
 * Turns one key into a change of the typed text or of the bar and reports the outcome as a Step;
 * Take sends characters to Type and arrows to Below or Above, and leaves drawing and other keys to
 * the caller.
 */
#include "qmlib/services/list_keys.h"

#include <algorithm>

namespace qm {

ListKeys::Step ListKeys::Type(int value) {
  char c = static_cast<char>(value);
  if (field_ == Field::kDigits && (c < '0' || c > '9')) return Step::kRefused;
  // The sign is taken only as the first character: "-5" passes, while "5-" is refused at the "-".
  if (field_ == Field::kSignedDigits && (c < '0' || c > '9') && !(c == '-' && typed_.empty())) return Step::kRefused;
  if (field_ == Field::kCapitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (typed_.size() >= fieldLength_) return Step::kRefused;
  typed_ += c;
  return Step::kTyped;
}

int ListKeys::Below(int pageFirst) const {
  // With no bar yet, the arrow lands on the visible page instead of moving by one.
  if (bar_ == 0) return pageFirst;
  if (wraps_) return bar_ >= entries_ ? 1 : bar_ + 1;
  return std::min(entries_, bar_ + 1);
}

int ListKeys::Above(int pageLast) const {
  if (bar_ == 0) return pageLast;
  if (wraps_) return bar_ <= 1 ? entries_ : bar_ - 1;
  return std::max(1, bar_ - 1);
}

ListKeys::Step ListKeys::Take(const KeyPress& key, int pageFirst, int pageLast) {
  switch (key.code) {
    case key_codes::kNone:
      return Type(key.value);
    case key_codes::kBackspace:
      if (!typed_.empty()) typed_.pop_back();
      return Step::kErased;
    case key_codes::kDown:
    case key_codes::kRight:
      if (entries_ > 0) {
        bar_ = Below(pageFirst);
        typed_.clear();
      }
      return Step::kMoved;
    case key_codes::kUp:
    case key_codes::kLeft:
      if (entries_ > 0) {
        bar_ = Above(pageLast);
        typed_.clear();
      }
      return Step::kMoved;
    default:
      return Step::kOther;
  }
}

}  // namespace qm
