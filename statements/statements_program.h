// QLG414, "Financial Statements": the statements a client receives, from
// the client's report file or from the F/S lines alone, to the screen (with
// a drill-down from a line into its accounts and from an account into its
// journal pairs of the period), the printer or PDF.
#pragma once

#include "frame/frame.h"

namespace qm {

// The program: its menu and options.
ProgramDefinition StatementsProgram();

// Menu options.
void PrintCustomStatements(Frame& f);
void PrintStandardStatements(Frame& f);

}  // namespace qm
