// The two menu options of QLG414, "Financial Statements": the statements a
// client receives, from the client's report file or from the F/S lines
// alone, to the screen (with the detail of a line, line_detail.h), the
// printer or PDF.  Both ask the same questions and print alike; they
// differ in the lines the statements are made of.
#pragma once

#include "frame/frame.h"

namespace qm {

// The statements of the client's report file, its Input lines asked first.
void PrintCustomStatements(Frame& f);
// The standard balance sheet and income statement (standard_statements.h).
void PrintStandardStatements(Frame& f);

}  // namespace qm
