// The standard statements of a client without a report file (or when the
// user asks for them): report lines and field records made from the F/S
// lines, computed and printed like any report file's.
#pragma once

#include "formats/fs_sections.h"
#include "statements/statement.h"

namespace qm {

// A balance sheet and an income statement, one line per F/S line that has
// accounts (this year's, or last year's when `sources.lastYear` holds its
// ledger for last year's columns), named from the F/S line file, each in its F/S section
// (fs_sections.h) as `sections` place it: the installation's section file
// where it has one, else the rule of the ledger header's first
// income-statement line I (assets below 20, liabilities below 40, equity up
// to I; income for I to I + 9, expenses after).  A section's lines need not
// be contiguous (liabilities 20-29 and 40-49); each prints in line order.
// The balance sheet's equity carries the current year's net income, every
// account of the income and expenses sections at its balance; the income
// statement shows each line as a percentage of the total income.  Assets
// and expenses print as they stand, liabilities, equity, income and net
// income negated, so that each reads positive in its usual direction.
// With the header's two-page switch the liabilities and equity go on a
// page of their own.  Replaces the lines, the field records and the
// sources' section rules.
//
// Where the section file and the header disagree (a line at or above I
// that the file puts on the balance sheet, or one below I that it puts in
// income or expenses) the file wins, for where the line prints and for how
// its accounts read: on the balance sheet at their balances, on the income
// statement with the period's activity and the balance to date; the net
// income on the balance sheet is the income and expenses sections', so the
// balance sheet still balances.  The year-end closing goes by the header
// alone (it closes the lines from I on into retained earnings), so an
// installation's file should keep to it.
void MakeStandardStatements(StatementSources& sources, SecondPair second, const FsSectionRules& sections = {});

}  // namespace qm
