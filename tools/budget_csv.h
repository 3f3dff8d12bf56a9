// `gltool export-budgets`: a client's budgets as CSV, for spreadsheets.
//
//   Account Number,Account Name,F/S Line,July,August,...,June
//   4000,Sales - Hardware,50,-53274,-56826,...
//
// One line per budget in account order (deletion markers left out); the
// month columns are the fiscal months named from the ledger's fiscal
// year-end month.  Texts are converted from the data files' code page to
// UTF-8, trailing blanks dropped; a field holding a comma, a quote or a
// leading or trailing blank is quoted (quotes doubled).  Amounts are printed
// in the shortest decimal that reads back as exactly the stored value (no
// exponent, no thousands separators), so a year-to-date average keeps every
// digit.
#pragma once

#include <stdexcept>
#include <string>

#include "qmlib/os/file_env.h"

namespace qm {

class BudgetExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The host path of the budget file that goes with a ledger file: the same
// directory, the name "C" + designation + ".GL9" for a ledger named "C" +
// designation + MMYY + ".GL1" (any case).  Throws BudgetExportError for a
// name that is no ledger's.
std::string BudgetFileForLedger(FileEnv& env, const std::string& ledgerPath);

// The CSV text of the budgets of the ledger at `ledgerPath`.  Throws
// BudgetExportError when the ledger or the budget file is missing, the
// ledger has no header, or the budget file is damaged (nothing is written).
std::string ExportBudgetsFile(FileEnv& env, const std::string& ledgerPath);

}  // namespace qm
