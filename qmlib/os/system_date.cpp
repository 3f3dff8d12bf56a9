/*
 * Checks, completes and formats MM/DD/YY dates and derives the month's period from them. The
 * functions share no state, but six bare digits need TypedDate before IsValidDate, which accepts
 * only the form with slashes.
 */
#include "qmlib/os/system_date.h"

#include <time.h>

namespace qm {

bool IsValidDate(std::string_view d) {
  const auto digits = [&](size_t at) { return d[at] >= '0' && d[at] <= '9' && d[at + 1] >= '0' && d[at + 1] <= '9'; };
  // The length is tested first because the tests after it index up to position 7.
  if (d.size() != 8 || d[2] != '/' || d[5] != '/' || !digits(0) || !digits(3) || !digits(6)) return false;
  const auto two = [&](size_t at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
  const int month = two(0), day = two(3), yy = two(6);
  const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  // The 400 rule matters within the two-digit range: 02/29/00 is read as the year 2000 and
  // accepted.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string TypedDate(std::string_view typed) {
  std::string date(typed);
  if (date.size() == 6 && date.find_first_not_of("0123456789") == std::string::npos)
    date = date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2);
  return date;
}

std::string TodayAsSystemDate() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[16];
  ::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

// Joins positions 0-1 and 6-7, so 03/15/94 gives 0394. A date shorter than eight characters gets
// no year part, which keeps substr in range.
std::string PeriodOfDate(std::string_view date) {
  return std::string(date.substr(0, 2)) + std::string(date.substr(date.size() >= 8 ? 6 : date.size(), 2));
}

std::string PeriodRecordFor(std::string_view date, std::string_view oldRecord) {
  std::string record(oldRecord);
  if (record.empty()) {
    record.assign(kPeriodRecordLength, ' ');
    for (size_t i = 15; i < 19; ++i) record[i] = '\0';
  }
  if (record.size() < 4) record.resize(4, ' ');
  record.replace(0, 4, PeriodOfDate(date));
  return record;
}

}  // namespace qm
