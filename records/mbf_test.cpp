#include "records/mbf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "qmlib/os/run_time_error.h"
#include "records/vector_table.h"

namespace qm {
namespace {

using testing::ParseBytes;
using testing::ParseDouble;
using testing::ReadVectors;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// The run-time error number f() throws, 0 when it returns normally.
template <class F>
int ErrorOf(F f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

std::vector<uint8_t> EncodeDouble(double v) {
  const auto b = EncodeMbfDouble(v);
  return {b.begin(), b.end()};
}

std::vector<uint8_t> EncodeSingle(double v) {
  const auto b = EncodeMbfSingle(v);
  return {b.begin(), b.end()};
}

// Encoding the value gives the exact MBF bytes and decoding them gives the
// value back bit for bit; the emulator's own bytes for the same literal decode
// to the value or to a neighbouring double.
TEST(MbfDouble, MatchesVectors) {
  const auto rows = ReadVectors("mbf_double.tsv", 3);
  for (const auto& row : rows) {
    SCOPED_TRACE("mbf_double.tsv:" + std::to_string(row.line) + " " + row.cols[0]);
    const double v = ParseDouble(row.cols[0]);
    const auto exact = ParseBytes(row.cols[1]);
    const auto emulator = ParseBytes(row.cols[2]);
    ASSERT_EQ(exact.size(), 8u);
    ASSERT_EQ(emulator.size(), 8u);
    EXPECT_EQ(EncodeDouble(v), exact);
    EXPECT_EQ(Bits(DecodeMbfDouble(exact.data())), Bits(v));
    const double theirs = DecodeMbfDouble(emulator.data());
    EXPECT_TRUE(theirs == v || theirs == std::nextafter(v, HUGE_VAL) || theirs == std::nextafter(v, -HUGE_VAL))
        << "emulator bytes decode to " << theirs;
  }
  RecordProperty("rows", static_cast<int>(rows.size()));
}

TEST(MbfSingle, MatchesVectors) {
  const auto rows = ReadVectors("mbf_single.tsv", 2);
  for (const auto& row : rows) {
    SCOPED_TRACE("mbf_single.tsv:" + std::to_string(row.line) + " " + row.cols[0]);
    const double v = ParseDouble(row.cols[0]);
    const auto bytes = ParseBytes(row.cols[1]);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(EncodeSingle(v), bytes);
    // All vector values lie in the normal float range, where the hardware
    // conversion is an independent reference for rounding to single.
    EXPECT_EQ(Bits(DecodeMbfSingle(bytes.data())), Bits(static_cast<double>(static_cast<float>(v))));
  }
  RecordProperty("rows", static_cast<int>(rows.size()));
}

// The ends of the range: the largest and smallest MBF values encode, anything
// larger (or not finite) is overflow and leaves the bytes alone, anything
// smaller becomes zero.
TEST(MbfDouble, RangeEnds) {
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -52), 126);
  EXPECT_EQ(EncodeDouble(largest), (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}));
  EXPECT_EQ(EncodeDouble(-largest), (std::vector<uint8_t>{0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  const double smallest = std::ldexp(1.0, -128);
  EXPECT_EQ(EncodeDouble(smallest), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Bits(DecodeMbfDouble(EncodeMbfDouble(-smallest))), Bits(-smallest));

  for (double big : {std::ldexp(1.0, 127), -std::ldexp(1.0, 127), 1e300, std::numeric_limits<double>::max(), HUGE_VAL,
                     -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(big);
    uint8_t b[8];
    std::memset(b, 0xAA, sizeof b);
    EXPECT_EQ(ErrorOf([&] { EncodeMbfDouble(big, b); }), kErrOverflow);
    for (uint8_t x : b) EXPECT_EQ(x, 0xAA);
  }
  const std::vector<uint8_t> zeros(8, 0);
  for (double tiny : {0.0, -0.0, std::nextafter(smallest, 0.0), -std::nextafter(smallest, 0.0), 1e-300,
                      std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(tiny);
    EXPECT_EQ(EncodeDouble(tiny), zeros);
  }
}

// Every byte pattern decodes to a finite value, rounded to nearest even; the
// 64-bit long double mantissa holds the 56-bit MBF mantissa exactly and its
// conversion to double is the reference rounding.
TEST(MbfDouble, DecodeRoundsToNearestEven) {
  if (std::numeric_limits<long double>::digits < 56) GTEST_SKIP() << "long double too narrow for a reference";
  auto reference = [](const uint8_t* b) -> double {
    if (b[7] == 0) return 0.0;
    uint64_t m = 0;
    for (int i = 6; i >= 0; --i) m = (m << 8) | b[i];
    const bool negative = (m >> 55) & 1;
    m = (m & ((uint64_t{1} << 55) - 1)) | (uint64_t{1} << 55);
    const long double exact = std::ldexp(static_cast<long double>(m), b[7] - 129 - 55);
    return static_cast<double>(negative ? -exact : exact);
  };
  std::mt19937_64 rng(20240611);
  uint8_t b[8];
  for (int n = 0; n < 200000; ++n) {
    const uint64_t r = rng();
    std::memcpy(b, &r, 8);
    if (n % 4 == 0) b[0] = static_cast<uint8_t>((b[0] & 0xF8) | 0x04);  // exact halves, both parities
    if (n % 7 == 0) b[7] = 255;
    const double got = DecodeMbfDouble(b);
    ASSERT_TRUE(std::isfinite(got));
    ASSERT_EQ(Bits(got), Bits(reference(b))) << "pattern " << r;
  }
  // The largest mantissa with the largest exponent rounds up to 2^127.
  const uint8_t top[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
  EXPECT_EQ(DecodeMbfDouble(top), std::ldexp(1.0, 127));
  // Exponent 0 is zero whatever the mantissa says.
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 0xFF, 0};
  EXPECT_EQ(Bits(DecodeMbfDouble(junk)), Bits(0.0));
}

// Any double inside the range survives encode and decode unchanged.
TEST(MbfDouble, RoundTripsEveryDoubleInRange) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> power(-128, 126);
  for (int n = 0; n < 200000; ++n) {
    const uint64_t fraction = rng() & ((uint64_t{1} << 52) - 1);
    const uint64_t sign = (rng() & 1) << 63;
    const double v = std::bit_cast<double>(sign | (static_cast<uint64_t>(power(rng) + 1023) << 52) | fraction);
    ASSERT_EQ(Bits(DecodeMbfDouble(EncodeMbfDouble(v))), Bits(v)) << v;
  }
}

// Encoding a single rounds to 24 bits first, ties to even, so the range check
// applies to the rounded value.
TEST(MbfSingle, RoundingAndRangeEnds) {
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -23), 126);
  EXPECT_EQ(EncodeSingle(largest), (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0xFF}));
  const double tie_up = std::ldexp(2.0 - std::ldexp(1.0, -24), 126);  // halfway to 2^127: rounds up
  EXPECT_EQ(ErrorOf([&] { EncodeMbfSingle(tie_up); }), kErrOverflow);
  EXPECT_EQ(EncodeSingle(std::nextafter(tie_up, 0.0)), EncodeSingle(largest));
  for (double bad :
       {HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), 1e39, std::numeric_limits<double>::max()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ErrorOf([&] { EncodeMbfSingle(bad); }), kErrOverflow);
  }

  const double smallest = std::ldexp(1.0, -128);
  EXPECT_EQ(EncodeSingle(smallest), (std::vector<uint8_t>{0, 0, 0, 1}));
  // Just above the midpoint below 2^-128 it rounds up into range ...
  EXPECT_EQ(EncodeSingle(std::ldexp(2.0 - std::ldexp(1.0, -25), -129)), (std::vector<uint8_t>{0, 0, 0, 1}));
  // ... further down it underflows to zero.
  EXPECT_EQ(EncodeSingle(std::ldexp(2.0 - std::ldexp(1.0, -22), -129)), (std::vector<uint8_t>(4, 0)));
  EXPECT_EQ(EncodeSingle(-0.0), (std::vector<uint8_t>(4, 0)));

  // Ties between two singles go to the even one.
  const double half_ulp_above_one = 1.0 + std::ldexp(1.0, -24);             // between 1 and 1+2^-23
  const double three_half_ulps_above_one = 1.0 + 3 * std::ldexp(1.0, -24);  // between 1+2^-23 and 1+2^-22
  EXPECT_EQ(DecodeMbfSingle(EncodeMbfSingle(half_ulp_above_one).data()), 1.0);
  EXPECT_EQ(DecodeMbfSingle(EncodeMbfSingle(three_half_ulps_above_one).data()), 1.0 + std::ldexp(1.0, -22));
}

// Against the hardware conversion to float over the normal float range.
TEST(MbfSingle, RoundsLikeFloatConversion) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> power(-126, 126);
  for (int n = 0; n < 200000; ++n) {
    uint64_t fraction = rng() & ((uint64_t{1} << 52) - 1);
    if (n % 3 == 0) fraction = (fraction & ~((uint64_t{1} << 29) - 1)) | (uint64_t{1} << 28);  // exact ties
    const uint64_t sign = (rng() & 1) << 63;
    const double v = std::bit_cast<double>(sign | (static_cast<uint64_t>(power(rng) + 1023) << 52) | fraction);
    const double as_float = static_cast<double>(static_cast<float>(v));
    if (std::fabs(as_float) >= std::ldexp(1.0, 127)) continue;  // beyond MBF: covered above
    ASSERT_EQ(Bits(DecodeMbfSingle(EncodeMbfSingle(v).data())), Bits(as_float)) << v;
    ASSERT_EQ(Bits(RoundToSingle(v)), Bits(as_float)) << v;
  }
}

}  // namespace
}  // namespace qm
