// The rules that place a bank row's offset account, one client's list,
// tried in order: the first that matches wins, an unmatched row goes to the
// client's suspense account.  The list lives in a text file beside the
// client's batch (C<designation>.GLR) that the program writes and any
// editor may change, one rule a line:
//
//   # comment
//   suspense 2990
//   "OFFICE DEPOT" account 6100
//   /^ACH PAYROLL [0-9]+/ withdrawals account 6000 source 5
//   "CITY POWER" from -500.00 to -50.00 account 6300
//
// A pattern in quotes is a substring of the description, in slashes a
// regular expression ("" in quotes and \/ in slashes for the character
// itself); both ignore the case.  Then, in any order: deposits or
// withdrawals, from AMOUNT and to AMOUNT (the bank's signed amount, a dot
// for the decimals), account NUMBER (required) and source 2, 4, 5 or 7
// (deposits default to 4, CR, withdrawals to 5, JE).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Regular expressions are kept small, and matched against a description
// cut to this length, so no pattern can take long on any text.
inline constexpr size_t kLongestPattern = 80;
inline constexpr size_t kLongestMatchedText = 160;

enum class AmountSign { kAny, kDeposits, kWithdrawals };

struct OffsetRule {
  std::string pattern;
  bool isRegex = false;
  AmountSign sign = AmountSign::kAny;
  std::optional<int64_t> fromCents;
  std::optional<int64_t> toCents;
  std::string account;
  int source = 0;  // 0: by the sign of the amount
  // The compiled pattern of a regular expression.
  std::shared_ptr<const std::regex> compiled;

  bool Matches(std::string_view description, int64_t cents) const;
  // The rule as a line of the file.
  std::string Text() const;
};

struct OffsetRules {
  std::string suspenseAccount;
  std::vector<OffsetRule> rules;

  // The first rule matching the row, or nullptr.
  const OffsetRule* Match(std::string_view description, int64_t cents) const;
};

struct RuleRead {
  std::optional<OffsetRule> rule;
  std::string error;
};

// One rule line (not a comment, not "suspense ...").
RuleRead ParseRule(std::string_view line);

struct RulesRead {
  OffsetRules rules;
  std::string error;  // "line N: ..." when refused
};

RulesRead ParseOffsetRules(std::string_view text);
std::string FormatOffsetRules(const OffsetRules& rules);

// The batch source a row placed by `rule` (nullptr: none) is written with.
int SourceFor(const OffsetRule* rule, int64_t cents);

}  // namespace qm
