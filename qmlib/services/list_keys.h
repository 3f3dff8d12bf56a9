// The keys every list of the library reads alike (the program menu, the
// choice lists, the client list): a short reply field under the list that
// the user types into, and a bar the arrows move over the entries.  Each
// list draws itself and handles its own keys (ENTER, paging, F8, ESC); this
// is the part they share.
#pragma once

#include <cstddef>
#include <string>

#include "qmlib/services/library.h"

namespace qm {

class ListKeys {
 public:
  enum class Field {
    kDigits,        // entry numbers (the menus)
    kSignedDigits,  // entry numbers that may start with "-" (a list that answers below 1)
    kCapitals,      // any character, lower case typed as capitals (designations)
  };
  enum class Bar {
    kWraps,    // past the last entry to the first and back (the menus)
    kClamped,  // stops at the first and the last entry (the client list)
  };
  // What a key did.
  enum class Step {
    kTyped,    // a character went into the field
    kRefused,  // a character the field does not take, or the field is full: the list rings the bell
    kErased,   // Backspace
    kMoved,    // an arrow: the bar moved and the field was cleared (nothing moves in an empty list)
    kOther,    // not one of these keys: the list's own business
  };

  ListKeys(int entries, size_t fieldLength, Field field, Bar bar)
      : entries_(entries), fieldLength_(fieldLength), field_(field), wraps_(bar == Bar::kWraps) {}

  // Takes a key.  An arrow with no bar shown starts it on `pageFirst`
  // (down) or `pageLast` (up), the entries of the page on the screen.
  Step Take(const KeyPress& key, int pageFirst, int pageLast);
  Step Take(const KeyPress& key) { return Take(key, 1, entries_); }

  const std::string& typed() const { return typed_; }
  void ClearTyped() { typed_.clear(); }
  // The entry under the bar, 1-based; 0 when there is no bar.
  int bar() const { return bar_; }
  void SetBar(int entry) { bar_ = entry; }

 private:
  Step Type(int value);
  int Below(int pageFirst) const;
  int Above(int pageLast) const;

  int entries_;
  size_t fieldLength_;
  Field field_;
  bool wraps_;
  std::string typed_;
  int bar_ = 0;
};

}  // namespace qm
