/*
 * Draws the month start's title on a cleared screen and indents text with leading blanks.
 */
#include "monthend/month_start_screen.h"

#include <algorithm>

namespace qm::monthend {

std::string AtColumn(int column, const std::string& text) {
  // A negative column cast to size_t would become a huge count, so it is raised to 0 first.
  return std::string(static_cast<size_t>(std::max(0, column)), ' ') + text;
}

void ShowMonthStartTitle(Frame& f) {
  f.ClearScreen();
  f.Print(AtColumn(f.LeftMargin + 15, "*** Start New Month's Files ***"));
  f.NextLine();
  f.NextLine();
}

}  // namespace qm::monthend
