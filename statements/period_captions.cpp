/*
 * Builds caption texts from a period MMYY and picks the one that suits a column's width.
 * MonthCaptionForms makes the basic list, longest first, and the year-to-date and variance lists
 * are built from it. A list of one form marks a period that could not be read, and the other
 * functions rely on that. CaptionThatFits chooses for a single caption, MonthCaptions for a row
 * that must look alike.
 */
#include "statements/period_captions.h"

#include <algorithm>

namespace qm {
namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The month 1-12 of MMYY, 0 when it is no period.
int PeriodMonth(std::string_view period) {
  // The digit check comes first because the arithmetic below holds for digits only; "1386" passes
  // it but fails the month range and gives 0.
  if (period.size() != 4 || period.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  const int month = (period[0] - '0') * 10 + (period[1] - '0');
  return month >= 1 && month <= 12 ? month : 0;
}

std::string NumericForm(std::string_view period) {
  // Converting the month to a number drops its leading zero: "0385" becomes "3/85".
  return std::to_string(PeriodMonth(period)) + "/" + std::string(period.substr(2, 2));
}

}  // namespace

std::string MonthName(int month) { return kMonthNames[month >= 1 && month <= 12 ? month - 1 : 11]; }

int PeriodYear(std::string_view period) {
  if (period.size() != 4) return 0;
  const int yy = (period[2] - '0') * 10 + (period[3] - '0');
  // 79 gives 2079 and 80 gives 1980.
  return yy < 80 ? 2000 + yy : 1900 + yy;
}

std::vector<std::string> MonthCaptionForms(std::string_view period) {
  const int month = PeriodMonth(period);
  if (month == 0) return {std::string(period)};
  const std::string name = kMonthNames[month - 1];
  const std::string year = std::to_string(PeriodYear(period));
  return {name + " " + year, name.substr(0, 3) + " " + year, NumericForm(period)};
}

std::vector<std::string> YearToDateCaptionForms(std::string_view period) {
  const std::vector<std::string> month = MonthCaptionForms(period);
  // A single form means an unreadable period; month[1] and month[2] exist only past this point.
  if (month.size() == 1) return {"Y-T-D " + month[0]};
  return {"Y-T-D " + month[0], "YTD " + month[1], "YTD " + month[2]};
}

std::vector<std::string> VarianceCaptionForms(std::string_view period) {
  const std::vector<std::string> month = MonthCaptionForms(period);
  if (month.size() == 1) return {"Variance to " + month[0]};
  const std::string year = std::to_string(PeriodYear(period));
  return {"Variance to " + month[0], "Variance to " + year, "Var. to " + year, "Var. " + month[2]};
}

std::string CaptionThatFits(const std::vector<std::string>& forms, size_t room) {
  // Relies on the longest-first order: with room 9, "March 1985" (10) is passed over and "Mar
  // 1985" (8) is taken.
  for (const std::string& form : forms)
    if (form.size() <= room) return form;
  return forms.empty() ? std::string() : forms.back();
}

std::vector<std::string> MonthCaptions(const std::vector<std::string>& periods, size_t room) {
  std::vector<std::vector<std::string>> forms;
  size_t count = 0;
  for (const std::string& p : periods) {
    forms.push_back(MonthCaptionForms(p));
    count = std::max(count, forms.back().size());
  }
  // The first form that every period has within the room.
  size_t chosen = count == 0 ? 0 : count - 1;
  for (size_t k = 0; k < count; ++k) {
    const bool fits = std::all_of(forms.begin(), forms.end(), [&](const std::vector<std::string>& f) {
      // A period with fewer forms stays at its last one, so the index never runs past its list.
      // With room 8, "September 1985" rules out the first form for all periods, and "Sep 1985"
      // lets the second through.
      return f[std::min(k, f.size() - 1)].size() <= room;
    });
    if (fits) {
      chosen = k;
      break;
    }
  }
  std::vector<std::string> out;
  for (const auto& f : forms) out.push_back(f[std::min(chosen, f.size() - 1)]);
  return out;
}

}  // namespace qm
