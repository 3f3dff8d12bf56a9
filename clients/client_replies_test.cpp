// The rules QLG411's prompts apply to a reply, case by case.
#include "clients/client_replies.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/test_reply.h"

namespace qm {
namespace {

TEST(ClientRepliesTest, TheRegisterHoldsTwoCharactersFromDoubleZeroToDoubleZed) {
  const struct {
    const char* designation;
    bool held;
  } cases[] = {
      {"AB", true},
      {"00", true},
      {"ZZ", true},
      {"9Z", true},
      {"A", false},
      {"ABC", false},
      {"ab", false},
      {"aB", false},
      {"!!", false},
      {"", false},
      // Byte order decides: after a first capital below "Z" any second
      // character passes (the file-name check refuses what no name holds).
      {"Ab", true},
  };
  for (const auto& c : cases) EXPECT_EQ(InRegisterRange(c.designation), c.held) << c.designation;
}

TEST(ClientRepliesTest, TheValidationPromptEditsWholeFieldNumbersTwoToNineteen) {
  const struct {
    const char* typed;
    int field;
  } cases[] = {
      {"2", 2},   {"19", 19}, {"7", 7}, {"1", 0},  {"20", 0},  {"0", 0},
      {"2.5", 0}, {"X", 0},   {"", 0},  {"5-", 0}, {"1E1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EditableFieldOf(Typed(c.typed)), c.field) << c.typed;
}

TEST(ClientRepliesTest, AFiscalYearEndIsAMonthRoundedHalfToEven) {
  const struct {
    const char* typed;
    int month;
  } cases[] = {
      {"1", 1}, {"12", 12}, {"6", 6},    {"1.5", 2}, {"2.5", 2}, {"11.6", 12},
      {"0", 0}, {"13", 0},  {"12.5", 0}, {"0.9", 0}, {"-3", 0},  {"JUNE", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FiscalYearEndMonthOf(Typed(c.typed)), c.month) << c.typed;
}

}  // namespace
}  // namespace qm
