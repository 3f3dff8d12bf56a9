// The twelve-month income statement: the income statement's lines with one
// column for each month of the fiscal year up to the statements' month,
// each month's figure its period activity as that month's own ledger holds
// it, and the year to date beside them.
//
// The lines are those of the statement(s) of the report file that hold
// income-statement accounts (or of the standard income statement), laid
// out as their pages are, with their "+/-" codes and their running totals
// (which start from the income statement's own lines here, the balance
// sheet being left out).  Each month is computed on its own from its own
// chart: an account opened in May counts from May, one closed in March
// counts until then, an F/S line moved between months counts where that
// month's chart has it.  Every account reads its period activity, whatever
// its F/S line.  The year-to-date column is the statements' month's own
// year to date (the balance of each account), the figure the usual
// statements print; when every month is there, a line whose months do not
// add up to it (a month's ledger changed after the next month started) is
// named in the checks.
//
// A month whose ledger is missing or damaged prints a blank column and is
// named in the checks; nothing is counted for it.  The checks name, month
// by month, the accounts on no line or on two, and a month whose fiscal
// year-end differs from the statements' month's.  Percentages are left
// out: twelve columns of figures leave no room for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/record_file.h"
#include "statements/statement.h"
#include "statements/statement_files.h"

namespace qm {

struct MonthColumn {
  std::string period;   // MMYY
  std::string caption;  // "Mar 1986"
  std::string fileName;
  bool present = false;
  std::string problem;  // why absent
};

struct MonthLine {
  int page = 0;
  int line = 0;
  int level = 0;
  std::string description;
  bool amountLine = false;
  bool totalLine = false;
  // The printed value of each month (sign applied; nullopt: blank) and of
  // the year to date.
  std::vector<std::optional<double>> months;
  std::optional<double> yearToDate;
  bool printed = true;
};

struct TwelveMonthOptions {
  std::string period;      // the statements' month, MMYY
  std::string ledgerName;  // its ledger, as the checks name it
  bool suppressZeroLines = false;
  std::string reportDate;  // the text that stands for "^" in a heading
};

struct TwelveMonthStatement {
  std::vector<MonthColumn> months;  // the fiscal year's months to the period, in order
  std::vector<MonthLine> lines;
  std::vector<StatementPage> pages;
  std::vector<std::string> checkRows;
  bool hasIncomeStatement = false;  // the lines hold income-statement accounts
  bool foots = true;                // every month's accounts each on one line
  bool complete() const;            // every month's ledger read
};

// The months of the fiscal year before the period (the period's own is
// the statements' sources), each read as month_ledgers.h reads it.
std::vector<MonthLedger> ReadEarlierMonths(RecordFiles& files, const StatementPlace& place, int fiscalYearEndMonth);

// Computes the statement from the period's sources (its lines those of the
// report file or of MakeStandardStatements) and the months before it, in
// fiscal order as ReadEarlierMonths returns them.
TwelveMonthStatement ComputeTwelveMonthStatement(const StatementSources& sources,
                                                 const std::vector<MonthLedger>& earlierMonths,
                                                 const TwelveMonthOptions& options);

// The statement as printed text: each page, then the checks.
std::string TwelveMonthText(const TwelveMonthStatement& statement);

}  // namespace qm
