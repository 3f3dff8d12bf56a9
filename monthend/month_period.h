// The periods the month start and the carry-forward move between: a period
// is MMYY, two digits of month and two of year, and the year after 99 is 00.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The period after the month of a MM/DD/YY date: month m is the number
// before the first "/", the year the last two characters; December is
// followed by January of the next year ("12/15/87" -> "0188", "06/30/87" ->
// "0787", "12/15/99" -> "0100").
std::string NextPeriod(std::string_view systemDate);

// The period before an MMYY period: January is preceded by December of the
// year before ("0188" -> "1287", "0100" -> "1299").
std::string PreviousPeriod(std::string_view period);

// The month of a MM/DD/YY date (the number before the first "/").
int DateMonth(std::string_view date);

}  // namespace qm
