// Captions that name a month: the columns of last year's figures ("March
// 1985", "Y-T-D March 1985") and the months of the twelve-month statement.
// Each caption comes in forms from the longest to the shortest, so a
// column takes the longest that fits its width: "March 1985", "Mar 1985",
// "3/85".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The year of a period MMYY in four digits: 80-99 are 1980-1999, 00-79
// 2000-2079 (the dates of this system's files).
int PeriodYear(std::string_view period);

// "January" ... "December" for 1-12 (December for any other).
std::string MonthName(int month);

// The forms of a month's caption, longest first: "March 1985", "Mar 1985",
// "3/85".  A period that is not MMYY has itself as its one form.
std::vector<std::string> MonthCaptionForms(std::string_view period);
// A year to date to the month: "Y-T-D March 1985", "YTD Mar 1985",
// "YTD 3/85".
std::vector<std::string> YearToDateCaptionForms(std::string_view period);
// The variance to the year of the month: "Variance to March 1985",
// "Variance to 1985", "Var. to 1985", "Var. 3/85".
std::vector<std::string> VarianceCaptionForms(std::string_view period);

// The longest form no longer than `room`, else the shortest.
std::string CaptionThatFits(const std::vector<std::string>& forms, size_t room);

// One caption for each period, all of the same form: the longest form
// that fits `room` for every one of them ("Sep 1985" beside "Mar 1986",
// never "September 1985" beside "Mar 1986").
std::vector<std::string> MonthCaptions(const std::vector<std::string>& periods, size_t room);

}  // namespace qm
