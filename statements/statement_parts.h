// What the files of the statement computation share: the text helpers, the
// headings that open the report file's pages, and the layout of the
// computed lines into pages and check rows (statement_pages.cpp).  Not for
// use outside this folder.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/binary_fields.h"
#include "statements/statement.h"

namespace qm {

// Amounts within half a cent of 0 print as 0 and count as 0.
inline bool IsZero(double v) { return std::fabs(v) < 0.005; }

// A value through a number picture as the statements print it: a floating
// "$" keeps the digit before the point, so a zero total reads "$0.00"
// beside the detail's "0.00".
std::string StatementAmount(std::string_view picture, double v);
// The picture of the amounts the statements print outside their columns
// (the checks, the charts' axes and variances).
inline constexpr std::string_view kStatementMoneyPicture = "$$##,###,###.##-";
std::string StatementMoney(double v);

// An account number as the chart holds it: padded (or cut) to 10.
std::string PadAccount(std::string_view number);

// The line types that hold accounts a statement must hold once each.
inline bool IsHoldingLevel(int level) {
  return level == kLineAccount || level == kLineFsRange || level == kLineAccountRanges;
}

// The number picture value column c (1-4) of a field record prints
// through: the field file's picture (its default when blank, "###.#" for a
// percentage, "##,###,###.##" for an amount), a leading "$" printed
// directly in front of the first digit, and a sign place after it, so a
// negative amount prints with a trailing "-".
std::string ValueColumnPicture(const FieldRecord& field, int c);

// Page number -> the first Heading on line 0 of that page.
using PageHeadings = std::map<int, const ReportLineRecord*>;
PageHeadings HeadingsOfPages(const std::vector<ReportLineRecord>& lines);

// The first non-blank heading text of a page, before its "*" or "^": what
// the statement is called.
std::string FirstHeading(const ReportLineRecord& heading);

// The computed lines laid out as printed pages, page by page.
std::vector<StatementPage> LayOutPages(const StatementSources& s, const StatementOptions& options,
                                       const std::vector<ComputedLine>& lines, const PageHeadings& headings);

// The accounts a check found on no line and on more than one, each list
// under its heading indented by `indent`; `accountText` is an account's row.
void AddUnfootedAccounts(std::vector<std::string>& rows, const StatementCheck& check, const std::string& indent,
                         const std::function<std::string(int)>& accountText);

// The checks and problems as printed after the last page.
std::vector<std::string> CheckRows(const Statement& statement, const std::vector<AccountRecord>& accounts);

}  // namespace qm
