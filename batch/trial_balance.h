// The trial balance: every account of the client's ledger with its period
// activity or its balance in a debit or a credit column, on the screen or
// the printer, ending with four totals: the grand total (0 when the chart
// balances), the balance-sheet total, the year's income and the period's
// profit.  The "working" variants add empty adjustment columns to the
// printed page for the accountant's pencil.
#pragma once

#include <string_view>

#include "frame/frame.h"

namespace qm {

// Menu option "Print Trial Balance": asks which trial balance, prints it and
// asks again, until ESC.
void TrialBalance(Frame& f);

// One line: the account number, the name at column 15 and the amount in
// MoneyFormat at column 47 (debit; zero included) or 62 (credit, with its
// trailing "-").  To the printer it is one counted report line; on the
// screen the columns count from LeftMargin and a new line follows.
void PrintTBLine(Frame& f, bool toPrinter, std::string_view number, std::string_view name, double amount);

}  // namespace qm
