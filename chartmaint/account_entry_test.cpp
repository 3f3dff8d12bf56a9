/*
 * Runs the account entry checks over tables of good and refused replies at the edges of length,
 * range and byte values. A good reply gives no message, so the number and name tests ask whether
 * the text is empty and leave its wording free to change.
 */
#include "chartmaint/account_entry.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(AccountEntryTest, AccountNumbers) {
  struct Case {
    const char* number;
    bool good;
  };
  const Case cases[] = {
      {"1000", true},    {"1000-01", true},  {"A/R", true},    {"1234567890", true},   {"", false},
      {"   ", false},    {" 100", false},    {"10 00", false}, {"12345678901", false}, {"10\x01", false},
      {"10\xff", false}, {"caf\x82", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountNumberProblem(c.number).empty(), c.good) << c.number;
}

TEST(AccountEntryTest, FsLines) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"", "  "},     {"  ", "  "},    {"5", " 5"},      {"05", " 5"},   {"99", "99"},    {" 7", " 7"},
      {"0", nullptr}, {"00", nullptr}, {"100", nullptr}, {"A", nullptr}, {"-1", nullptr}, {"1.", nullptr},
  };
  for (const Case& c : cases) {
    // Fresh strings for each case, so that a message from an earlier refusal cannot satisfy the
    // check on problem.
    std::string stored;
    std::string problem;
    const bool ok = FsLineStored(c.typed, &stored, &problem);
    EXPECT_EQ(ok, c.stored != nullptr) << c.typed;
    if (ok) {
      EXPECT_EQ(stored, c.stored) << c.typed;
    } else {
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(AccountEntryTest, NamesAreRequired) {
  EXPECT_FALSE(AccountNameProblem("").empty());
  EXPECT_FALSE(AccountNameProblem("    ").empty());
  EXPECT_FALSE(AccountNameProblem("Cash\t").empty());
  // A byte above 127 is good in a name, though the number table refuses the same one.
  EXPECT_TRUE(AccountNameProblem("Caf\x82 and bar").empty());
}

}  // namespace
}  // namespace qm
