// Opening the files every option of the budget program works on: the
// client's ledger (only read) and the budget file, which is checked before
// anything reads or writes it.
#pragma once

#include <array>
#include <string>

#include "frame/frame.h"

namespace qm {

// Makes sure a client is chosen, opens its ledger for reading as file 1 and
// returns the ledger header's fiscal year-end month (outside 1-12 read as
// 12).
int OpenLedgerForBudgets(Frame& f);

enum class BudgetFileState {
  kOpen,     // open as file 2 and sound
  kMissing,  // no budget file (only when not asked to create one)
  kDamaged,  // the user was told; the file is closed and was not changed
};

// Opens the client's budget file as file 2 with `lockRequest`: created empty
// when missing and `create`, else read only.  A file whose length is not
// whole records or whose records are out of order is never used: the user
// is shown what is wrong, and the file is closed untouched.
BudgetFileState OpenBudgetFile(Frame& f, bool create, LockMode lockRequest);

// The 9-character names of fiscal months 1-12, [0] unused.
std::array<std::string, 13> FiscalMonthNames(int fiscalYearEndMonth);

}  // namespace qm
