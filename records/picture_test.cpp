#include "records/picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "records/vector_table.h"

namespace qm {
namespace {

using testing::Bracketed;
using testing::ParseDouble;
using testing::ReadVectors;

size_t DecimalsOf(const std::string& picture) {
  const size_t point = picture.find('.');
  if (point == std::string::npos) return 0;
  size_t n = 0;
  while (point + 1 + n < picture.size() && picture[point + 1 + n] == '#') ++n;
  return n;
}

// Checks a result that may be in one of the overflow layouts: it has the
// picture's width and either shows the number itself (digits, point, "$",
// "," and blanks, a "-" exactly when negative) or only "*" where the picture
// has its field.
void ExpectShowsOrStars(const std::string& picture, double value, const std::string& got) {
  ASSERT_EQ(got.size(), picture.size()) << "[" << got << "]";
  ASSERT_EQ(PictureWidth(picture), static_cast<int>(picture.size()));
  if (got.find('*') != std::string::npos) {
    for (size_t i = 0; i < got.size(); ++i) {
      const char p = picture[i];
      if (p == '$' || p == '#' || p == ',' || p == '.') {
        EXPECT_EQ(got[i], '*') << "[" << got << "] at " << i;
      }
    }
    return;
  }
  std::string number;
  bool minus = false;
  for (char c : got) {
    if ((c >= '0' && c <= '9') || c == '.') {
      number.push_back(c);
    } else if (c == '-') {
      minus = true;
    } else {
      EXPECT_TRUE(c == '$' || c == ',' || c == ' ') << "[" << got << "] has '" << c << "'";
    }
  }
  ASSERT_FALSE(number.empty()) << "[" << got << "]";
  EXPECT_EQ(std::strtod(number.c_str(), nullptr), std::fabs(value)) << "[" << got << "]";
  EXPECT_EQ(minus, value < 0) << "[" << got << "]";
}

// Rows that fit must match exactly; rows the emulator marks with "%" did not
// fit, and must come out in one of the overflow layouts.
TEST(Picture, MatchesVectors) {
  const auto rows = ReadVectors("print_using.tsv", 3);
  int exact = 0;
  int too_wide = 0;
  int as_stars = 0;
  for (const auto& row : rows) {
    const std::string& picture = row.cols[0];
    const double v = ParseDouble(row.cols[1]);
    const std::string expected = Bracketed(row.cols[2]);
    SCOPED_TRACE("print_using.tsv:" + std::to_string(row.line) + " [" + picture + "] " + row.cols[1]);
    const std::string got = FormatPicture(picture, v);
    if (!expected.empty() && expected[0] == '%') {
      EXPECT_GT(expected.size() - 1, picture.size()) << "the emulator's own form is wider";
      ExpectShowsOrStars(picture, v, got);
      ++too_wide;
      if (got.find('*') != std::string::npos) ++as_stars;
    } else {
      EXPECT_EQ(got, expected);
      ++exact;
    }
  }
  EXPECT_GT(too_wide, as_stars) << "some too-wide rows fit once the separators or \"$\" go";
  EXPECT_GT(as_stars, 0);
  RecordProperty("exact_rows", exact);
  RecordProperty("too_wide_rows", too_wide);
}

// Each overflow layout in turn, and the sign rules around them.
TEST(Picture, OverflowLayouts) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"$$#,###,###.##-", 999999999.99, " $999999999.99 "},  // separators dropped
      {"$$#,###,###.##-", -999999999.99, " $999999999.99-"},
      {"$$###.##- ", 12345.67, "12345.67  "},    // "$" dropped too
      {"$$###.##- ", -123456.78, "********- "},  // stars, sign place kept
      {"$$###.##- ", 1e300, "********  "},
      {"###", 1000, "***"},
      {"####.#", -4000.0, "******"},  // the leading "-" needs a position
      {"####.#", -999.0, "-999.0"},
      {"##", -5, "-5"},
      {"##", -10, "**"},
      {"#", 9.5, "*"},  // rounds to 10
      {".##", 1.0, "***"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPicture(c.picture, c.value), c.text) << "[" << c.picture << "] " << c.value;
  }
}

// Rounding is half away from zero on the decimal the value stands for.
TEST(Picture, RoundsHalfAwayFromZeroOnTheDecimal) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"#.##", 2.675, "2.68"},  // the double is just below 2.675
      {"#.##", 2.665, "2.67"},  // the double is just above 2.665
      {"#.##", 0.125, "0.13"},  // an exact half
      {"#.##", 1.005, "1.01"},
      {"###", 0.5, "  1"},
      {"###", 1.5, "  2"},
      {"###", 2.5, "  3"},
      {"###", -2.5, " -3"},
      {"###", 0.49, "  0"},
      {"$$###.##-", 0.005, "    $.01 "},
      {"$$###.##-", -0.004, "    $.00 "},  // rounds to zero: no minus sign
      {"$$###.##-", 99.995, " $100.00 "},
      {"#,###.##", 999.995, "1,000.00"},
      {"##.#", 0.96, " 1.0"},
      {"##.##", -0.5, "-0.50"},
      {"#.##", -0.5, "-.50"},  // no room for the "0"
      {"$$###", 0.0, "   $0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPicture(c.picture, c.value), c.text) << "[" << c.picture << "] " << c.value;
  }
}

TEST(Picture, TextAroundTheField) {
  EXPECT_EQ(FormatPicture("Total $$###.## due", 5), "Total    $5.00 due");
  EXPECT_EQ(FormatPicture("($#####)", 42), "($   42)");  // a single "$" is text
  EXPECT_EQ(FormatPicture("## - ##", 7), " 7 - ##");     // one field; the rest is text
  EXPECT_EQ(FormatPicture("no field", 7), "no field");
  EXPECT_EQ(FormatPicture("###.## CR", -1234), "****** CR");
  EXPECT_EQ(FormatPicture("$$###.##-", std::numeric_limits<double>::quiet_NaN()), "******** ");
  EXPECT_EQ(FormatPicture("$$###.##-", -HUGE_VAL), "********-");
}

// Every picture of the system with values of every size: the width never
// changes, and what is shown is the number or stars.
TEST(Picture, WidthKeptAndNumberNeverWrong) {
  std::set<std::string> pictures;
  for (const auto& row : ReadVectors("print_using.tsv", 3)) pictures.insert(row.cols[0]);
  std::mt19937_64 rng(5);
  for (const auto& picture : pictures) {
    SCOPED_TRACE("[" + picture + "]");
    const size_t decimals = DecimalsOf(picture);
    for (int n = 0; n < 3000; ++n) {
      // A decimal with no more decimals than the picture, 1 to 15 digits.
      const int digits = 1 + static_cast<int>(rng() % 15);
      long long units = static_cast<long long>(rng() % 1000000000000000ULL);
      for (int d = digits; d < 15; ++d) units /= 10;
      char text[64];
      const long long scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
      std::snprintf(text, sizeof text, "%s%lld.%0*lld", (rng() & 1) ? "-" : "", units / scale,
                    static_cast<int>(decimals), decimals == 0 ? 0 : units % scale);
      const double v = std::strtod(text, nullptr);
      ExpectShowsOrStars(picture, v, FormatPicture(picture, v));
    }
  }
}

// The shortcut for values near a whole number at the picture's decimals
// gives what the shown digits give: over the vectors, and over amounts in
// cents, counts, and values close to the halves where the two could part
// (x.xx5 and its neighbours, the largest amounts the shortcut takes).
TEST(Picture, ShortcutAgreesWithShownDigits) {
  std::set<std::string> pictures = {"$$##,###,###.##-", "$$#,###,###.##-",        "###",    "######", "#",
                                    "####.#",           "##,###,###,###,###.##-", "#.####", "$$.##"};
  for (const auto& row : ReadVectors("print_using.tsv", 3)) {
    pictures.insert(row.cols[0]);
    const double v = ParseDouble(row.cols[1]);
    EXPECT_EQ(FormatPicture(row.cols[0], v), FormatPictureByShownDigits(row.cols[0], v))
        << "print_using.tsv:" << row.line;
  }
  std::mt19937_64 rng(21);
  std::vector<double> values = {0,
                                -0.0,
                                0.004,
                                0.005,
                                0.006,
                                0.0025,
                                2.675,
                                2.665,
                                0.125,
                                99.995,
                                1e11 - 0.005,
                                1e11 + 0.005,
                                9.99999999999e10,
                                1e13,
                                9999999999999.0,
                                1e12 + 0.25,
                                1e12 + 0.75};
  for (int n = 0; n < 3000; ++n) {
    const double cents = static_cast<double>(static_cast<int64_t>(rng() % 2000000000000) - 1000000000000);
    values.push_back(cents / 100);
    values.push_back(cents / 1000);
    values.push_back(cents / 1000 + 0.0005);
    values.push_back(std::nextafter(cents / 200, 0.0));
    values.push_back(static_cast<double>(rng() % 1000000) / 8);
  }
  for (const std::string& picture : pictures)
    for (const double v : values) {
      const std::string shown = FormatPictureByShownDigits(picture, v);
      ASSERT_EQ(FormatPicture(picture, v), shown) << "[" << picture << "] " << v;
      // Written into a buffer, between bytes it must not touch.
      std::string buffer(picture.size() + 2, '|');
      WritePicture(buffer.data() + 1, picture, v);
      ASSERT_EQ(buffer, "|" + shown + "|") << "[" << picture << "] " << v;
    }
  std::string line = "x";
  AppendPicture(line, "$$##,###,###.##-", -1234.5);
  EXPECT_EQ(line, "x      $1,234.50-");
}

// Arbitrary pictures and arbitrary doubles: always the picture's width.
TEST(Picture, AnyPictureAnyValue) {
  std::mt19937_64 rng(9);
  const char alphabet[] = "$#,.- x#";
  for (int n = 0; n < 20000; ++n) {
    std::string picture;
    const size_t len = rng() % 24;
    for (size_t i = 0; i < len; ++i) picture.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
    const double v = std::bit_cast<double>(rng());
    const std::string shown = FormatPicture(picture, v);
    ASSERT_EQ(shown.size(), picture.size()) << "[" << picture << "] " << v;
    std::string buffer(picture.size(), '|');
    WritePicture(buffer.data(), picture, v);
    ASSERT_EQ(buffer, shown) << "[" << picture << "] " << v;
  }
  const std::string wide = "$$" + std::string(400, '#') + "." + std::string(400, '#') + "-";
  const double values[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 1e-300, 123.456};
  for (double v : values) EXPECT_EQ(FormatPicture(wide, v).size(), wide.size());
  // A huge value in a wide enough picture shows its exact digits.
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.0f", std::numeric_limits<double>::max());
  const std::string shown = FormatPicture(wide, -std::numeric_limits<double>::max());
  EXPECT_EQ(shown, std::string(402 - 1 - std::strlen(exact), ' ') + "$" + exact + "." + std::string(400, '0') + "-");
}

}  // namespace
}  // namespace qm
