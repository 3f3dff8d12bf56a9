/*
 * Checks the conversions between numbers and text in both directions, and rounding to whole
 * numbers. Rows of val.tsv and str.tsv give the broad coverage, and tables of chosen cases cover
 * the points where notation or rounding changes. Doubles are compared exactly, so a result one
 * step away from the expected double fails. Expected run-time errors are caught through ErrorOf,
 * and the sign of a zero needs signbit.
 */
#include "records/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "qmlib/os/run_time_error.h"
#include "records/binary_fields.h"
#include "records/vector_table.h"

namespace qm {
namespace {

using testing::Bracketed;
using testing::ParseDouble;
using testing::ReadVectors;

// Gives the number of the run-time error f() throws, or 0 when it returns, so a missing error
// shows up as a mismatch. Exceptions of other types pass through and fail the test.
template <class F>
int ErrorOf(F f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

// VAL of each text, as PRINT shows it, and as a number.
TEST(Val, MatchesVectors) {
  const auto rows = ReadVectors("val.tsv", 2);
  for (const auto& row : rows) {
    const std::string text = Bracketed(row.cols[0]);
    const std::string printed = Bracketed(row.cols[1]);
    SCOPED_TRACE("val.tsv:" + std::to_string(row.line) + " [" + text + "]");
    const double v = Val(text);
    EXPECT_EQ(PrintNumber(v), printed);
    // The printed form must hold the full value: a row reading 0.30000000000000004 would print as
    // .3 and fail here.
    EXPECT_EQ(v, ParseDouble(TrimBlanks(printed)));
  }
  RecordProperty("rows", static_cast<int>(rows.size()));
}

// The stop rules at their edges, beyond the vectors.
TEST(Val, StopsWhereTheNumberEnds) {
  // Only one sign is read, so "+-5" stops at the "-" with no digits and is 0. An exponent without
  // digits counts as 0, so "1E+" is 1. In "0 0 .0 1" the zero after the point lowers the scale to
  // 10^-1, giving 0.1 * 10^-1 = 0.01.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2E-1", 0.2},   {"3d2", 300},     {"1 E 3", 1000},   {"1E+", 1},    {"1E--3", 1},
      {"1E3.5", 1000}, {"+-5", 0},       {"\t7\n", 7},      {"-.5", -0.5}, {"- .5 0", -0.5},
      {"E5", 0},       {"12e-2%", 0.12}, {"1.5e+0 2", 150}, {"7,5", 7},    {"0 0 .0 1", 0.01},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << "[" << c.text << "]";
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is tested by itself.
  EXPECT_FALSE(std::signbit(Val("-0")));
  EXPECT_FALSE(std::signbit(Val("-0.000")));
}

// Correct rounding however many digits there are, including halfway cases
// that are only decided hundreds of digits in.
TEST(Val, RoundsCorrectlyOnLongDigitStrings) {
  const std::string tie = "9007199254740993";  // 2^53 + 1: halfway between 2^53 and 2^53 + 2
  EXPECT_EQ(Val(tie), 9007199254740992.0);
  // The final 1 is digit 1017, beyond the 800 kept. It survives only as the sticky digit, which
  // lifts the value off the tie; without it the result would be ...992.
  EXPECT_EQ(Val(tie + "." + std::string(1000, '0') + "1"), 9007199254740994.0);
  EXPECT_EQ(Val(tie + std::string(1000, '0') + "E-1000"), 9007199254740992.0);
  EXPECT_EQ(Val(tie + std::string(1000, '0') + "1E-1001"), 9007199254740994.0);
  // The 500 zeros after the point give a scale of -500, and the exponent brings it to 3: 0.123 *
  // 10^3.
  EXPECT_EQ(Val("0." + std::string(500, '0') + "123E503"), 123.0);
  EXPECT_EQ(Val(std::string(2000, '0') + "42"), 42.0);
  EXPECT_EQ(Val("0.1"), 0.1);
  EXPECT_EQ(Val("1.7976931348623157E308"), std::numeric_limits<double>::max());
  EXPECT_EQ(Val("4.9406564584124654E-324"), std::numeric_limits<double>::denorm_min());
}

// Too large for a double is overflow; too small is zero; neither is ever UB.
TEST(Val, OverflowAndUnderflow) {
  // 1E309 has a scale of 310, which passes the early range check, so from_chars has to report it.
  // The huge exponents are clamped while being read and cannot wrap around.
  for (const std::string& big :
       {std::string("1E309"), std::string("-1D400"), std::string("1.7976931348623159E308"), "1" + std::string(400, '0'),
        std::string(100000, '9'), std::string("1E99999999999999999999999999"),
        "0." + std::string(300, '0') + "1E99999999999999999999"}) {
    EXPECT_EQ(ErrorOf([&] { Val(big); }), kErrOverflow) << big.substr(0, 40);
  }
  // 2E-324 lies below half the smallest denormal (about 4.94E-324), so it rounds to 0. A mantissa
  // of zeros is 0 before its exponent is looked at.
  for (const std::string& tiny :
       {std::string("1E-400"), "." + std::string(400, '0') + "1", std::string("1E-99999999999999999999999999"),
        std::string("0E99999999999999999999"), "0." + std::string(100000, '0'), std::string("2E-324")}) {
    EXPECT_EQ(Val(tiny), 0.0) << tiny.substr(0, 40);
  }
}

// A typed reply: no exponent or type suffix is ever an amount, and a minus
// sign anywhere makes the amount negative.
TEST(ReplyValue, SignAndSuffixRules) {
  // Only capital D and E void a reply, so "1e3" is still 1000. "- 3" is already negative from Val
  // and must not be flipped back to 3.
  const struct {
    const char* reply;
    double value;
  } cases[] = {
      {"150-", -150}, {"-150", -150}, {"50-", -50},   {"12.50", 12.5}, {"", 0},       {"-", 0},
      {"1E3", 0},     {"1D3", 0},     {"5%", 0},      {"1e3", 1000},   {"12AB", 12},  {"9-9", -9},
      {"$12", 0},     {"- 3", -3},    {"1,234-", -1}, {"E", 0},        {"  75 ", 75}, {"..5-", -0.5},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplyValue(c.reply), c.value) << "[" << c.reply << "]";
  EXPECT_FALSE(std::signbit(ReplyValue("0-")));
}

TEST(Str, MatchesVectors) {
  const auto rows = ReadVectors("str.tsv", 3);
  int doubles = 0;
  int singles = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("str.tsv:" + std::to_string(row.line) + " " + row.cols[0] + " " + row.cols[1]);
    const double v = ParseDouble(row.cols[1]);
    const std::string expected = Bracketed(row.cols[2]);
    if (row.cols[0] == "double") {
      EXPECT_EQ(StrDouble(v), expected);
      EXPECT_EQ(PrintNumber(v), expected + " ");
      ++doubles;
    } else if (row.cols[0] == "single") {
      EXPECT_EQ(StrSingle(v), expected);
      ++singles;
    } else {
      // An unknown tag fails, since the row would otherwise pass unchecked.
      ADD_FAILURE() << "unknown precision " << row.cols[0];
    }
  }
  RecordProperty("double_rows", doubles);
  RecordProperty("single_rows", singles);
}

// Exponent form: from 10^16 (doubles) or 10^7 (singles) up, and below when the
// digits would run more than 16 (or 7) places past the point.
TEST(Str, ExponentFormAtTheEdges) {
  // Places past the point are count - p - 1: 1.25e-14 needs 3 + 14 - 1 = 16 and stays plain, while
  // 1.25e-15 needs 17 and takes the exponent. 0.1 + 0.2 has 17 shortest digits, so it is rounded
  // to 16 and loses its trailing zeros.
  const struct {
    double v;
    const char* text;
  } doubles[] = {
      {1e16, " 1D+16"},
      {1234567890123456.0, " 1234567890123456"},
      {9999999999999998.0, " 9999999999999998"},
      {-1.5e20, "-1.5D+20"},
      {1e300, " 1D+300"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1.25e-15, " 1.25D-15"},
      {-1.25e-14, "-.0000000000000125"},
      {2.0 / 3.0, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
      {-0.0, " 0"},
      {1.7e38, " 1.7D+38"},
  };
  for (const auto& c : doubles) EXPECT_EQ(StrDouble(c.v), c.text) << c.v;
  // 9999999.6 becomes 10000000 when rounded to a single, so it crosses into exponent form before
  // any digits are chosen.
  const struct {
    double v;
    const char* text;
  } singles[] = {
      {9999999.0, " 9999999"},
      {1e7, " 1E+07"},
      {9999999.6, " 1E+07"},
      {12345678.0, " 1.234568E+07"},
      {-1e-7, "-.0000001"},
      {1e-8, " 1E-08"},
      {1.5e-7, " 1.5E-07"},
      {2.0 / 3.0, " .6666667"},
      {0.1, " .1"},
      {1.7e38, " 1.7E+38"},
      {-0.0, " 0"},
  };
  for (const auto& c : singles) EXPECT_EQ(StrSingle(c.v), c.text) << c.v;
  for (double bad : {HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(ErrorOf([&] { StrDouble(bad); }), kErrOverflow);
    EXPECT_EQ(ErrorOf([&] { StrSingle(bad); }), kErrOverflow);
  }
}

// What STR$ shows reads back through VAL as the same double (16 digits keep
// every value below 2^53 with up to two decimals exact).
TEST(Str, ReadsBackThroughVal) {
  // The uneven step varies the cents: the second value is -990000000.63. No amount has more than
  // 12 digits, well within 16.
  for (long long cents = -100000000000LL; cents <= 100000000000LL; cents += 999999937LL) {
    const double v = Val(std::to_string(cents) + "E-2");
    EXPECT_EQ(Val(StrDouble(v)), v) << cents;
  }
}

TEST(PlainDecimal, ShortestWithoutExponent) {
  struct Row {
    double value;
    const char* text;
  } rows[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1234.5, "1234.5"},
      {-0.01, "-0.01"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e20, "100000000000000000000"},
      {1.5e-7, "0.00000015"},
      {-42, "-42"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PlainDecimal(row.value), row.text) << row.text;
    // strtod serves as a reader independent of Val.
    EXPECT_EQ(std::strtod(PlainDecimal(row.value).c_str(), nullptr), row.value) << row.text;
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenInteger) {
  // 0.49999999999999994 is the double just below 0.5; adding 0.5 and taking the floor would
  // wrongly give 1. 4503599627370495.5 is the last half below 2^52, and its odd whole part moves
  // up.
  const struct {
    double v;
    double rounded;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-3.7, -4},
      {-0.3, 0},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {2.4999999999999996, 2},
      {4503599627370495.5, 4503599627370496.0},
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
      {-1e300, -1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.4)));
  EXPECT_EQ(RoundHalfEven(HUGE_VAL), HUGE_VAL);
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
  // Of the two integers 0.5 away from a half, just one is even, so these two checks fix the
  // result. For negative r, fmod may give -0.0, which still equals 0.0.
  for (int k = -2000; k <= 2000; ++k) {
    const double half = k + 0.5;
    const double r = RoundHalfEven(half);
    EXPECT_EQ(std::fabs(r - half), 0.5) << half;
    EXPECT_EQ(std::fmod(r, 2.0), 0.0) << half;
  }
}

}  // namespace
}  // namespace qm
