// The financial statements of one client: the figures of each line of a
// report file (or of the standard statements made from the F/S lines), the
// printed pages, and the checks printed with them.  Pure computing: the
// caller reads the files and hands everything in; nothing here touches a
// file.
//
// Where the amounts come from.  For an account on an income-statement line
// (its F/S line at or above the ledger header's first income-statement
// line, or in the income or expenses section of the statement's section
// rules when they place the line) the current column is its period
// activity and the year-to-date column its balance; for a balance-sheet account both are its balance,
// and when the header asks for prior-month balances its second pair shows
// the balance less the period activity.  The second pair of columns can be
// chosen at print time: year to date (the default), prior month (balance
// less period activity, for every account), budget to date (the budget
// file's fiscal months 1 to the current one), the variance to budget
// (year to date less budget to date, and that difference as a percentage
// of the budget), or last year beside this year: the same month a year
// earlier, its year to date, or the variance between the years (this
// year's year to date less last year's, and that difference as a
// percentage of last year's).  Constant and Input lines hold their own two
// amounts.
//
// Last year's figures come from last year's ledger of the same month,
// read as it stands: a line holds there what its definition holds in that
// chart (an Account line the account of its number, an F/S range the
// accounts then on those F/S lines), so an account that did not exist
// last year counts 0 and one that existed only last year still counts on
// the line that would hold it.  A missing or damaged last-year ledger
// leaves the second pair blank and is named in the check rows; it is
// never counted as zeros.  Last year is the same calendar month a year
// earlier even when its ledger's fiscal year ended in another month (the
// check rows say so); each year's year to date is as its own ledger
// counts it.
//
// The "+/-" code governs only how a line is printed: "-" prints its amounts
// negated, so credit-natured lines (revenue, liabilities, equity) and totals
// such as net income read positive.  The four running totals always hold
// the signed amounts: every amount line adds into all four, a Subtotal
// prints level 1 and clears it, a Total level 2 (clearing 1-2), a Grand
// Total level 3 (clearing 1-3) and a Super Total level 4 (clearing all).
//
// The "%" code n > 0 on a Pointer line loads percentage base n from the
// Pointer's range (its printed amounts, one base per column); on an amount
// or total line it prints the line's printed amount as a percentage of
// base n, each column against its own base.  A base of 0 leaves the
// percentage blank.  Every line is computed before any is printed, so a
// base defined further down the page still serves.
//
// An F/S Range or Pointer names F/S lines ("nn" or "nn-mm") or F/S
// sections ("Liabilities", "Income,Expenses"; fs_sections.h): then it holds
// every account whose F/S line the statement's section rules put in one of
// them, wherever those lines lie.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/budget_file.h"
#include "formats/field_file.h"
#include "formats/fs_sections.h"
#include "formats/ledger_file.h"
#include "formats/report_file.h"

namespace qm {

// The second pair of columns (value columns 3 and 4).
enum class SecondPair {
  kYearToDate = 1,
  kPriorMonth = 2,
  kBudget = 3,
  kVariance = 4,
  kLastYearMonth = 5,   // the same month last year
  kLastYearToDate = 6,  // last year's year to date, to the same month
  kYearVariance = 7,    // this year's year to date less last year's
};
// The choices read from last year's ledger.
inline bool IsLastYearPair(SecondPair pair) {
  return pair == SecondPair::kLastYearMonth || pair == SecondPair::kLastYearToDate || pair == SecondPair::kYearVariance;
}
// The column caption of a second pair ("Year to Date", ...); for last
// year's choices a caption without the month ("Month Last Year"), which a
// printed statement shows as the month and year (SecondPairCaption).
const char* SecondPairName(SecondPair pair);
// The caption a statement prints for the pair: SecondPairName, or for last
// year's choices the month and year of `lastYearPeriod` (MMYY) in the
// longest form that fits `room` characters: "March 1985", "Y-T-D March
// 1985", "Variance to March 1985", down to "3/85", "YTD 3/85", "Var. 3/85".
std::string SecondPairCaption(SecondPair pair, std::string_view lastYearPeriod, size_t room);
// What a balance sheet's second pair shows for the pair chosen: budgets
// are kept for income-statement accounts only, so a budget or its variance
// means nothing against balances; with either chosen (or the prior month)
// a balance sheet shows the prior month's balances.  Year to date stays as
// the ledger header asks (the balance, or the prior month's with its
// switch).  Last year's three choices all show last year's balances (the
// same month last year): a balance is its own year to date, a balance
// sheet beside the one of a year earlier is what a comparative balance
// sheet prints, and a variance of balances without them beside it would
// read as neither.
SecondPair BalanceSheetPair(SecondPair chosen);
// The caption a report file's Text line writes over the second pair: in a
// Text line it stands for the caption of the pair the statement shows.
inline constexpr std::string_view kSecondPairCaption = "Year to Date";

// The amounts a line carries, signed as the ledger keeps them (debits
// positive).  Every column of every choice of second pair is derived from
// these four.
struct LineAmounts {
  double current = 0;
  double yearToDate = 0;
  double priorMonth = 0;
  double budget = 0;
  double lastYearMonth = 0;   // last year's current column, the same month
  double lastYearToDate = 0;  // last year's year-to-date column

  LineAmounts& operator+=(const LineAmounts& o) {
    current += o.current;
    yearToDate += o.yearToDate;
    priorMonth += o.priorMonth;
    budget += o.budget;
    lastYearMonth += o.lastYearMonth;
    lastYearToDate += o.lastYearToDate;
    return *this;
  }
};

struct StatementOptions {
  SecondPair second = SecondPair::kYearToDate;
  bool suppressZeroLines = false;
  std::string reportDate;  // the text that stands for "^" in a heading
  int fiscalMonth = 12;    // the current fiscal month, 1-12 (budget to date)
  // One month of the twelve-month statement (month_columns.h): every
  // account's current column is its period activity and its year to date
  // its balance, whatever its F/S line, and no statement reads as a
  // balance sheet.
  bool monthActivity = false;
};

// A client's ledger of another month than the statements' own (last year's
// for its columns, the fiscal year's months for the twelve-month
// statement), as month_ledgers.h reads it.
struct MonthLedger {
  std::string period;    // MMYY
  std::string fileName;  // C<designation><MMYY>.GL1, as named to the user
  bool present = false;
  std::string problem;  // why it is absent: "no ledger", or the damage found
  LedgerHeader header;
  std::vector<AccountRecord> accounts;  // records 2.. in use, in file order
};

// Everything a statement is made from.
struct StatementSources {
  LedgerHeader header;
  std::vector<AccountRecord> accounts;               // records 2..L in use, in file order
  std::vector<ReportLineRecord> lines;               // the report file's lines in use, in file order
  std::vector<FieldRecord> fields;                   // field record n is fields[n - 1]
  std::optional<std::vector<BudgetRecord>> budgets;  // nullopt: no budget file
  std::array<std::string, 100> fsLineNames{};        // [n] the F/S line file's name of line n ("" none)
  // Amounts typed for Input lines, by index into `lines` (absent: the
  // line's own amounts).
  std::vector<std::optional<std::pair<double, double>>> inputs;
  // Which F/S lines are the balance sheet's (assets, liabilities, equity)
  // and which the income statement's: the installation's rules for the
  // standard statements; without ranges the ledger header's first
  // income-statement line decides, as for a report file.
  FsSectionRules sections;
  // Last year's ledger of the same month, for last year's choices of
  // second pair (nullopt: not read, which leaves those columns blank).
  std::optional<MonthLedger> lastYear;
};

// The section the statement's rules put F/S line `fsLine` in.
FsSection SectionOfLine(const StatementSources& sources, int fsLine);
// Whether an account is the balance sheet's: its F/S line in assets,
// liabilities or equity.
bool OnBalanceSheet(const StatementSources& sources, const AccountRecord& account);

// One account's part in a line, for the drill-down.
struct LineAccount {
  int account = 0;  // index into StatementSources::accounts
  // Last year's amounts are the account of the same number, when the line
  // held it last year.
  LineAmounts amounts;
};

struct ComputedLine {
  int index = 0;  // into StatementSources::lines
  int page = 0;
  int line = 0;
  int level = 0;
  std::string description;
  bool amountLine = false;  // Constant, Input, Account, F/S Range, Mult. ranges
  bool totalLine = false;   // Subtotal ... Super Total
  // What the second pair of this line shows: the choice, or on a balance
  // sheet BalanceSheetPair of it.
  SecondPair second = SecondPair::kYearToDate;
  LineAmounts amounts;  // signed
  // The printed values of the four value columns (1 current, 2 current %,
  // 3 second pair, 4 its %), sign applied; nullopt: blank.
  std::array<std::optional<double>, 5> column{};
  bool printed = true;  // false: left out (zero line, Pointer without field, ...)
  std::vector<LineAccount> accounts;
  // Last year's accounts the line held whose numbers it does not hold this
  // year (`account` indexes StatementSources::lastYear->accounts), with
  // only last year's amounts.
  std::vector<LineAccount> lastYearOnly;
};

struct StatementProblem {
  int page = 0;
  int line = 0;
  std::string text;
};

// A statement: a run of pages under one first heading line.
struct StatementCheck {
  int firstPage = 0;
  int lastPage = 0;
  std::string title;
  bool balanceSheet = false;               // it holds balance-sheet accounts
  std::vector<int> missing;                // accounts with an amount that no line holds
  std::vector<std::pair<int, int>> twice;  // (account, lines holding it) for two or more
  double outOfBalance = 0;                 // balance sheets: the signed sum of its amount lines
  bool foots() const { return missing.empty() && twice.empty(); }
  bool balances() const;
};

struct StatementPage {
  int page = 0;  // the report file's page number
  int width = 80;
  std::vector<std::string> rows;
  // For each row, the computed line printed on it (-1: none).
  std::vector<int> rowLine;
};

struct Statement {
  std::vector<ComputedLine> lines;
  std::vector<StatementCheck> checks;
  std::vector<StatementProblem> problems;
  std::vector<StatementPage> pages;
  // What the check rows say of last year's ledger: missing or damaged (the
  // columns it would fill print blank), its fiscal year ending in another
  // month.
  std::vector<std::string> ledgerNotes;
  bool lastYearBlank = false;  // last year's columns were asked for and print blank
  bool lastYearFoots = true;   // last year's accounts each on one line of each statement
  // The checks and problems as printed after the last page.
  std::vector<std::string> checkRows;
  bool foots() const;
  bool balances() const;
};

// The amount a line's (or an account's) second pair shows, signed as the
// ledger keeps it.
double SecondPairAmount(const LineAmounts& amounts, SecondPair pair);

// The amounts of one account as the columns read them, a balance-sheet or
// an income-statement account as `sections` place its F/S line.
LineAmounts AccountAmounts(const AccountRecord& account, const LedgerHeader& header,
                           const std::optional<std::vector<BudgetRecord>>& budgets, int fiscalMonth,
                           const FsSectionRules& sections = {});

// An F/S range "nn" or "nn-mm" (lines 0-99; 0 holds the accounts without
// an F/S line); nullopt when it does not parse.
std::optional<std::pair<int, int>> ParseFsRange(std::string_view text);
// A list of account ranges "1000-1099,1200-1250" (single accounts allowed),
// each bound padded to 10 characters; nullopt when a part does not parse.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseAccountRanges(std::string_view text);

// The fiscal month (1-12) of calendar month `month` for a fiscal year that
// ends in `fiscalYearEndMonth`.
int FiscalMonthOf(int month, int fiscalYearEndMonth);

// Computes every line, then lays out the pages and the checks.  The
// standard statements (standard_statements.h) are computed here too, once
// made.
Statement ComputeStatement(const StatementSources& sources, const StatementOptions& options);

}  // namespace qm
