// Dates of a bank statement's cells, read in the one format the profile
// states.  A date is never guessed row by row: 03/04 is March 4 under
// MM/DD/YYYY and 3 April under DD/MM/YYYY, and a cell that does not read
// in the stated format is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct BankDate {
  int year = 0;
  int month = 0;
  int day = 0;

  // The batch's form, MM/DD/YY.
  std::string BatchText() const;
  // YYYY-MM-DD: sorts as the dates do.
  std::string SortText() const;
  friend auto operator<=>(const BankDate&, const BankDate&) = default;
};

// The years a batch date (two digits of the year) can stand for: a date
// outside them is no date of a statement this system can hold.
inline constexpr int kFirstBankYear = 1950;
inline constexpr int kLastBankYear = 2049;

// True when `format` is a format ParseBankDate reads: made of YYYY or YY,
// MM, DD (each once) and the separators "/", ".", "-" or none.
bool IsDateFormat(std::string_view format);

struct DateRead {
  std::optional<BankDate> date;
  std::string reason;
};

// `cell` read in `format`.  MM and DD take one or two digits when a
// separator follows them; YY is 1950-2049.
DateRead ParseBankDate(std::string_view cell, std::string_view format);

}  // namespace qm
