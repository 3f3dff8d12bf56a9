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

// A line chosen that holds no accounts says why instead of answering
// nothing.
TEST(LineDetailTest, ALineWithoutAccountsSaysWhy) {
  Statement st;
  ComputedLine held;
  held.page = 1;
  held.line = 3;
  held.accounts = {LineAccount{}};
  held.column[1] = 10;
  ComputedLine total;
  total.page = 1;
  total.line = 10;
  total.totalLine = true;
  total.column[1] = 10;
  ComputedLine text;
  text.page = 1;
  text.line = 2;
  st.lines = {text, held, total};
  const struct {
    const char* typed;
    bool found;
    const char* why;
  } cases[] = {
      {"1-3", true, ""},
      {"1-10", false, "Line 1-10 is a total: it holds no accounts of its own."},
      {"1-2", false, "Line 1-2 holds no accounts."},
      {"2-5", false, "There is no line 2-5 on the statement."},
      {"x", false, "Type the page and the line, such as 2-5."},
  };
  for (const auto& c : cases) {
    const LineChoice choice = ChooseStatementLine(st, c.typed);
    EXPECT_EQ(choice.line != nullptr, c.found) << c.typed;
    EXPECT_EQ(choice.why, c.why) << c.typed;
  }
}

}  // namespace
}  // namespace qm
