/*
 * Computes financial statements from report lines, field layouts and a ledger, and can build a
 * standard set of report lines when a client has none of its own. ComputeStatement groups pages
 * into statements, finds the accounts of each line, sums amounts in line order, adds percentages,
 * checks the result and lays out printed rows. MakeStandardStatements must run before it, since it
 * replaces the lines and fields that the computation reads. Amounts keep the ledger's sign
 * throughout, and a line's own sign is applied only to its printed columns.
 */
#include "statements/statement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "records/picture.h"

namespace qm {
namespace {

// Half a cent. Sums of doubles rarely come to exactly 0, so anything smaller counts as zero, while
// a true difference of 0.01 does not.
constexpr double kCent = 0.005;
constexpr int kDefaultWidth = 80;
// One running total for each kind of total line: subtotal, total, grand total and super total.
constexpr int kLevels = 4;

std::string Trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool IsZero(double v) { return std::fabs(v) < kCent; }

// Accepts one to three digits with blanks around them, so the value cannot overflow. On failure
// *value is left untouched.
bool ParseNumber(std::string_view text, int* value) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 3) return false;
  int v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Brings a number to the fixed length of the stored account numbers, cutting or filling with
// blanks on the right, so that lookups and range comparisons can work on plain strings.
std::string PadAccount(std::string_view number) {
  std::string n(number.substr(0, kAccountNumberLength));
  n.resize(kAccountNumberLength, ' ');
  return n;
}

// A field file picture as the number picture that prints it: a leading "$"
// prints directly in front of the first digit (and keeps its position), and
// a sign place follows, so a negative amount prints with a trailing "-".
std::string ColumnPicture(const FieldRecord& field, int c) {
  // For example "$#,###,###.##" becomes "$$,###,###.##-".
  std::string picture = PictureProper(field.Format(c));
  // A blank picture still prints: columns 2 and 4 hold percentages and get one decimal, the others
  // an amount.
  if (picture.empty()) picture = c == 2 || c == 4 ? "###.#" : "##,###,###.##";
  if (picture.size() >= 2 && picture[0] == '$' && picture[1] == '#') picture[1] = '$';
  return picture + "-";
}

// The columns of a field record with a tab above 0, by ascending tab (equal
// tabs keep their column order).
std::vector<int> ColumnOrder(const FieldRecord& field) {
  // Callers print the columns in this order because RowBuilder starts a new row whenever a
  // position goes backwards. Tabs of 44 for column 1 and 20 for column 3 give 3, 1.
  std::vector<int> order;
  for (int c = 1; c <= kValueColumns; ++c)
    if (field.Tab(c) > 0) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return field.Tab(a) < field.Tab(b); });
  return order;
}

// Builds printed rows: text goes to a print position (1-based); a position
// the row has already passed ends the row and continues on the next.
class RowBuilder {
 public:
  // With 10 characters in the row, position 11 continues directly and position 5 starts a new row.
  // Positions below 1 count as 1.
  void At(int position, std::string_view text) {
    const size_t column = static_cast<size_t>(std::max(position, 1) - 1);
    if (current_.size() > column) Flush();
    current_.resize(column, ' ');
    current_ += text;
    used_ = true;
  }
  void Flush() {
    rows_.push_back(TrimRight(current_));
    current_.clear();
    used_ = false;
  }
  // Gives at least one row, an empty one if nothing was placed, so a printed line always takes up
  // space on the page. The rows are moved out, so call it once, at the end.
  std::vector<std::string> Take() {
    if (used_ || rows_.empty()) Flush();
    return std::move(rows_);
  }

 private:
  std::vector<std::string> rows_;
  std::string current_;
  bool used_ = false;
};

std::string Centred(std::string_view text, int width) {
  // A 20-character text on a width of 80 gets 30 blanks. A text wider than the page starts at the
  // left edge and is not cut.
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return TrimRight(std::string(static_cast<size_t>(pad), ' ') + std::string(text));
}

std::string Money(double v) { return FormatPicture("$$##,###,###.##-", v); }

// The accounts of a statement: a run of pages under one first heading line.
struct Group {
  int firstPage = 0;
  int lastPage = 0;
  std::string title;
  // Set from the accounts the lines hold, not from the title.
  bool balanceSheet = false;
};

// The first non-blank heading text of a page, before its "*" or "^": what
// the statement is called.
std::string FirstHeading(const ReportLineRecord& heading) {
  // Tries the description first, then the two data halves. "As of ^" gives "As of", and a text
  // that is only "^" counts as blank.
  for (int t = 0; t < 3; ++t) {
    std::string text = TextBeforeStar(t == 0 ? heading.Description() : heading.DataHalf(t));
    text = Trim(text.substr(0, text.find('^')));
    if (!text.empty()) return text;
  }
  return "";
}

// Pointer lines select accounts too but are left out: they only measure a percentage base, and
// counting them would report their accounts as standing on two lines.
bool IsHoldingLevel(int level) { return level == kLineAccount || level == kLineFsRange || level == kLineAccountRanges; }

}  // namespace

const char* SecondPairName(SecondPair pair) {
  switch (pair) {
    case SecondPair::kPriorMonth:
      return "Prior Month";
    case SecondPair::kBudget:
      return "Budget to Date";
    case SecondPair::kVariance:
      return "Variance to Budget";
    case SecondPair::kYearToDate:
      break;
  }
  return "Year to Date";
}

// Only a balance sheet can be out of balance; any other statement passes.
bool StatementCheck::balances() const { return !balanceSheet || IsZero(outOfBalance); }

bool Statement::foots() const {
  // Also true when there are no checks at all, as with a report file that has no lines in use.
  return std::all_of(checks.begin(), checks.end(), [](const StatementCheck& c) { return c.foots(); });
}

bool Statement::balances() const {
  return std::all_of(checks.begin(), checks.end(), [](const StatementCheck& c) { return c.balances(); });
}

// Gives the month's place in the fiscal year. With a year ending in June, July is (7 - 6 + 11) %
// 12 + 1 = 1 and June is 12. Adding 11 keeps the dividend from going below 0. A year end out of
// range counts as December, and a month out of range gives 12.
int FiscalMonthOf(int month, int fiscalYearEndMonth) {
  if (fiscalYearEndMonth < 1 || fiscalYearEndMonth > 12) fiscalYearEndMonth = 12;
  if (month < 1 || month > 12) return 12;
  return (month - fiscalYearEndMonth + 11) % 12 + 1;
}

// With a balance of 1000 and a period activity of 200, a balance-sheet account reads 1000 now and
// 800 the month before, while an income account reads 200 for the period and 1000 to date. When
// the ledger asks for prior month balances, the balance-sheet account shows 800 as its year to
// date too.
LineAmounts AccountAmounts(const AccountRecord& account, const LedgerHeader& header,
                           const std::optional<std::vector<BudgetRecord>>& budgets, int fiscalMonth) {
  LineAmounts a;
  const double balance = account.Balance();
  const double activity = account.PeriodActivity();
  const bool incomeStatement = !account.IsBalanceSheet(header.FirstIncomeStatementLine());
  a.current = incomeStatement ? activity : balance;
  a.priorMonth = balance - activity;
  a.yearToDate = !incomeStatement && header.PriorMonthBalances() ? a.priorMonth : balance;
  if (budgets) {
    const std::string number = account.AccountNumber();
    // The binary search needs the budget records in ascending order of account number. An account
    // that is not found, or whose record is a deletion marker, keeps a budget of 0.
    const auto found =
        std::lower_bound(budgets->begin(), budgets->end(), number,
                         [](const BudgetRecord& b, const std::string& n) { return b.BudgetAccount() < n; });
    if (found != budgets->end() && found->BudgetAccount() == number && !found->IsDeletionMarker()) {
      // The budget is the sum from the first fiscal month through this one, held within the months
      // a record has.
      const int months = std::clamp(fiscalMonth, 1, kBudgetMonths);
      for (int m = 1; m <= months; ++m) a.budget += found->MonthBudget(m);
    }
  }
  return a;
}

// "20-39" gives 20 and 39, and "7" gives 7 and 7. An empty side ("20-"), a falling range ("39-20")
// and a number above 99 are refused.
std::optional<std::pair<int, int>> ParseFsRange(std::string_view text) {
  const std::string t = Trim(TextBeforeStar(text));
  const size_t dash = t.find('-');
  int from = 0;
  int to = 0;
  if (dash == std::string::npos) {
    if (!ParseNumber(t, &from)) return std::nullopt;
    to = from;
  } else if (!ParseNumber(std::string_view(t).substr(0, dash), &from) ||
             !ParseNumber(std::string_view(t).substr(dash + 1), &to)) {
    return std::nullopt;
  }
  if (from > 99 || to > 99 || to < from) return std::nullopt;
  return std::make_pair(from, to);
}

// "100-199, 250" gives two pairs, 100 to 199 and 250 to 250, each end padded to full length. One
// bad part refuses the whole list, and so does an empty text.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseAccountRanges(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> ranges;
  size_t at = 0;
  const std::string t(text);
  while (at <= t.size()) {
    size_t comma = t.find(',', at);
    if (comma == std::string::npos) comma = t.size();
    const std::string part = Trim(std::string_view(t).substr(at, comma - at));
    at = comma + 1;
    if (part.empty()) {
      // Nothing after the last comma is allowed, so "100," reads as "100".
      if (comma == t.size()) break;
      return std::nullopt;  // ",," or a leading comma
    }
    const size_t dash = part.find('-');
    std::string from = Trim(part.substr(0, dash));
    std::string to = dash == std::string::npos ? from : Trim(part.substr(dash + 1));
    if (from.empty() || to.empty() || from.size() > kAccountNumberLength || to.size() > kAccountNumberLength ||
        to.find('-') != std::string::npos)
      return std::nullopt;
    from = PadAccount(from);
    to = PadAccount(to);
    // Compared after padding, thus as text: "90" is above "100", and "90-100" is refused.
    if (to < from) return std::nullopt;
    ranges.emplace_back(from, to);
  }
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

// Works in stages that depend on each other: the page groups, the accounts of each line, the
// amounts with running totals, the percentages, the checks, and last the printed rows. The sources
// are only read. A faulty report line is recorded as a problem and does not stop the computation.
Statement ComputeStatement(const StatementSources& s, const StatementOptions& options) {
  Statement out;
  const int fieldCount = static_cast<int>(s.fields.size());
  const int firstIncome = s.header.FirstIncomeStatementLine();
  auto problem = [&](const ReportLineRecord& r, std::string text) {
    out.problems.push_back({r.Page(), r.Line(), std::move(text)});
  };

  // The statements: runs of pages under one first heading line.
  std::vector<Group> groups;
  std::map<int, int> groupOfPage;
  std::map<int, const ReportLineRecord*> headingOfPage;
  for (const ReportLineRecord& r : s.lines) {
    if (!r.InUse()) continue;
    if (r.Line() == 0 && r.Level() == kLineHeading && !headingOfPage.count(r.Page())) headingOfPage[r.Page()] = &r;
  }
  for (const ReportLineRecord& r : s.lines) {
    if (!r.InUse() || groupOfPage.count(r.Page())) continue;
    const auto heading = headingOfPage.find(r.Page());
    const std::string title = heading == headingOfPage.end() ? "" : FirstHeading(*heading->second);
    // Pages 1 and 2 both headed "BALANCE SHEET" make one statement, and a page 3 with another
    // title starts the next. A page without a heading belongs to the statement before it.
    if (groups.empty() || (heading != headingOfPage.end() && title != groups.back().title)) {
      groups.push_back({r.Page(), r.Page(), title, false});
    }
    groups.back().lastPage = r.Page();
    groupOfPage[r.Page()] = static_cast<int>(groups.size()) - 1;
  }

  std::map<std::string, int> accountByNumber;
  // emplace keeps the first account when a number occurs twice.
  for (size_t a = 0; a < s.accounts.size(); ++a) accountByNumber.emplace(s.accounts[a].AccountNumber(), int(a));

  // The accounts each line holds.
  std::vector<std::vector<int>> held(s.lines.size());
  std::vector<bool> badLine(s.lines.size(), false);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (!r.InUse() || r.Line() == 0) continue;
    const int level = r.Level();
    if (level == kLineAccount) {
      const std::string number = Trim(TextBeforeStar(r.DataHalf(1)));
      const auto found = accountByNumber.find(PadAccount(number));
      if (number.empty()) {
        problem(r, "no account number");
        badLine[i] = true;
      } else if (found == accountByNumber.end()) {
        problem(r, "account " + number + " is not in the chart");
      } else {
        held[i].push_back(found->second);
      }
    } else if (level == kLineFsRange || level == kLinePointer) {
      // A Pointer line collects its accounts in the same way as an F/S range, but they never reach
      // the running totals.
      const auto range = ParseFsRange(r.DataHalf(1));
      if (!range) {
        problem(r, "the F/S line range \"" + Trim(TextBeforeStar(r.DataHalf(1))) + "\" does not parse");
        badLine[i] = true;
      } else {
        for (size_t a = 0; a < s.accounts.size(); ++a) {
          const int fs = s.accounts[a].FsLine();
          if (fs >= range->first && fs <= range->second) held[i].push_back(static_cast<int>(a));
        }
      }
    } else if (level == kLineAccountRanges) {
      // The two halves are joined with a comma unless one of them already ends or begins at a
      // separator: "100-199" and "300" give "100-199,300", while "100-" and "199" give "100-199".
      std::string list;
      for (int half = 1; half <= 2; ++half) {
        const std::string part = Trim(TextBeforeStar(r.DataHalf(half)));
        if (part.empty()) continue;
        // A range may run on from the first half into the second.
        if (!list.empty() && list.back() != ',' && list.back() != '-' && part.front() != ',' && part.front() != '-')
          list += ',';
        list += part;
      }
      const auto ranges = ParseAccountRanges(list);
      if (!ranges) {
        problem(r, "the account ranges \"" + list + "\" do not parse");
        badLine[i] = true;
      } else {
        for (size_t a = 0; a < s.accounts.size(); ++a) {
          const std::string number = s.accounts[a].AccountNumber();
          for (const auto& [from, to] : *ranges)
            if (number >= from && number <= to) {
              held[i].push_back(static_cast<int>(a));
              // An account inside two overlapping ranges is held once by the line, so its amount
              // is not doubled.
              break;
            }
        }
      }
    }
    // One balance-sheet account on a holding line makes the whole statement a balance sheet. This
    // has to be settled for every line before the amounts are taken, since a later line can change
    // how an earlier one reads its accounts.
    if (IsHoldingLevel(level))
      for (const int a : held[i])
        if (s.accounts[static_cast<size_t>(a)].IsBalanceSheet(firstIncome))
          groups[static_cast<size_t>(groupOfPage[r.Page()])].balanceSheet = true;
  }

  // First pass: every line's amounts and the running totals.
  std::vector<LineAmounts> accountAmounts;
  accountAmounts.reserve(s.accounts.size());
  for (const AccountRecord& a : s.accounts)
    accountAmounts.push_back(AccountAmounts(a, s.header, s.budgets, options.fiscalMonth));
  // On a balance sheet every account reads as a balance-sheet account: the
  // year's income carried into the equity is its balance to date.
  auto amountsIn = [&](int account, bool balanceSheet) {
    // Works on a copy, because the same account can stand on both statements. An income account
    // with a balance of 500 and an activity of 80 reads 80 on the income statement and 500 on the
    // balance sheet.
    LineAmounts a = accountAmounts[static_cast<size_t>(account)];
    const AccountRecord& record = s.accounts[static_cast<size_t>(account)];
    if (balanceSheet && !record.IsBalanceSheet(firstIncome)) {
      a.current = record.Balance();
      a.yearToDate = s.header.PriorMonthBalances() ? a.priorMonth : record.Balance();
    }
    return a;
  };

  // Indexed 1 to 4 by kind of total; element 0 is not used.
  std::array<LineAmounts, kLevels + 1> level{};
  std::map<int, std::array<double, 2>> bases;  // base n -> printed columns 1 and 3
  // Without a budget file every budget amount stays 0, which would look like real figures, hence
  // the problem below. Its page 0 makes it print without a page and line.
  bool budgetsWanted = options.second == SecondPair::kBudget || options.second == SecondPair::kVariance;
  if (budgetsWanted && !s.budgets)
    out.problems.push_back({0, 0, "the client has no budget file: the budget columns show 0"});

  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (!r.InUse()) continue;
    ComputedLine c;
    c.index = static_cast<int>(i);
    c.page = r.Page();
    c.line = r.Line();
    c.level = r.Level();
    c.description = TrimRight(TextBeforeStar(r.Description()));
    if (r.Line() == 0) {
      if (r.Level() != kLineHeading)
        problem(r, "line 0 holds the page heading, not a line of type " + std::to_string(r.Level()));
      continue;
    }
    const bool balanceSheet = groups[static_cast<size_t>(groupOfPage[r.Page()])].balanceSheet;
    switch (r.Level()) {
      case kLineConstant:
      case kLineInput: {
        double a1 = r.Amount1();
        double a2 = r.Amount2();
        // Entered values are matched to lines by index and replace the amounts stored in the
        // report file. A list shorter than the lines is allowed.
        if (r.Level() == kLineInput && i < s.inputs.size() && s.inputs[i]) std::tie(a1, a2) = *s.inputs[i];
        // The second amount stands for year to date, prior month and budget alike, so it shows
        // whichever pair is chosen, and a variance on such a line is 0.
        c.amounts = {a1, a2, a2, a2};
        c.amountLine = true;
        break;
      }
      case kLineAccount:
      case kLineFsRange:
      case kLineAccountRanges:
      case kLinePointer:
        for (const int a : held[i]) {
          const LineAmounts amounts = amountsIn(a, balanceSheet);
          c.amounts += amounts;
          c.accounts.push_back({a, amounts});
        }
        // A Pointer line keeps its sum for the percentage base and stays out of the running
        // totals.
        c.amountLine = r.Level() != kLinePointer;
        if (r.Level() == kLineAccount && !held[i].empty())
          c.description = TrimRight(s.accounts[static_cast<size_t>(held[i][0])].AccountName());
        // A blank description takes the name of the first F/S line in the range. A range that did
        // not parse has already been reported and gets no name.
        if (r.Level() == kLineFsRange && Trim(c.description).empty() && !badLine[i]) {
          const auto range = ParseFsRange(r.DataHalf(1));
          if (range && range->first >= 0 && range->first < 100)
            c.description = TrimRight(s.fsLineNames[static_cast<size_t>(range->first)]);
        }
        break;
      case kLineSubtotal:
      case kLineTotal:
      case kLineGrandTotal:
      case kLineSuperTotal: {
        // Maps the four total types to 1 to 4, which relies on their type numbers following one
        // another in this order.
        const int k = r.Level() - kLineSubtotal + 1;
        c.amounts = level[static_cast<size_t>(k)];
        c.totalLine = true;
        // A total clears its own level and those below it. After details of 100 and 50, a subtotal
        // shows 150; after a further 30 the next subtotal shows 30, and a total then shows 180.
        for (int clear = 1; clear <= k; ++clear) level[static_cast<size_t>(clear)] = {};
        break;
      }
      case kLineTotalLine:
      case kLineText:
        break;
      case kLineHeading:
        problem(r, "a Heading stands on line " + std::to_string(r.Line()) + "; headings belong on line 0");
        c.printed = false;
        break;
      default:
        problem(r, "unknown line type " + std::to_string(r.Level()));
        c.printed = false;
        break;
    }
    // Each amount goes into all four levels at once. Total lines therefore add nothing themselves,
    // or the details would count twice.
    if (c.amountLine)
      for (int k = 1; k <= kLevels; ++k) level[static_cast<size_t>(k)] += c.amounts;

    // The line is still computed and still counts in the totals; only its layout is lacking when
    // it is printed.
    if (r.Level() >= kLineConstant && r.Level() <= kLineTotalLine && r.FieldNo() > fieldCount) {
      problem(r, "field record " + std::to_string(r.FieldNo()) + " is not in the field file (it holds " +
                     std::to_string(fieldCount) + ")");
    }

    // The printed values (sign applied), before the percentages.
    if (c.amountLine || c.totalLine || r.Level() == kLinePointer) {
      // The sign turns the printed value only. A liability of -500 prints as 500 with "-", yet the
      // totals and the balance check go on using -500.
      const double sign = r.Sign() == '-' ? -1 : 1;
      c.column[1] = sign * c.amounts.current;
      switch (options.second) {
        case SecondPair::kYearToDate:
          c.column[3] = sign * c.amounts.yearToDate;
          break;
        case SecondPair::kPriorMonth:
          c.column[3] = sign * c.amounts.priorMonth;
          break;
        case SecondPair::kBudget:
          c.column[3] = sign * c.amounts.budget;
          break;
        case SecondPair::kVariance:
          c.column[3] = sign * (c.amounts.yearToDate - c.amounts.budget);
          // Dividing by the size of the budget keeps the percentage on the same side as the
          // variance: 900 against a budget of 1000 gives -100 and -10.0. With no budget the
          // percentage stays empty.
          if (!IsZero(c.amounts.budget)) c.column[4] = *c.column[3] / std::fabs(c.amounts.budget) * 100;
          break;
      }
      if (r.Level() == kLinePointer) {
        // Bases hold the signed, printed values, and a later Pointer line with the same number
        // replaces the earlier one.
        if (r.Percent() > 0) bases[r.Percent()] = {*c.column[1], *c.column[3]};
        // Without a field record a Pointer line does its work unseen.
        c.printed = r.FieldNo() > 0;
      }
    }
    out.lines.push_back(std::move(c));
  }

  // Second pass: the percentages, once every base is known.
  for (ComputedLine& c : out.lines) {
    // The index leads back to the report line, because headings and unused lines have no computed
    // line and the two lists do not run in step.
    const ReportLineRecord& r = s.lines[static_cast<size_t>(c.index)];
    if (!(c.amountLine || c.totalLine || c.level == kLinePointer) || r.Percent() == 0) continue;
    const auto base = bases.find(r.Percent());
    if (base == bases.end()) {
      problem(r, "percentage base " + std::to_string(r.Percent()) + " is set by no Pointer line");
      continue;
    }
    // A line of 200 on a base of 1000 gives 20.0. A base of zero leaves the percentage empty, and
    // it prints as blanks.
    if (!IsZero(base->second[0])) c.column[2] = *c.column[1] / base->second[0] * 100;
    // Under variance, column 4 already holds the percentage of the budget and must not be
    // overwritten.
    if (options.second != SecondPair::kVariance && !IsZero(base->second[1]))
      c.column[4] = *c.column[3] / base->second[1] * 100;
  }
  // This changes printing only. The totals were summed before, and the checks below still count
  // the hidden lines.
  if (options.suppressZeroLines)
    for (ComputedLine& c : out.lines)
      if ((c.amountLine || c.totalLine) && IsZero(c.column[1].value_or(0)) && IsZero(c.column[3].value_or(0)))
        c.printed = false;

  // The checks of each statement.
  std::vector<double> amountsOf(s.accounts.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    StatementCheck check;
    check.firstPage = groups[g].firstPage;
    check.lastPage = groups[g].lastPage;
    check.title = groups[g].title;
    check.balanceSheet = groups[g].balanceSheet;
    // Counts afresh for each statement, since an account may rightly stand on both the balance
    // sheet and the income statement.
    std::vector<int> count(s.accounts.size(), 0);
    for (const ComputedLine& c : out.lines) {
      if (groupOfPage[c.page] != static_cast<int>(g)) continue;
      if (IsHoldingLevel(c.level))
        for (const LineAccount& a : c.accounts) ++count[static_cast<size_t>(a.account)];
      // Debits and credits carry opposite signs, so the amount lines of a complete balance sheet
      // sum to 0: assets of 1000, liabilities of -600 and equity of -400. Total lines are left out
      // because they repeat these amounts.
      if (check.balanceSheet && c.amountLine) check.outOfBalance += c.amounts.current;
    }
    for (size_t a = 0; a < s.accounts.size(); ++a) {
      const AccountRecord& account = s.accounts[a];
      if (IsZero(account.Balance()) && IsZero(account.PeriodActivity())) continue;
      // An income statement need not hold balance-sheet accounts, but a balance sheet must hold
      // every account, income included, or it could not balance.
      if (!check.balanceSheet && account.IsBalanceSheet(firstIncome)) continue;
      if (count[a] == 0) check.missing.push_back(static_cast<int>(a));
      if (count[a] >= 2) check.twice.emplace_back(static_cast<int>(a), count[a]);
    }
    out.checks.push_back(std::move(check));
  }

  // The pages.
  std::map<int, std::vector<int>> linesOfPage;  // page -> indexes into out.lines
  // The map puts the pages in ascending order. A page with nothing but its heading has no computed
  // line and so is not printed.
  for (size_t k = 0; k < out.lines.size(); ++k) linesOfPage[out.lines[k].page].push_back(static_cast<int>(k));
  for (const auto& [pageNo, lineIndexes] : linesOfPage) {
    StatementPage page;
    page.page = pageNo;
    const auto heading = headingOfPage.find(pageNo);
    // Rows and their line indexes must grow together; -1 marks a row that belongs to no report
    // line.
    auto addRow = [&](std::string row, int line) {
      page.rows.push_back(std::move(row));
      page.rowLine.push_back(line);
    };
    if (heading != headingOfPage.end()) {
      const ReportLineRecord& h = *heading->second;
      // On a heading record the field number is the page width, and a sign of "Y" asks for the
      // company name on top.
      page.width = h.FieldNo() > 0 ? h.FieldNo() : kDefaultWidth;
      if (h.Sign() == 'Y') addRow(Centred(TrimRight(s.header.CompanyName()), page.width), -1);
      for (int t = 0; t < 3; ++t) {
        const std::string text = t == 0 ? h.Description() : h.DataHalf(t);
        const std::optional<std::string> shown = HeadingLineText(text, options.reportDate);
        if (shown) addRow(Centred(TrimRight(*shown), page.width), -1);
      }
    } else {
      page.width = kDefaultWidth;
      addRow("", -1);
    }
    addRow("", -1);
    addRow("", -1);
    // Line numbers count from below the heading rows, so this count has to be taken before any
    // line is added.
    const int head = static_cast<int>(page.rows.size());
    int skipped = 0;
    for (const int k : lineIndexes) {
      const ComputedLine& c = out.lines[static_cast<size_t>(k)];
      const ReportLineRecord& r = s.lines[static_cast<size_t>(c.index)];
      if (!c.printed) {
        // Each line dropped for being zero moves the lines below it up by one. Lines unprinted for
        // other reasons leave their gap.
        if (options.suppressZeroLines && (c.amountLine || c.totalLine)) ++skipped;
        continue;
      }
      const int target = head + std::max(1, c.line - skipped);
      while (static_cast<int>(page.rows.size()) < target - 1) addRow("", -1);
      RowBuilder row;
      const int fieldNo = r.FieldNo();
      const bool hasField = fieldNo >= 1 && fieldNo <= fieldCount;
      if (c.level == kLineText) {
        std::string text = TextBeforeStar(r.Data());
        // On a text line the field number is the print position, not a field record.
        row.At(r.FieldNo(), TrimRight(text));
      } else if (c.level == kLineTotalLine) {
        if (!hasField) continue;
        // Each rule is as wide as its column's picture, so it lies exactly under the figures: "="
        // for a sign of "G", otherwise "-".
        const FieldRecord& field = s.fields[static_cast<size_t>(fieldNo - 1)];
        for (const int col : ColumnOrder(field))
          row.At(field.Tab(col), std::string(static_cast<size_t>(PictureWidth(ColumnPicture(field, col))),
                                             r.Sign() == 'G' ? '=' : '-'));
      } else if (!hasField) {
        if (fieldNo == 0) continue;  // a line kept out of print
        row.At(1, c.description);    // what it can: the description, no layout
      } else {
        const FieldRecord& field = s.fields[static_cast<size_t>(fieldNo - 1)];
        if (!Trim(c.description).empty()) row.At(field.DescTab(), c.description);
        for (const int col : ColumnOrder(field)) {
          const std::string picture = ColumnPicture(field, col);
          // An empty value still prints blanks over the width of its picture, so that it takes the
          // same place in the row as a figure would.
          const std::optional<double> v = c.column[static_cast<size_t>(col)];
          row.At(field.Tab(col),
                 v ? FormatPicture(picture, *v) : std::string(static_cast<size_t>(PictureWidth(picture)), ' '));
        }
      }
      // Every row a wrapped line produced points back to the same computed line.
      for (std::string& text : row.Take()) addRow(std::move(text), k);
    }
    out.pages.push_back(std::move(page));
  }

  // The checks and problems, after the last page.
  std::vector<std::string>& rows = out.checkRows;
  rows.push_back("Statement checks");
  rows.push_back("");
  auto accountText = [&](int a) {
    const AccountRecord& account = s.accounts[static_cast<size_t>(a)];
    return "    " + account.AccountNumber() + " " + account.AccountName() + " " + Money(account.Balance());
  };
  for (const StatementCheck& check : out.checks) {
    const std::string pages = check.firstPage == check.lastPage
                                  ? "page " + std::to_string(check.firstPage)
                                  : "pages " + std::to_string(check.firstPage) + "-" + std::to_string(check.lastPage);
    rows.push_back((check.title.empty() ? std::string("Statement") : check.title) + " (" + pages + ")");
    // An account that is missing or doubled is listed with its balance, so the difference can be
    // traced from the printed page.
    if (check.foots()) {
      rows.push_back("  Every account with a balance or period activity is on one line.");
    } else {
      if (!check.missing.empty()) {
        rows.push_back("  Accounts on no line of the statement:");
        for (const int a : check.missing) rows.push_back(accountText(a));
      }
      if (!check.twice.empty()) {
        rows.push_back("  Accounts on more than one line:");
        for (const auto& [a, n] : check.twice) rows.push_back(accountText(a) + "  on " + std::to_string(n) + " lines");
      }
    }
    if (check.balanceSheet) {
      if (check.balances())
        rows.push_back("  Assets equal liabilities and equity.");
      else
        rows.push_back("  OUT OF BALANCE: assets less liabilities and equity = " + Money(check.outOfBalance));
    }
    rows.push_back("");
  }
  if (!out.problems.empty()) {
    rows.push_back("Problems in the report file:");
    for (const StatementProblem& p : out.problems)
      rows.push_back(p.page == 0
                         ? "  " + p.text
                         : "  Page " + std::to_string(p.page) + " line " + std::to_string(p.line) + ": " + p.text);
  }
  return out;
}

namespace {

// The field number and the percentage base are stored as single bytes, so both must stay within 0
// to 255.
ReportLineRecord Line(int page, int line, int level, std::string_view description, std::string_view data, int fieldNo,
                      char sign, int percent) {
  ReportLineRecord r = ReportLineRecord::Blank(page, line, level);
  r.SetText(report_fields::kDescription, description);
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, fieldNo);
  r.SetText(report_fields::kSign, std::string(1, sign));
  r.SetByte(report_fields::kPercent, percent);
  return r;
}

// Element 0 of both arrays is a filler, so that columns can be indexed from 1. A tab of 0 keeps a
// column out of print.
FieldRecord Layout(int descTab, std::array<int, 5> tabs, std::array<const char*, 5> pictures) {
  FieldRecord f = FieldRecord::Blank();
  f.SetDescTab(descTab);
  for (int c = 1; c <= kValueColumns; ++c) {
    f.SetTab(c, tabs[static_cast<size_t>(c)]);
    f.SetFormat(c, pictures[static_cast<size_t>(c)]);
  }
  return f;
}

}  // namespace

// A caption row: each text ends at its print position (1-based).
std::string Captions(std::initializer_list<std::pair<int, std::string_view>> texts, int* start) {
  std::string row;
  *start = 1000;
  // "Current" ending at 56 starts at 56 - 7 + 1 = 50, and "Year to Date" ending at 74 starts at
  // 63. The row begins at the smaller, 50, returned in *start for use as the print position of the
  // text line.
  for (const auto& [end, text] : texts) *start = std::min(*start, end - static_cast<int>(text.size()) + 1);
  for (const auto& [end, text] : texts) {
    const size_t at = static_cast<size_t>(end - static_cast<int>(text.size()) + 1 - *start);
    // Fills up to the next caption, which requires the texts to be given from left to right.
    if (row.size() < at) row.resize(at, ' ');
    row += text;
  }
  return row;
}

// Replaces the fields, lines and inputs of the sources with a generated layout. F/S lines below 20
// are assets, 20 to 39 liabilities, and the rest up to the first income line equity; ten lines of
// income follow, and everything after them is expense.
void MakeStandardStatements(StatementSources& s, SecondPair second) {
  const int first = std::clamp(s.header.FirstIncomeStatementLine(), 0, 100);
  // Only F/S lines that some account uses get a line of their own, so the statements carry no
  // empty rows.
  std::array<bool, 100> used{};
  for (const AccountRecord& a : s.accounts) {
    const int fs = a.FsLine();
    if (fs >= 0 && fs < 100) used[static_cast<size_t>(fs)] = true;
  }
  auto name = [&](int fs) {
    const std::string n = Trim(s.fsLineNames[static_cast<size_t>(fs)]);
    if (fs == 0) return std::string("Accounts Without an F/S Line");
    return n.empty() ? "F/S Line " + std::to_string(fs) : n;
  };
  // 1, 2: the balance sheet's detail and totals (the second pair only when
  // it differs from the current column); 3, 4: the income statement's, with
  // percentages of income.
  const bool bsSecond = s.header.PriorMonthBalances() || second != SecondPair::kYearToDate;
  const std::string secondName =
      second == SecondPair::kYearToDate && s.header.PriorMonthBalances() ? "Prior Month" : SecondPairName(second);
  s.fields = {
      Layout(5, {0, 44, 0, bsSecond ? 62 : 0, 0}, {"", "##,###,###.##", "", bsSecond ? "##,###,###.##" : "", ""}),
      Layout(3, {0, 44, 0, bsSecond ? 62 : 0, 0}, {"", "$#,###,###.##", "", bsSecond ? "$#,###,###.##" : "", ""}),
      Layout(5, {0, 36, 50, 58, 72}, {"", "#,###,###.##", "###.#", "#,###,###.##", "###.#"}),
      Layout(3, {0, 36, 50, 58, 72}, {"", "#,###,###.##", "###.#", "#,###,###.##", "###.#"}),
  };
  std::vector<ReportLineRecord>& lines = s.lines;
  lines.clear();
  int page = 1;
  int row = 0;
  auto add = [&](int level, std::string_view description, std::string_view data, int fieldNo, char sign, int percent) {
    lines.push_back(Line(page, ++row, level, description, data, fieldNo, sign, percent));
  };
  auto heading = [&](std::string_view title, std::string_view subtitle) {
    row = 0;
    lines.push_back(Line(page, 0, kLineHeading, title, subtitle, 80, 'Y', 0));
  };
  auto detail = [&](int from, int to, char sign, int fieldNo, int percent) {
    bool any = false;
    for (int fs = from; fs < to; ++fs) {
      if (!used[static_cast<size_t>(fs)]) continue;
      add(kLineFsRange, name(fs), std::to_string(fs), fieldNo, sign, percent);
      any = true;
    }
    return any;
  };

  if (first > 0) {
    // The sections shrink when income starts early: with a first income line of 30, liabilities
    // are 20 to 29 and equity has no lines of its own.
    const int assetsEnd = std::min(20, first);
    const int liabilitiesEnd = std::min(40, first);
    heading("BALANCE SHEET", "As of ^");
    if (bsSecond) {
      int start = 0;
      const std::string captions = Captions({{56, "Current"}, {74, secondName}}, &start);
      add(kLineText, "", captions, start, ' ', 0);
    }
    add(kLineText, "", "ASSETS", 3, ' ', 0);
    detail(0, assetsEnd, '+', 1, 0);
    add(kLineTotalLine, "", "", 2, 'S', 0);
    // A total, not a subtotal: it clears both lower levels, so liabilities and equity start from
    // zero.
    add(kLineTotal, "TOTAL ASSETS", "", 2, '+', 0);
    add(kLineTotalLine, "", "", 2, 'G', 0);
    if (s.header.TwoPageBalanceSheet()) {
      ++page;
      heading("BALANCE SHEET", "As of ^");
    } else {
      // Skips a line number, which prints as a blank row between the two halves.
      ++row;
    }
    add(kLineText, "", "LIABILITIES AND EQUITY", 3, ' ', 0);
    add(kLineText, "", "Liabilities", 3, ' ', 0);
    detail(assetsEnd, liabilitiesEnd, '-', 1, 0);
    add(kLineTotalLine, "", "", 1, 'S', 0);
    add(kLineSubtotal, "Total Liabilities", "", 1, '-', 0);
    add(kLineText, "", "Equity", 3, ' ', 0);
    detail(liabilitiesEnd, first, '-', 1, 0);
    // Carries the year's result into equity. On a balance sheet these income accounts read as
    // their balance to date, and without them assets and equity would differ by the profit.
    add(kLineFsRange, "Net Income (Loss) - Current Year", std::to_string(first) + "-99", 1, '-', 0);
    add(kLineTotalLine, "", "", 1, 'S', 0);
    // Subtotals clear only the first level, so the total below still holds liabilities and equity
    // together.
    add(kLineSubtotal, "Total Equity", "", 1, '-', 0);
    add(kLineTotalLine, "", "", 2, 'S', 0);
    add(kLineTotal, "TOTAL LIABILITIES AND EQUITY", "", 2, '-', 0);
    add(kLineTotalLine, "", "", 2, 'G', 0);
    ++page;
  }

  const int incomeEnd = std::min(first + 10, 100);
  heading("STATEMENT OF INCOME", "For the Period Ended ^");
  add(kLinePointer, "", std::to_string(first) + "-" + std::to_string(std::max(first, incomeEnd - 1)), 0, '-', 1);
  int start = 0;
  const std::string captions =
      Captions({{48, "Current Period"}, {54, "%"}, {70, SecondPairName(second)}, {76, "%"}}, &start);
  add(kLineText, "", captions, start, ' ', 0);
  add(kLineText, "", "INCOME", 3, ' ', 0);
  detail(first, incomeEnd, '-', 3, 1);
  add(kLineTotalLine, "", "", 3, 'S', 0);
  add(kLineSubtotal, "Total Income", "", 4, '-', 1);
  add(kLineText, "", "EXPENSES", 3, ' ', 0);
  detail(incomeEnd, 100, '+', 3, 1);
  add(kLineTotalLine, "", "", 3, 'S', 0);
  add(kLineSubtotal, "Total Expenses", "", 4, '+', 1);
  add(kLineTotalLine, "", "", 4, 'S', 0);
  // Income and expenses have both run into this level with their ledger signs: -1000 and 700 make
  // -300, which the "-" prints as a profit of 300.
  add(kLineTotal, "NET INCOME (LOSS)", "", 4, '-', 1);
  add(kLineTotalLine, "", "", 4, 'G', 0);
  // Inputs are matched to lines by index, so the old ones would land on the wrong lines of the new
  // report.
  s.inputs.clear();
}

}  // namespace qm
