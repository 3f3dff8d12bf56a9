// The trial balance: every account of the client's ledger with its period
// activity or its balance in a debit or a credit column, on the screen or
// the printer, ending with four totals: the grand total (0 when the chart
// balances), the balance-sheet total, the year's income and the period's
// profit.  The "working" variants add empty adjustment columns to the
// printed page for the accountant's pencil.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace qm {

// What the trial balance adds up: the period's activity or the balance.
enum class TrialBalanceBasis { kPeriodActivity, kBalance };

// One account's line.
struct TrialBalanceLine {
  std::string number;
  std::string name;
  double amount = 0;  // a debit when positive, a credit when negative
};

// The four totals, in whole cents as printed (the amounts are whole cents,
// so a balanced chart's grand total is 0, whatever the binary sum's last
// bits).  The year's income and the period's profit are those of the
// income-statement accounts, whichever the basis.
struct TrialBalanceTotals {
  double grand = 0;
  double balanceSheet = 0;
  double yearIncome = 0;
  double periodProfit = 0;
};

// The trial balance as a value: a line for every account in use, in the
// order of the ledger, and the totals.
struct TrialBalanceReport {
  std::vector<TrialBalanceLine> lines;
  TrialBalanceTotals totals;
  bool Balances() const { return totals.grand == 0; }
};

// Every record in use from 2 to the end of the ledger open as kLedgerFile
// (empty slots skipped wherever they stand), on `basis`.
TrialBalanceReport ComputeTrialBalance(Frame& f, TrialBalanceBasis basis);

// Menu option "Print Trial Balance": asks which trial balance, prints it and
// asks again, until ESC.
void TrialBalance(Frame& f);

// One line: the account number, the name at column 15 and the amount in
// MoneyFormat at column 47 (debit; zero included) or 62 (credit, with its
// trailing "-").  To the printer it is one counted report line; on the
// screen the columns count from the screen's edge, as the headings do, and a
// new line follows.
void PrintTBLine(Frame& f, bool toPrinter, std::string_view number, std::string_view name, double amount);

}  // namespace qm
