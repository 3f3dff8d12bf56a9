// The pieces of the month start's screens its parts share: the title the
// screens start with, text set in at a column, waiting for ENTER.
#pragma once

#include <string>

#include "frame/frame.h"

namespace qm::monthend {

// `text` after `column` blanks (none when the column is negative).
std::string AtColumn(int column, const std::string& text);

// The cleared screen with "*** Start New Month's Files ***" and a blank line.
void ShowMonthStartTitle(Frame& f);

// Waits for a line (ENTER) and forgets it.
inline void WaitForEnter(Frame& f) { f.InputLine(); }

}  // namespace qm::monthend
