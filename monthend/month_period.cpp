#include "monthend/month_period.h"

#include "records/number_text.h"

namespace qm {
namespace {

// Two digits of a number: the last two of n + 100, as the month and the
// year of a period are written.
std::string TwoDigits(int n) {
  const int v = ((n % 100) + 100) % 100;
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

int YearOf(std::string_view text) {
  const std::string_view last = text.size() >= 2 ? text.substr(text.size() - 2) : text;
  return static_cast<int>(Val(last));
}

}  // namespace

int DateMonth(std::string_view date) {
  const size_t slash = date.find('/');
  return static_cast<int>(Val(date.substr(0, slash == std::string_view::npos ? date.size() : slash)));
}

std::string NextPeriod(std::string_view systemDate) {
  int month = DateMonth(systemDate);
  int year = YearOf(systemDate);
  if (month == 12) {
    month = 1;
    ++year;
  } else {
    ++month;
  }
  return TwoDigits(month) + TwoDigits(year);
}

std::string PreviousPeriod(std::string_view period) {
  int month = static_cast<int>(Val(period.substr(0, 2)));
  int year = YearOf(period.substr(0, 4));
  --month;
  if (month <= 0) {
    month = 12;
    --year;
  }
  return TwoDigits(month) + TwoDigits(year);
}

}  // namespace qm
