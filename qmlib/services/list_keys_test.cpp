/*
 * Checks ListKeys key by key: where the bar lands, what the field takes and which Step comes back.
 * Typed and Key build the two kinds of key press. The table tests run each row on a fresh object,
 * so no row depends on another.
 */
#include "qmlib/services/list_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

// The cast keeps a character above 127 from turning negative.
KeyPress Typed(char c) { return {key_codes::kNone, static_cast<unsigned char>(c)}; }
KeyPress Key(int code) { return {code, 0}; }

using Step = ListKeys::Step;

// The bar over a list of five entries whose page on the screen shows
// entries 3 to 4 (the first and last an arrow starts from).
TEST(ListKeys, TheBarWrapsOrStopsAtTheEnds) {
  // from is the bar before the key, with 0 for no bar; to is where it must stand afterwards.
  struct Case {
    ListKeys::Bar kind;
    int from;
    int code;
    int to;
  } cases[] = {
      {ListKeys::Bar::kWraps, 0, key_codes::kDown, 3},   {ListKeys::Bar::kWraps, 0, key_codes::kUp, 4},
      {ListKeys::Bar::kWraps, 5, key_codes::kDown, 1},   {ListKeys::Bar::kWraps, 1, key_codes::kUp, 5},
      {ListKeys::Bar::kWraps, 2, key_codes::kRight, 3},  {ListKeys::Bar::kWraps, 2, key_codes::kLeft, 1},
      {ListKeys::Bar::kClamped, 0, key_codes::kDown, 3}, {ListKeys::Bar::kClamped, 0, key_codes::kLeft, 4},
      {ListKeys::Bar::kClamped, 5, key_codes::kDown, 5}, {ListKeys::Bar::kClamped, 1, key_codes::kUp, 1},
  };
  for (const Case& c : cases) {
    ListKeys keys(5, 3, ListKeys::Field::kDigits, c.kind);
    keys.SetBar(c.from);
    EXPECT_EQ(keys.Take(Key(c.code), 3, 4), Step::kMoved);
    EXPECT_EQ(keys.bar(), c.to) << c.from << " key " << c.code;
  }
}

TEST(ListKeys, AnArrowClearsWhatWasTypedExceptInAnEmptyList) {
  ListKeys keys(2, 3, ListKeys::Field::kDigits, ListKeys::Bar::kWraps);
  keys.Take(Typed('1'));
  // Take without a page uses entries 1 to 2 here, so Down with no bar lands on 1.
  EXPECT_EQ(keys.Take(Key(key_codes::kDown)), Step::kMoved);
  EXPECT_EQ(keys.typed(), "");
  EXPECT_EQ(keys.bar(), 1);

  ListKeys empty(0, 3, ListKeys::Field::kDigits, ListKeys::Bar::kWraps);
  empty.Take(Typed('1'));
  // kMoved comes back even here, where the bar stays 0 and the typed "1" survives.
  EXPECT_EQ(empty.Take(Key(key_codes::kUp)), Step::kMoved);
  EXPECT_EQ(empty.typed(), "1");
  EXPECT_EQ(empty.bar(), 0);
}

TEST(ListKeys, TheFieldTakesDigitsOrCapitalsUpToItsLength) {
  struct Case {
    ListKeys::Field field;
    const char* keys;
    const char* typed;
    // One Step for each character of keys. In "12a3" the refused letter leaves room for the 3; in
    // "1234" the fourth digit meets the field length of 3.
    std::vector<Step> steps;
  } cases[] = {
      {ListKeys::Field::kDigits, "12a3", "123", {Step::kTyped, Step::kTyped, Step::kRefused, Step::kTyped}},
      {ListKeys::Field::kDigits, "1234", "123", {Step::kTyped, Step::kTyped, Step::kTyped, Step::kRefused}},
      {ListKeys::Field::kCapitals, "ab1", "AB1", {Step::kTyped, Step::kTyped, Step::kTyped}},
      {ListKeys::Field::kCapitals, "x?yz", "X?Y", {Step::kTyped, Step::kTyped, Step::kTyped, Step::kRefused}},
  };
  for (const Case& c : cases) {
    ListKeys keys(5, 3, c.field, ListKeys::Bar::kWraps);
    std::vector<Step> steps;
    for (const char* k = c.keys; *k != '\0'; ++k) steps.push_back(keys.Take(Typed(*k)));
    EXPECT_EQ(steps, c.steps) << c.keys;
    EXPECT_EQ(keys.typed(), c.typed) << c.keys;
  }
}

TEST(ListKeys, BackspaceErasesAndOtherKeysAreTheLists) {
  ListKeys keys(5, 3, ListKeys::Field::kDigits, ListKeys::Bar::kWraps);
  keys.Take(Typed('4'));
  keys.Take(Typed('2'));
  EXPECT_EQ(keys.Take(Key(key_codes::kBackspace)), Step::kErased);
  EXPECT_EQ(keys.typed(), "4");
  // None of these may touch the field: the "4" left by Backspace must still be there afterwards.
  for (const int code : {key_codes::kEnter, key_codes::kEscape, key_codes::kF8, key_codes::kPageDown})
    EXPECT_EQ(keys.Take(Key(code)), Step::kOther) << code;
  EXPECT_EQ(keys.typed(), "4");
}

}  // namespace
}  // namespace qm
