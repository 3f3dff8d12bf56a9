/*
 * Checks the rules from text to placed row: parsing, matching, writing back and refusing. The
 * tests work on strings alone, without a frame or a file. kRules serves both the matching and the
 * read-back test, so a change to it touches both. Refusals are compared by a part of the message,
 * which leaves the wording around it free.
 */
#include <gtest/gtest.h>

#include "bankimport/offset_rules.h"

namespace qm {
namespace {

const char* kRules =
    "# the demo's rules\n"
    "suspense 2990\n"
    "\"OFFICE DEPOT\" account 6100\n"
    "/^ach payroll [0-9]+/ withdrawals account 6000 source 5\n"
    "\"CITY POWER\" from -500.00 to -50.00 account 6300\n"
    "\"DEPOSIT\" deposits account 4000 source 2\n";

TEST(OffsetRulesTest, TheFirstRuleThatMatchesPlacesTheRow) {
  // The payroll expression is in small letters and one of its rows in capitals, so these cases
  // also show that case is ignored.
  const RulesRead read = ParseOffsetRules(kRules);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.rules.suspenseAccount, "2990");
  struct Case {
    const char* description;
    int64_t cents;
    const char* account;  // "" none
    int source;
  } cases[] = {
      {"Office Depot #112", -4599, "6100", 5}, {"ACH PAYROLL 0315", -250000, "6000", 5},
      {"ACH PAYROLL 0315", 250000, "", 4},  // deposits do not match a withdrawals rule
      {"ach payroll x", -100, "", 5},          {"CITY POWER & LIGHT", -12000, "6300", 5},
      {"CITY POWER & LIGHT", -60000, "", 5},  // outside the range
      {"COUNTER DEPOSIT", 50000, "4000", 2},   {"7-ELEVEN 2231", -799, "", 5},
  };
  for (const Case& c : cases) {
    // No match is "" in the table, and the source then follows the sign: -799 gives 5. COUNTER
    // DEPOSIT gets 2 from its rule instead of a deposit's 4.
    const OffsetRule* rule = read.rules.Match(c.description, c.cents);
    EXPECT_EQ(rule == nullptr ? "" : rule->account, c.account) << c.description;
    EXPECT_EQ(SourceFor(rule, c.cents), c.source) << c.description;
  }
}

TEST(OffsetRulesTest, TheFileReadsBackAsWritten) {
  const RulesRead read = ParseOffsetRules(kRules);
  const RulesRead again = ParseOffsetRules(FormatOffsetRules(read.rules));
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(FormatOffsetRules(again.rules), FormatOffsetRules(read.rules));
  const RuleRead quoted = ParseRule("\"SAY \"\"HI\"\"\" account 1");
  // ASSERT, because the next lines read through the optional.
  ASSERT_TRUE(quoted.rule);
  EXPECT_EQ(quoted.rule->pattern, "SAY \"HI\"");
  // Writing has to double the quotes again, or this second parse would end the pattern after SAY.
  EXPECT_EQ(ParseRule(quoted.rule->Text()).rule->pattern, "SAY \"HI\"");
  const RuleRead slash = ParseRule("/A\\/B/ account 1");
  ASSERT_TRUE(slash.rule);
  // Matches only if the slash lost its backslash and case is ignored.
  EXPECT_TRUE(slash.rule->Matches("xa/b", -1));
}

TEST(OffsetRulesTest, ABadOrDangerousPatternIsAClearMessage) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"/(a+)+$/ account 1", "repeated group with a repetition inside"},
      {"/(x|xx)*y/ account 1", "repeated group with a repetition inside"},
      {"/(a)\\1/ account 1", "back-reference"},
      {"/[unclosed/ account 1", "is not one"},
      {"/abc account 1", "no closing /"},
      {"\"abc\" account", "the account is 1 to 10 characters"},
      {"\"abc\"", "names no account"},
      {"\"abc\" account 1 source 1", "source is 2, 4, 5 or 7"},
      {"\"abc\" from 5 to 1 account 1", "from more to less"},
      {"\"abc\" from 1,00 account 1", "is no amount"},
      {"\"abc\" sometimes account 1", "\"sometimes\" is none of"},
      {"abc account 1", "starts with its pattern"},
  };
  // Each line has to give both no rule and the expected message; the line is printed with a
  // failure to tell the cases apart.
  for (const Case& c : cases) {
    const RuleRead read = ParseRule(c.line);
    EXPECT_FALSE(read.rule.has_value()) << c.line;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.line << ": " << read.error;
  }
  // One character over the limit of 80.
  const std::string longPattern = "\"" + std::string(81, 'A') + "\" account 1";
  EXPECT_NE(ParseRule(longPattern).error.find("longer than 80"), std::string::npos);
  EXPECT_NE(ParseOffsetRules("suspense 1\n\"A\" account 1\nnonsense\n").error.find("line 3:"), std::string::npos);
  // The comment and the empty line count too, so the number is the one an editor shows, here 5,
  // and CR LF ends a line like LF.
  EXPECT_NE(ParseOffsetRules("# rules\r\n\r\n  suspense 1  \r\n\"A\" account 1\r\nnonsense\r\n").error.find("line 5:"),
            std::string::npos);
}

}  // namespace
}  // namespace qm
