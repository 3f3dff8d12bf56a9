// The line detail's reading of a typed "page-line".
#include "statements/line_detail.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(LineDetailTest, APageAndLineAsTyped) {
  using At = std::optional<std::pair<int, int>>;
  const struct {
    const char* typed;
    At expected;
  } cases[] = {
      {"2-5", At({2, 5})},
      {"12-345", At({12, 345})},
      {"02-007", At({2, 7})},
      // A page of three digits, a line of four, either one missing.
      {"123-4", std::nullopt},
      {"1-2345", std::nullopt},
      {"-5", std::nullopt},
      {"2-", std::nullopt},
      {"25", std::nullopt},
      {"", std::nullopt},
      // Only digits and the dash.
      {"2 -5", std::nullopt},
      {"2-5a", std::nullopt},
      {"A-1", std::nullopt},
      // A dash where the line number starts is no line (the bare "2--" once
      // ended the program); a dash after it ends the number.
      {"2--5", std::nullopt},
      {"2--", std::nullopt},
      {"2-5-", At({2, 5})},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePageAndLine(c.typed), c.expected) << '"' << c.typed << '"';
}

}  // namespace
}  // namespace qm
