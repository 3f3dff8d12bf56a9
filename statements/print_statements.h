// The statements options of QLG414, "Financial Statements": the statements
// a client receives, from the client's report file or from the F/S lines
// alone, to the screen (with the detail of a line, line_detail.h), the
// printer or PDF.  The custom and standard statements ask the same
// questions and print alike; they differ in the lines the statements are
// made of.  The twelve-month income statement is as wide as its months:
// on the screen it scrolls sideways (LEFT and RIGHT), printed it goes
// landscape where the printer can (a PDF, a print queue).
#pragma once

#include "frame/frame.h"

namespace qm {

// The statements of the client's report file, its Input lines asked first.
void PrintCustomStatements(Frame& f);
// The standard balance sheet and income statement (standard_statements.h).
void PrintStandardStatements(Frame& f);
// The twelve-month income statement (month_columns.h) of the report file,
// or the standard one for a client without a report file.
void PrintTwelveMonthStatement(Frame& f);

}  // namespace qm
