/*
 * Checks the CRC-32 against a known value, an empty input and sums carried over two pieces.
 */
#include "qmlib/os/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(Crc32, KnownValuesAndPieces) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  std::string text(1000, '\0');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>(k * 7 + 3);
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint32_t whole = Crc32(p, text.size());
  // Splits of 7, 8 and 9 put the first piece just below, at and just above one eight-byte step.
  for (const size_t split : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{500}, size_t{999}})
    EXPECT_EQ(Crc32(p + split, text.size() - split, Crc32(p, split)), whole) << split;
}

}  // namespace
}  // namespace qm
