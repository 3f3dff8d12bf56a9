// The system date (MM/DD/YY) and the period record that goes with it.
#pragma once

#include <string>
#include <string_view>

namespace qm {

constexpr size_t kPeriodRecordLength = 45;

// MM/DD/YY with a month 1-12 and a day that month has.  Two-digit years
// 80-99 are 1980-1999, 00-79 are 2000-2079 (the years a DOS clock holds).
bool IsValidDate(std::string_view date);
// A typed date in the MM/DD/YY form: six digits MMDDYY get their slashes;
// anything else stays as typed.
std::string TypedDate(std::string_view typed);
// The period MMYY of a date MM/DD/YY (the ledger files of a month are named
// by it).
std::string PeriodOfDate(std::string_view date);
// Today as MM/DD/YY.
std::string TodayAsSystemDate();
// The period record for `date`: positions 1-4 hold the period MMYY; the rest
// is kept from `oldRecord`, or, for a new session, blank with its two 16-bit
// integers (positions 16-19) zero.
std::string PeriodRecordFor(std::string_view date, std::string_view oldRecord = {});

}  // namespace qm
