// The standard statements of a client without a report file (or when the
// user asks for them): report lines and field records made from the F/S
// lines, computed and printed like any report file's.
#pragma once

#include "statements/statement.h"

namespace qm {

// A balance sheet of the F/S lines below the first income-statement line
// and an income statement of those from it on, one line per F/S line that
// has accounts, named from the F/S line file.  Balance-sheet sections:
// assets (lines below 20), liabilities (20-39), equity (40 up to the first
// income-statement line, with the current year's net income); income
// statement sections: income (the first ten lines from the first
// income-statement line) and expenses (the rest), each as a percentage of
// income.  Assets and expenses print as they stand, liabilities, equity,
// income and net income negated, so that each reads positive in its usual
// direction.  With the header's two-page switch the liabilities and equity
// go on a page of their own.  Replaces the lines and the field records.
void MakeStandardStatements(StatementSources& sources, SecondPair second);

}  // namespace qm
