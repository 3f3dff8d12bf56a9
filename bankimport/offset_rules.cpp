/*
 * Turns rule lines into OffsetRule values, finds the rule for a bank row and writes the rules back
 * as text. ParseOffsetRules hands each line except the suspense account to ParseRule, which reads
 * and checks the pattern and then takes the key words in any order. OffsetRules::Match walks the
 * finished list, and SourceFor turns its answer into a batch source. Text and FormatOffsetRules
 * write the syntax that the parser reads, so a change to it has to be made on both sides. Refusals
 * come back as a message without a rule.
 */
#include "bankimport/offset_rules.h"

#include <algorithm>

#include "bankimport/bank_amount.h"
#include "bankimport/setting_text.h"
#include "formats/batch_file.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

// A quantifier after a group that itself repeats something, "(a+)+" or
// "(a|aa)*": the shape that makes a backtracking matcher take exponential
// time.  Refused, as are back-references.
std::string DangerousShape(std::string_view pattern) {
  // The first entry stands for the text outside all groups. It is never popped, because a closing
  // bracket counts only while size() > 1, so back() is valid throughout.
  std::vector<bool> repeats{false};  // per open group: a quantifier inside
  bool escaped = false;
  bool inClass = false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char c = pattern[k];
    // The character after a backslash is passed over, so "\(" opens no group and "\+" is no
    // repetition.
    if (escaped) {
      escaped = false;
      if (c >= '1' && c <= '9') return "a back-reference";
      continue;
    }
    if (c == '\\') {
      escaped = true;
    } else if (inClass) {
      // Inside [...] brackets and quantifiers are plain characters; "[(+]" leaves the groups as
      // they were.
      if (c == ']') inClass = false;
    } else if (c == '[') {
      inClass = true;
    } else if (c == '(') {
      repeats.push_back(false);
    } else if (c == ')' && repeats.size() > 1) {
      const bool inner = repeats.back();
      repeats.pop_back();
      const char next = k + 1 < pattern.size() ? pattern[k + 1] : '\0';
      // In "(a+)+" the bracket pushes false, the first + makes it true, and the closing bracket
      // finds it true with a + behind it.
      if (inner && (next == '*' || next == '+' || next == '{'))
        return "a repeated group with a repetition inside (it could take for ever)";
      // The enclosing group inherits the repetition: in "((a+)b)*" the inner group marks the outer
      // one, and the star then refuses it.
      if (inner) repeats.back() = true;
    } else if (c == '*' || c == '+' || c == '{' || c == '|') {
      // An alternative counts as a repetition, since its branches may match the same text in
      // several ways, as in "(a|aa)*".
      repeats.back() = true;
    }
  }
  return "";
}

// The next word of `line` at `at`, blanks skipped.
std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ') ++at;
  // Empty when only blanks are left, which ends ParseRule's loop and makes a missing value an
  // empty word. The view points into `line`.
  return line.substr(start, at - start);
}

// The pattern at the start of the line, quoted or in slashes.
bool ReadPattern(std::string_view line, size_t& at, OffsetRule& rule, std::string& error) {
  // ParseRule has already checked that the line starts with a quote or a slash. On success `at`
  // stands just past the closing character, where NextWord goes on.
  const char close = line[0] == '"' ? '"' : '/';
  rule.isRegex = close == '/';
  for (at = 1; at < line.size(); ++at) {
    const char c = line[at];
    if (close == '"' && c == '"') {
      // Pairs are taken from the left: of three quotes in a row, the first two give one character
      // and the third closes the pattern.
      if (at + 1 < line.size() && line[at + 1] == '"') {
        rule.pattern += '"';
        ++at;
        continue;
      }
      ++at;
      return true;
    }
    // Only the backslash before a slash is dropped. Others stay in the pattern for the regular
    // expression, so "\d" arrives whole.
    if (close == '/' && c == '\\' && at + 1 < line.size() && line[at + 1] == '/') {
      rule.pattern += '/';
      ++at;
      continue;
    }
    if (close == '/' && c == '/') {
      ++at;
      return true;
    }
    rule.pattern += c;
  }
  error = std::string("the pattern has no closing ") + close;
  return false;
}

// Works on the unescaped pattern, so a doubled quote counts once towards the length. A quoted text
// needs no compiling, as Matches searches for it directly.
bool CompilePattern(OffsetRule& rule, std::string& error) {
  if (rule.pattern.empty()) {
    error = "the pattern is empty";
    return false;
  }
  if (rule.pattern.size() > kLongestPattern) {
    error = "the pattern is longer than 80 characters";
    return false;
  }
  if (!rule.isRegex) return true;
  // Checked on the text, because std::regex itself accepts such patterns.
  if (const std::string shape = DangerousShape(rule.pattern); !shape.empty()) {
    error = "the regular expression /" + rule.pattern + "/ has " + shape;
    return false;
  }
  try {
    // Shared and const, so copies of the rule use one compiled expression.
    rule.compiled = std::make_shared<const std::regex>(rule.pattern, std::regex::ECMAScript | std::regex::icase);
  } catch (const std::regex_error& e) {
    error = "the regular expression /" + rule.pattern + "/ is not one: " + e.what();
    return false;
  }
  return true;
}

// The dot is the decimal sign here whatever the bank's profile says, and "1,00" is refused. A
// failed read also empties `cents`.
bool RuleAmount(std::string_view word, std::optional<int64_t>& cents) {
  const AmountRead a = ParseCents(word, AmountFormat{'.', '\0'});
  cents = a.cents;
  return a.cents.has_value();
}

// The reverse of ReadPattern: the pattern A/B is written /A\/B/.
std::string PatternText(const OffsetRule& rule) {
  std::string out(1, rule.isRegex ? '/' : '"');
  for (const char c : rule.pattern) {
    if (!rule.isRegex && c == '"') out += '"';
    if (rule.isRegex && c == '/') out += '\\';
    out += c;
  }
  return out + (rule.isRegex ? '/' : '"');
}

}  // namespace

// Both ends of the range belong to it: from -500.00 to -50.00 takes -5000 cents and refuses
// -60000. A zero amount is neither a deposit nor a withdrawal.
bool OffsetRule::Matches(std::string_view description, int64_t cents) const {
  if (sign == AmountSign::kDeposits && cents <= 0) return false;
  if (sign == AmountSign::kWithdrawals && cents >= 0) return false;
  if (fromCents && cents < *fromCents) return false;
  if (toCents && cents > *toCents) return false;
  // The cut holds for quoted texts too: neither kind sees anything past the 160th character.
  const std::string_view text = description.substr(0, kLongestMatchedText);
  if (!isRegex) return AsciiUpper(text).find(AsciiUpper(pattern)) != std::string::npos;
  // An expression that never went through CompilePattern matches nothing.
  if (!compiled) return false;
  try {
    return std::regex_search(text.begin(), text.end(), *compiled);
  } catch (const std::regex_error&) {
    return false;  // the matcher's own limits: taken as no match
  }
}

// Key words come out in one fixed order however they were typed. Parts at their default are left
// out, and parsing gives them that default again.
std::string OffsetRule::Text() const {
  std::string out = PatternText(*this);
  if (sign == AmountSign::kDeposits) out += " deposits";
  if (sign == AmountSign::kWithdrawals) out += " withdrawals";
  if (fromCents) out += " from " + CentsText(*fromCents);
  if (toCents) out += " to " + CentsText(*toCents);
  out += " account " + account;
  if (source != 0) out += " source " + std::to_string(source);
  return out;
}

// The pointer is into `rules` and is good only until that list changes.
const OffsetRule* OffsetRules::Match(std::string_view description, int64_t cents) const {
  for (const OffsetRule& rule : rules)
    if (rule.Matches(description, cents)) return &rule;
  return nullptr;
}

RuleRead ParseRule(std::string_view text) {
  const std::string line = TrimBlanks(text);
  RuleRead read;
  if (line.empty() || (line[0] != '"' && line[0] != '/')) {
    read.error = "a rule starts with its pattern, \"text\" or /expression/";
    return read;
  }
  OffsetRule rule;
  size_t at = 0;
  if (!ReadPattern(line, at, rule, read.error) || !CompilePattern(rule, read.error)) return read;
  // A key word given twice overwrites the first: "from 1.00 from 2.00" leaves 200 cents.
  for (std::string_view word = NextWord(line, at); !word.empty(); word = NextWord(line, at)) {
    const std::string key = AsciiUpper(word);
    if (key == "DEPOSITS") {
      rule.sign = AmountSign::kDeposits;
    } else if (key == "WITHDRAWALS") {
      rule.sign = AmountSign::kWithdrawals;
    } else if (key == "FROM" || key == "TO") {
      const std::string_view value = NextWord(line, at);
      if (!RuleAmount(value, key == "FROM" ? rule.fromCents : rule.toCents)) {
        read.error = "\"" + std::string(value) + "\" after " + AsciiUpper(word) + " is no amount such as -50.00";
        return read;
      }
    } else if (key == "ACCOUNT") {
      rule.account = std::string(NextWord(line, at));
      if (rule.account.empty() || rule.account.size() > 10) {
        read.error = "the account is 1 to 10 characters";
        return read;
      }
    } else if (key == "SOURCE") {
      const std::string_view value = NextWord(line, at);
      // One character becomes its digit, "5" giving 5; a missing or longer word gives -1. Zero is
      // refused as well, which keeps it free to mean "by the sign".
      rule.source = value.size() == 1 ? value[0] - '0' : -1;
      if (rule.source != kSourceReceivable && rule.source != kSourceCashReceipt && rule.source != kSourceJournal &&
          rule.source != kSourceUnnamed) {
        read.error = "the source is 2, 4, 5 or 7 (a check line would name a vendor, a payroll line an employee)";
        return read;
      }
    } else {
      read.error = "\"" + std::string(word) + "\" is none of deposits, withdrawals, from, to, account, source";
      return read;
    }
  }
  if (rule.account.empty()) {
    read.error = "the rule names no account";
    return read;
  }
  // Checked after the loop, as the two ends may come in either order. Amounts are signed: "from
  // -50.00 to -500.00" is refused because -5000 is more than -50000.
  if (rule.fromCents && rule.toCents && *rule.fromCents > *rule.toCents) {
    read.error = "the amount range runs from more to less";
    return read;
  }
  read.rule = std::move(rule);
  return read;
}

RulesRead ParseOffsetRules(std::string_view text) {
  RulesRead read;
  for (const auto& [lineNo, line] : SettingLines(text)) {
    // The blank is part of the comparison, so the bare word "suspense" goes to ParseRule and is
    // refused.
    if (AsciiUpper(line.substr(0, 9)) == "SUSPENSE ") {
      read.rules.suspenseAccount = TrimBlanks(line.substr(9));
      if (read.rules.suspenseAccount.size() > 10) {
        read.error = "line " + std::to_string(lineNo) + ": the suspense account is 1 to 10 characters";
        read.rules = {};
        return read;
      }
      continue;
    }
    RuleRead rule = ParseRule(line);
    if (!rule.rule) {
      read.error = "line " + std::to_string(lineNo) + ": " + rule.error;
      // Emptied so that no caller works with the rules read before the bad line.
      read.rules = {};
      return read;
    }
    read.rules.rules.push_back(std::move(*rule.rule));
  }
  return read;
}

// OffsetRules holds no comments, so the text carries these three and none that were added to the
// file by hand.
std::string FormatOffsetRules(const OffsetRules& rules) {
  std::string out =
      "# Rules for the offset accounts of bank rows, tried in order; the first that matches wins.\n"
      "# \"text\" matches a part of the description, /expression/ a regular expression (case ignored);\n"
      "# then deposits or withdrawals, from AMOUNT, to AMOUNT, account NUMBER, source 2, 4, 5 or 7.\n";
  if (!rules.suspenseAccount.empty()) out += "suspense " + rules.suspenseAccount + "\n";
  for (const OffsetRule& rule : rules.rules) out += rule.Text() + "\n";
  return out;
}

// A rule's own source goes before the sign. Without one, a zero amount is treated like a
// withdrawal.
int SourceFor(const OffsetRule* rule, int64_t cents) {
  if (rule != nullptr && rule->source != 0) return rule->source;
  return cents > 0 ? kSourceCashReceipt : kSourceJournal;
}

}  // namespace qm
