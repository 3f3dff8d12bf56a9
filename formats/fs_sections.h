// Which part of the financial statements an F/S line belongs to: assets,
// liabilities, equity, income or expenses.  One rule serves the standard
// statements, the chart and the overview of the statements and the
// beancount export's account roots.
//
// The rule, from the ledger header's first income-statement line I: below
// I, assets for lines below 20, liabilities below 40, else equity; from I
// on, income for the first ten lines (I to I + 9), else expenses.  A
// section file overrides it line by line: each line "FIRST-LAST SECTION"
// (or "LINE SECTION"), SECTION one of Assets, Liabilities, Equity, Income
// and Expenses, '#' starting a comment; a line that no range names keeps
// the rule.  An installation keeps its file as kSectionFileName in the
// system path (beside the common F/S line file); without one the rule
// stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"

namespace qm {

enum class FsSection { kAssets, kLiabilities, kEquity, kIncome, kExpenses };

// "Assets", "Liabilities", "Equity", "Income", "Expenses".
const char* FsSectionName(FsSection section);
// The section of a name as FsSectionName writes it; nullopt for any other.
std::optional<FsSection> FsSectionNamed(std::string_view name);
// Assets, liabilities and equity are the balance sheet's.
inline bool IsBalanceSheetSection(FsSection s) {
  return s == FsSection::kAssets || s == FsSection::kLiabilities || s == FsSection::kEquity;
}

// The installation's section file, in the system path.
inline constexpr std::string_view kSectionFileName = "FSSECT.TXT";

struct FsSectionRange {
  int first = 0, last = 0;  // F/S lines, 0-99
  FsSection section = FsSection::kAssets;
};

struct FsSectionRules {
  std::vector<FsSectionRange> ranges;  // the file's, first match wins; empty: the rule alone

  // The section of F/S line `fsLine` for a ledger whose first
  // income-statement line is `firstIncomeStatementLine`.
  FsSection SectionOf(int fsLine, int firstIncomeStatementLine) const;
  // Whether a range of the file places the line (else the rule does).
  bool Names(int fsLine) const;
};

// The installation's rules: its section file in the system path, or the
// rule alone when it has none.  A file that does not read as section lines
// is a damaged file: RunTimeError 203 naming it and the line.
FsSectionRules ReadFsSectionRules(RecordFiles& files, std::string_view systemPath);

// Reads a section file's text.  Throws std::runtime_error naming the line
// ("line 3: ...") that is not "FIRST-LAST SECTION".
FsSectionRules ParseFsSectionRules(std::string_view text);

// The rules in force for a ledger whose first income-statement line is
// `first`, written as a section file: F/S lines 0-99 in runs of one
// section, one "FIRST-LAST SECTION" a line, and the runs no range of the
// file places marked "# rule" (they move with the first income-statement
// line).  ParseFsSectionRules reads it back.
std::string FsSectionRulesText(const FsSectionRules& rules, int first);

// Checks `text` as a section file (std::runtime_error naming the line, and
// nothing written) and writes it as the installation's file in the system
// path, whole or not at all.
void InstallFsSectionRules(RecordFiles& files, std::string_view systemPath, std::string_view text);

// A list of section names such as "Income,Expenses" (blanks around a name
// allowed), as a report line may name the sections it holds; nullopt when
// a part is no section's name.
std::optional<std::vector<FsSection>> ParseFsSectionNames(std::string_view text);

}  // namespace qm
