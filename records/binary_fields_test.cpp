/*
 * Pins down the stored form of integers and texts byte by byte, so that a change in the helpers
 * which would alter existing records fails here.
 */
#include "records/binary_fields.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(BinaryFields, Int16IsLowByteFirstTwosComplement) {
  struct Row {
    int value;
    // 258 is 1 * 256 + 2, hence low byte 2 and high byte 1; -32768 is 0x8000, hence 0 and 128.
    uint8_t lo, hi;
  } rows[] = {{0, 0, 0}, {4, 4, 0}, {258, 2, 1}, {-1, 255, 255}, {-32768, 0, 128}, {32767, 255, 127}};
  for (const Row& row : rows) {
    // Starts from 9s so that a byte PutInt16 failed to write would show.
    uint8_t b[2] = {9, 9};
    PutInt16(b, row.value);
    EXPECT_EQ(b[0], row.lo);
    EXPECT_EQ(b[1], row.hi);
    EXPECT_EQ(GetInt16(b), row.value);
  }
}

TEST(BinaryFields, TextIsBlankPaddedAndCut) {
  // The '#' stands just past the five-byte field and shows a write that runs over.
  uint8_t b[6] = {'x', 'x', 'x', 'x', 'x', '#'};
  PutText(b, 5, "AB");
  EXPECT_EQ(GetText(b, 5), "AB   ");
  EXPECT_EQ(GetTrimmedText(b, 5), "AB");
  PutText(b, 5, "ABCDEFG");
  EXPECT_EQ(GetText(b, 6), "ABCDE#");  // the byte after the field is untouched
  EXPECT_EQ(PadText("1000", 10), "1000      ");
  EXPECT_EQ(PadText("12345678901", 10), "1234567890");
}

TEST(BinaryFields, TrimmingTakesOffBlanksOnly) {
  struct Row {
    const char* text;
    const char* trailing;  // TrimTrailingBlanks
    const char* both;      // TrimBlanks
  } rows[] = {
      {"", "", ""},           {"   ", "", ""},          {"AB  ", "AB", "AB"},
      {"  AB", "  AB", "AB"}, {" A B ", " A B", "A B"}, {"\tAB\t", "\tAB\t", "\tAB\t"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TrimTrailingBlanks(row.text), row.trailing) << '"' << row.text << '"';
    EXPECT_EQ(TrimBlanks(row.text), row.both) << '"' << row.text << '"';
  }
}

}  // namespace
}  // namespace qm
