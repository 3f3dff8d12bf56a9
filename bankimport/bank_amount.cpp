/*
 * Turns the text of a statement's amount cell into signed whole cents, and cents back into text.
 * ParseCents trims the cell, has TakeSigns strip signs, parentheses and currency from both ends,
 * then walks the remaining digits under the profile's AmountFormat. The helpers narrow a
 * string_view in place, while `cell` itself stays untouched so that a refusal can quote it as
 * written. A refusal is an AmountRead without cents and with a reason.
 */
#include "bankimport/bank_amount.h"

#include <cstdlib>

namespace qm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Currency signs and codes a cell may carry: the dollar, pound, yen and
// euro signs (as UTF-8 and as the ISO-8859-1/Windows-1252 bytes the file was
// decoded from, by now UTF-8 too) and three capital letters (USD, EUR).
bool TakeCurrency(std::string_view& s, bool atFront) {
  // The signs are tried before the letters, and a call takes at most one, from one end. TakeSigns
  // repeats the call, which is how "$12.50 USD" loses both.
  static constexpr std::string_view kSigns[] = {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"};
  for (const std::string_view sign : kSigns) {
    if (atFront ? s.starts_with(sign) : s.ends_with(sign)) {
      s = atFront ? s.substr(sign.size()) : s.substr(0, s.size() - sign.size());
      return true;
    }
  }
  if (s.size() >= 3) {
    const std::string_view code = atFront ? s.substr(0, 3) : s.substr(s.size() - 3);
    bool capitals = true;
    for (const char c : code) capitals = capitals && c >= 'A' && c <= 'Z';
    if (capitals) {
      s = atFront ? s.substr(3) : s.substr(0, s.size() - 3);
      return true;
    }
  }
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

AmountRead Refused(std::string reason) { return AmountRead{std::nullopt, std::move(reason)}; }

// Signs, parentheses and currency taken off both ends; true for negative.
// Returns false in `ok` when the signs contradict each other.
bool TakeSigns(std::string_view& s, bool& ok) {
  bool negative = false;
  int signs = 0;
  ok = true;
  // Parentheses count only when they enclose everything, so this comes before the loop: "($12.50)"
  // is read, while "$(12.50)" keeps its parentheses and ParseCents refuses it as no amount.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    s = Trim(s.substr(1, s.size() - 2));
    negative = true;
    ++signs;
  }
  // Currency and sign may come in either order, so passes go on until one takes nothing. "-$12.50"
  // loses "-" in the first pass and "$" in the second; the third ends the loop.
  for (bool again = true; again;) {
    again = false;
    s = Trim(s);
    if (TakeCurrency(s, true) || TakeCurrency(s, false)) again = true;
    s = Trim(s);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
      negative = negative || s.front() == '-';
      s.remove_prefix(1);
      ++signs;
      again = true;
    } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
      negative = negative || s.back() == '-';
      s.remove_suffix(1);
      ++signs;
      again = true;
    }
  }
  // Parentheses count as a sign, so "(-12.50)" and "-12.50-" both arrive here with two and are
  // refused, even though the two agree.
  if (signs > 1) ok = false;
  return negative;
}

}  // namespace

AmountRead ParseCents(std::string_view cell, const AmountFormat& format, bool emptyIsZero) {
  std::string_view s = Trim(cell);
  if (s.empty()) return emptyIsZero ? AmountRead{0, ""} : Refused("no amount");
  bool ok = true;
  const bool negative = TakeSigns(s, ok);
  if (!ok) return Refused("\"" + std::string(cell) + "\" has more than one sign");
  // A cell of only "$" or "-" ends here and is refused even under emptyIsZero, which covers blank
  // cells alone.
  if (s.empty()) return Refused("\"" + std::string(cell) + "\" holds no digits");
  int64_t whole = 0;
  int wholeDigits = 0;
  int groupDigits = -1;  // digits since the last thousands separator, -1 none seen
  size_t k = 0;
  for (; k < s.size() && s[k] != format.decimalMark; ++k) {
    const char c = s[k];
    if (IsDigit(c)) {
      // Leading zeros count too. Eleven digits keep `whole * 100` under ten trillion, far inside
      // int64_t.
      if (++wholeDigits > 11) return Refused("\"" + std::string(cell) + "\" is too large an amount");
      whole = whole * 10 + (c - '0');
      if (groupDigits >= 0) ++groupDigits;
    } else if (format.thousandsSeparator != '\0' && c == format.thousandsSeparator) {
      // The first separator needs one to three digits before it, a later one exactly three since
      // the last. "1234,567" fails at its comma, "1,23,456" at its second.
      if (wholeDigits == 0 || (groupDigits >= 0 && groupDigits != 3) || (groupDigits < 0 && wholeDigits > 3))
        return Refused("\"" + std::string(cell) + "\" has a thousands separator out of place");
      groupDigits = 0;
    } else if (c == '.' || c == ',') {
      return Refused("\"" + std::string(cell) + "\" has a mark that is not the profile's decimal mark '" +
                     std::string(1, format.decimalMark) + "'");
    } else {
      return Refused("\"" + std::string(cell) + "\" is not an amount");
    }
  }
  // The loop checks a group only when the next separator comes, so the last group is checked here:
  // "25,00" ends with groupDigits at 2.
  if (groupDigits >= 0 && groupDigits != 3)
    return Refused("\"" + std::string(cell) + "\" has a thousands separator out of place");
  int64_t fraction = 0;
  int fractionDigits = 0;
  if (k < s.size()) {
    const std::string_view rest = s.substr(k + 1);
    for (const char c : rest) {
      if (c == format.decimalMark) return Refused("\"" + std::string(cell) + "\" has two decimal marks");
      if (c == format.thousandsSeparator || c == '.' || c == ',')
        return Refused("\"" + std::string(cell) + "\" has a second mark after the decimal mark");
      if (!IsDigit(c))
        return Refused("\"" + std::string(cell) + "\" has something other than digits after the decimal mark");
    }
    if (rest.size() > 2) return Refused("\"" + std::string(cell) + "\" has more than two decimals");
    for (const char c : rest) fraction = fraction * 10 + (c - '0');
    fractionDigits = static_cast<int>(rest.size());
    // A single decimal means tenths: "12.5" gives fraction 5, then 50, so 1250 cents.
    if (fractionDigits == 1) fraction *= 10;
  }
  // Either side of the mark may be empty but not both: "12." is 1200 cents, ".50" is 50, "." is
  // refused.
  if (wholeDigits == 0 && fractionDigits == 0) return Refused("\"" + std::string(cell) + "\" holds no digits");
  const int64_t cents = whole * 100 + fraction;
  return AmountRead{negative ? -cents : cents, ""};
}

std::string CentsText(int64_t cents) {
  const int64_t magnitude = std::llabs(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  // The sign is taken from `cents`, since the quotient loses it below one whole unit: -5 gives 0
  // and "05", so "-0.05".
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

}  // namespace qm
