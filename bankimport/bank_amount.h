// Amounts of a bank statement's cells, read to whole cents exactly.
//
// A bank writes amounts the way its country does: "1,234.56", "1.234,56",
// "-12.50", "12.50-", "(12.50)", "$12.50", "12,50 €".  The profile states the
// decimal mark and the thousands separator; the cell is read under them
// with integer arithmetic only, so no amount passes through a binary
// fraction on its way to the batch.  A cell that reads two ways is refused
// rather than guessed: "1.234,56" under a dot-decimal profile, "25,000"
// under a comma-decimal one (three decimals), a thousands separator that
// does not stand before three digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct AmountFormat {
  char decimalMark = '.';
  char thousandsSeparator = ',';  // '\0': none
  friend bool operator==(const AmountFormat&, const AmountFormat&) = default;
};

struct AmountRead {
  std::optional<int64_t> cents;  // nullopt: refused, `reason` says why
  std::string reason;
};

// The cents of `cell` (blanks around it, a currency sign or code before or
// after, a sign before or after, parentheses for a negative).  An empty cell
// is refused unless `emptyIsZero`.  At most eleven digits before the mark.
AmountRead ParseCents(std::string_view cell, const AmountFormat& format, bool emptyIsZero = false);

// Cents as the amount a person reads: "-1234.56".
std::string CentsText(int64_t cents);

}  // namespace qm
