/*
 * Tests the edges of what counts as printable, and that hex text reads back to the same bytes
 * while malformed text is refused.
 */
#include "records/byte_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace qm {
namespace {

// The rows sit on both sides of the limits: 31 fails and 32 passes, 126 passes and 127 fails, 254
// passes and 255 fails. No bytes at all count as printable.
TEST(ByteText, PrintableLeavesOutControlBytesDelAnd255) {
  struct Row {
    std::vector<uint8_t> bytes;
    bool printable;
  } rows[] = {
      {{'A', ' ', '~'}, true}, {{'A', 0x82, 0xFE}, true},  // code page 437 letters and signs
      {{'A', 0x1F}, false},    {{0x7F}, false},           {{'A', 0xFF}, false}, {{0x00}, false}, {{}, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Printable(row.bytes.data(), static_cast<int>(row.bytes.size())), row.printable) << row.bytes.size();
}

TEST(ByteText, HexReadsBackInEitherCase) {
  struct Row {
    std::vector<uint8_t> bytes;
    const char* hex;
  } rows[] = {
      {{0x00, 0xFF}, "0x00FF"},
      {{0x12, 0xAB, 0x7F, 0x80}, "0x12AB7F80"},
      {{}, "0x"},
  };
  for (const Row& row : rows) {
    const int width = static_cast<int>(row.bytes.size());
    EXPECT_EQ(Hex(row.bytes.data(), width), row.hex);
    // One byte longer than needed; the 0x55 at the end must survive, which shows that ReadHex
    // stops at the width.
    std::vector<uint8_t> back(row.bytes.size() + 1, 0x55);
    std::string lower = row.hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& text : {std::string(row.hex), lower, "0X" + lower.substr(2)}) {
      ASSERT_TRUE(ReadHex(text, width, back.data())) << text;
      EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + width), row.bytes) << text;
      EXPECT_EQ(back[row.bytes.size()], 0x55) << "no byte past the width";
    }
  }
}

TEST(ByteText, ReadHexRefusesAnythingElse) {
  uint8_t out[2];
  // "0x12-4" and "x01234" have the right length of 6, so the digit check and the prefix check have
  // to refuse them.
  for (const char* text : {"0x12", "0x123456", "1234", "0x12G4", "x01234", "0x 1234", "0x12-4"})
    EXPECT_FALSE(ReadHex(text, 2, out)) << text;
}

}  // namespace
}  // namespace qm
