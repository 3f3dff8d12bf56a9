// The rules QLG423's prompts apply to a reply, case by case.
#include "closing/closing_replies.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/test_reply.h"

namespace qm::closing {
namespace {

TEST(ClosingRepliesTest, EntryNumbersAreWholeNumbersOneToAHundred) {
  const struct {
    const char* typed;
    int n;
  } cases[] = {
      {"1", 1}, {"100", 100}, {"42", 42}, {"0", 0}, {"101", 0}, {"2.5", 0}, {"-3", 0}, {"X", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryNumberOf(Typed(c.typed)), c.n) << c.typed;
}

TEST(ClosingRepliesTest, TheEditScreenNamesFieldsOneToTwentySix) {
  const struct {
    const char* typed;
    int field;
  } cases[] = {
      {"1", 1}, {"22", 22}, {"23", 23}, {"26", 26}, {"27", 0}, {"0", 0}, {"3.5", 0}, {"", 0}, {"Y", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryFieldOf(Typed(c.typed)), c.field) << c.typed;
}

TEST(ClosingRepliesTest, ALetterIsOneCharacterOfThoseAllowedInCapitals) {
  const struct {
    const char* typed;
    char letter;
  } cases[] = {
      {"C", 'C'}, {"r", 'R'}, {"R", 'R'}, {"M", 0}, {"CR", 0}, {"", 0}, {"1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LetterOf(Typed(c.typed), "CR"), c.letter) << c.typed;
}

TEST(ClosingRepliesTest, AmountsAreDigitsWithAtMostOnePoint) {
  const struct {
    const char* typed;
    bool amount;
  } cases[] = {
      {"12345", true},  {"123.45", true}, {"$1,234.50", true}, {"150-", true}, {" -5 ", true}, {"+7", true},
      {"1.2.3", false}, {"12A", false},   {"", false},         {"$", false},   {".", false},   {"1E5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAmountText(c.typed), c.amount) << c.typed;
}

TEST(ClosingRepliesTest, TheReportRangeInRecordsOfEntryPairs) {
  // Entry n's reversal is record 2n, the entry itself 2n + 1.
  const struct {
    double first;
    double last;
    int count;
    int firstRecord;
    int lastRecord;
  } cases[] = {
      {0, 0, 11, 2, 11},    // ENTER twice: the whole file
      {1, 3, 11, 2, 7},     // entries 1 to 3
      {3, 3, 11, 6, 7},     // entry 3 alone
      {2, 9, 11, 4, 11},    // an end past the file: its last record
      {4, 5, 13, 8, 11},    // an end within the file
      {1.5, 1, 11, 2, 3},   // below 2 starts at the first record
      {5, 20, 11, 10, 11},  // an ending number above the record count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstReportRecord(c.first), c.firstRecord) << c.first;
    EXPECT_EQ(LastReportRecord(c.last, c.count), c.lastRecord) << c.last << " of " << c.count;
  }
}

}  // namespace
}  // namespace qm::closing
