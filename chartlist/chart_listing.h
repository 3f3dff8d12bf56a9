// The chart of accounts listing: one printed line per account with its
// number, name, date of last journal entry, F/S line number and the caption
// of that line, the S/D code and, when the user wants them, the balance and
// a total.
#pragma once

#include <string>

#include "formats/fs_line_file.h"
#include "formats/ledger_file.h"
#include "frame/frame.h"

namespace qm {

// Report width and the column of the total's underline, in characters.
constexpr int kChartReportWidth = 105;
constexpr int kTotalRuleColumn = 92;

// One account line: number, name, last entry date, F/S line, its caption,
// S/D code, then the balance in the money picture (with balances) or one
// blank (without).
std::string ChartAccountLine(const AccountRecord& account, const FsLineTexts& lines, bool withBalances);
// The total line, laid out like an account line with the name "TOTAL".
std::string ChartTotalLine(double total);

// Menu option "Print Chart of Accounts".  Reads the ledger and the F/S line
// file; writes nothing.
void PrintChartOfAccounts(Frame& f);

}  // namespace qm
