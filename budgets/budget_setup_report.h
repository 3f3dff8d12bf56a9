// "Print Budget Set-Up Report": a worksheet of the ledger's accounts of a
// range with empty places for the twelve months, filled in by hand before
// the budgets are typed in.  The accounts are found first, a value a test
// can read, then printed.
#pragma once

#include <string>
#include <vector>

#include "formats/ledger_file.h"
#include "frame/frame.h"

namespace qm {

// One account of the worksheet.
struct SetUpAccount {
  std::string number;  // padded to 10 characters
  std::string name;
};

// The accounts in use among ledger records 2..lastRecord whose numbers,
// padded to ten characters, lie from `lower` to `upper`: an upper bound of
// "4" stops before "4000", so the worksheet lists the range as the ledger
// sorts it.
std::vector<SetUpAccount> ComputeBudgetSetUpReport(LedgerFile& ledger, int lastRecord, const std::string& lower,
                                                   const std::string& upper);

// Prints the worksheet begun with BeginBudgetReport: each account with the
// page check before it, its name over one row of places, a second row and
// a rule.
void WriteBudgetSetUpReport(Frame& f, const std::vector<SetUpAccount>& accounts);

// Menu option "Print Budget Set-Up Report".
void PrintBudgetSetUpReport(Frame& f);

}  // namespace qm
