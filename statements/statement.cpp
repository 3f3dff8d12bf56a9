#include "statements/statement.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "statements/month_ledgers.h"
#include "statements/period_captions.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

// One running total for each kind of total line: subtotal, total, grand total and super total.
constexpr int kLevels = 4;

bool ParseNumber(std::string_view text, int* value) {
  const std::string t = TrimBlanks(text);
  if (t.empty() || t.size() > 3) return false;
  int v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The accounts of a statement: a run of pages under one first heading line.
struct Group {
  int firstPage = 0;
  int lastPage = 0;
  std::string title;
  // Set from the accounts the lines hold, not from the title.
  bool balanceSheet = false;
};

// The statements of a report file and the statement each page belongs to.
struct Groups {
  std::vector<Group> groups;
  std::map<int, int> ofPage;  // page -> index into groups
  Group& Of(int page) { return groups[static_cast<size_t>(ofPage.at(page))]; }
};

// A new statement starts at the first page and at each page whose heading
// names another statement than the one before.
Groups FindStatements(const std::vector<ReportLineRecord>& lines, const PageHeadings& headings) {
  Groups g;
  for (const ReportLineRecord& r : lines) {
    if (!r.InUse() || g.ofPage.count(r.Page())) continue;
    const auto heading = headings.find(r.Page());
    const std::string title = heading == headings.end() ? "" : FirstHeading(*heading->second);
    if (g.groups.empty() || (heading != headings.end() && title != g.groups.back().title)) {
      g.groups.push_back({r.Page(), r.Page(), title, false});
    }
    g.groups.back().lastPage = r.Page();
    g.ofPage[r.Page()] = static_cast<int>(g.groups.size()) - 1;
  }
  return g;
}

// The accounts each line holds (indexes into the chart), and the lines
// whose data does not parse.
struct Holdings {
  std::vector<std::vector<int>> held;
  std::vector<bool> bad;
};

class Problems {
 public:
  explicit Problems(std::vector<StatementProblem>& problems) : problems_(problems) {}
  void Add(const ReportLineRecord& r, std::string text) { problems_.push_back({r.Page(), r.Line(), std::move(text)}); }
  void AddGeneral(std::string text) { problems_.push_back({0, 0, std::move(text)}); }

 private:
  std::vector<StatementProblem>& problems_;
};

// An Account line: the one account its data names.
void HoldAccount(const ReportLineRecord& r, const std::map<std::string, int>& accountByNumber, std::vector<int>& held,
                 bool& bad, Problems& problems) {
  const std::string number = TrimBlanks(TextBeforeStar(r.DataHalf(1)));
  const auto found = accountByNumber.find(PadAccount(number));
  if (number.empty()) {
    problems.Add(r, "no account number");
    bad = true;
  } else if (found == accountByNumber.end()) {
    problems.Add(r, "account " + number + " is not in the chart");
  } else {
    held.push_back(found->second);
  }
}

// An F/S Range or Pointer line: every account whose F/S line is in range,
// or in one of the sections it names.
void HoldFsRange(const ReportLineRecord& r, const StatementSources& s, const std::vector<int>& fsLines,
                 std::vector<int>& held, bool& bad, Problems& problems) {
  const std::string data = TrimBlanks(TextBeforeStar(r.DataHalf(1)));
  const auto range = ParseFsRange(data);
  const auto sections = range ? std::nullopt : ParseFsSectionNames(data);
  if (!range && !sections) {
    problems.Add(r, "the F/S line range \"" + data + "\" does not parse");
    bad = true;
    return;
  }
  for (size_t a = 0; a < s.accounts.size(); ++a) {
    const int fs = fsLines[a];
    const bool in = range ? fs >= range->first && fs <= range->second
                          : std::find(sections->begin(), sections->end(), SectionOfLine(s, fs)) != sections->end();
    if (in) held.push_back(static_cast<int>(a));
  }
}

// A Multiple ranges line: every account in one of its ranges, in chart
// order.
void HoldAccountRanges(const ReportLineRecord& r, const std::vector<AccountRecord>& accounts, std::vector<int>& held,
                       bool& bad, Problems& problems) {
  std::string list;
  for (int half = 1; half <= 2; ++half) {
    const std::string part = TrimBlanks(TextBeforeStar(r.DataHalf(half)));
    if (part.empty()) continue;
    // A range may run on from the first half into the second.
    if (!list.empty() && list.back() != ',' && list.back() != '-' && part.front() != ',' && part.front() != '-')
      list += ',';
    list += part;
  }
  const auto ranges = ParseAccountRanges(list);
  if (!ranges) {
    problems.Add(r, "the account ranges \"" + list + "\" do not parse");
    bad = true;
    return;
  }
  for (size_t a = 0; a < accounts.size(); ++a) {
    const std::string number = accounts[a].AccountNumber();
    for (const auto& [from, to] : *ranges)
      if (number >= from && number <= to) {
        held.push_back(static_cast<int>(a));
        break;
      }
  }
}

// The accounts of every line; a statement holding a balance-sheet account
// is a balance sheet.
Holdings FindHeldAccounts(const StatementSources& s, Groups& groups, Problems& problems) {
  std::map<std::string, int> accountByNumber;
  for (size_t a = 0; a < s.accounts.size(); ++a) accountByNumber.emplace(s.accounts[a].AccountNumber(), int(a));
  // Each account's F/S line, read from its text once for all the lines
  // that take accounts by F/S line.
  std::vector<int> fsLines;
  fsLines.reserve(s.accounts.size());
  for (const AccountRecord& a : s.accounts) fsLines.push_back(a.FsLine());
  Holdings h;
  h.held.resize(s.lines.size());
  h.bad.assign(s.lines.size(), false);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (!r.InUse() || r.Line() == 0) continue;
    const int level = r.Level();
    bool bad = false;
    if (level == kLineAccount)
      HoldAccount(r, accountByNumber, h.held[i], bad, problems);
    else if (level == kLineFsRange || level == kLinePointer)
      HoldFsRange(r, s, fsLines, h.held[i], bad, problems);
    else if (level == kLineAccountRanges)
      HoldAccountRanges(r, s.accounts, h.held[i], bad, problems);
    h.bad[i] = bad;
    if (IsHoldingLevel(level))
      for (const int a : h.held[i])
        if (OnBalanceSheet(s, s.accounts[static_cast<size_t>(a)])) groups.Of(r.Page()).balanceSheet = true;
  }
  return h;
}

// Each account's amounts, read once; on a balance sheet every account reads
// as a balance-sheet account: the year's income carried into the equity is
// its balance to date.
class AccountColumns {
 public:
  // `monthActivity`: the twelve-month statement's months, where every
  // account reads its period activity and its balance to date.
  AccountColumns(const StatementSources& s, int fiscalMonth, bool monthActivity = false) : s_(s) {
    amounts_.reserve(s.accounts.size());
    for (const AccountRecord& a : s.accounts) {
      amounts_.push_back(AccountAmounts(a, s.header, s.budgets, fiscalMonth, s.sections));
      if (monthActivity) {
        amounts_.back().current = a.PeriodActivity();
        amounts_.back().yearToDate = a.Balance();
      }
    }
  }
  LineAmounts In(int account, bool balanceSheet) const {
    LineAmounts a = amounts_[static_cast<size_t>(account)];
    const AccountRecord& record = s_.accounts[static_cast<size_t>(account)];
    if (balanceSheet && !OnBalanceSheet(s_, record)) {
      a.current = record.Balance();
      a.yearToDate = s_.header.PriorMonthBalances() ? a.priorMonth : record.Balance();
    }
    return a;
  }

 private:
  const StatementSources& s_;
  std::vector<LineAmounts> amounts_;
};

// Last year's chart read through this year's lines: what each line holds
// there (an account only last year still counts on the line that would
// hold it), and those accounts' amounts as last year's statement read them.
struct LastYearChart {
  StatementSources sources;  // last year's header and accounts; this year's lines and section rules
  Holdings holdings;
};

// `groups` is a copy: which statements are balance sheets stays this
// year's.  The report file's problems are this year's chart's, so last
// year's are not listed again.
LastYearChart MakeLastYearChart(const StatementSources& s, Groups groups) {
  LastYearChart ly;
  ly.sources.header = s.lastYear->header;
  ly.sources.accounts = s.lastYear->accounts;
  ly.sources.lines = s.lines;
  ly.sources.sections = s.sections;
  std::vector<StatementProblem> ignored;
  Problems problems(ignored);
  ly.holdings = FindHeldAccounts(ly.sources, groups, problems);
  return ly;
}

struct LastYearView {
  const LastYearChart* chart = nullptr;  // nullptr: no last-year columns
  const AccountColumns* columns = nullptr;
};

// Last year's amounts of line i: its whole, and each account's beside this
// year's of the same number.
void AddLastYear(ComputedLine& c, size_t i, bool balanceSheet, const StatementSources& s, const LastYearView& ly) {
  std::map<std::string, size_t> thisYear;  // account number -> index into c.accounts
  for (size_t k = 0; k < c.accounts.size(); ++k)
    thisYear.emplace(s.accounts[static_cast<size_t>(c.accounts[k].account)].AccountNumber(), k);
  for (const int a : ly.chart->holdings.held[i]) {
    const LineAmounts last = ly.columns->In(a, balanceSheet);
    c.amounts.lastYearMonth += last.current;
    c.amounts.lastYearToDate += last.yearToDate;
    const auto same = thisYear.find(ly.chart->sources.accounts[static_cast<size_t>(a)].AccountNumber());
    if (same == thisYear.end()) {
      LineAmounts only;
      only.lastYearMonth = last.current;
      only.lastYearToDate = last.yearToDate;
      c.lastYearOnly.push_back({a, only});
      continue;
    }
    LineAmounts& account = c.accounts[same->second].amounts;
    account.lastYearMonth += last.current;
    account.lastYearToDate += last.yearToDate;
  }
}

// What the first pass carries from line to line: the four running totals
// and the percentage bases the Pointers set (base n -> printed columns 1
// and 3).
struct RunningTotals {
  std::array<LineAmounts, kLevels + 1> level{};
  std::map<int, std::array<double, 2>> bases;
};

// The accounts' amounts of a line that holds accounts, and the description
// an Account or F/S Range line takes from the chart or the F/S line names.
void SumHeldAccounts(ComputedLine& c, const ReportLineRecord& r, const std::vector<int>& held, bool bad,
                     const StatementSources& s, const AccountColumns& columns, bool balanceSheet) {
  for (const int a : held) {
    const LineAmounts amounts = columns.In(a, balanceSheet);
    c.amounts += amounts;
    c.accounts.push_back({a, amounts});
  }
  c.amountLine = r.Level() != kLinePointer;
  if (r.Level() == kLineAccount && !held.empty())
    c.description = TrimTrailingBlanks(s.accounts[static_cast<size_t>(held[0])].AccountName());
  if (r.Level() == kLineFsRange && TrimBlanks(c.description).empty() && !bad) {
    const auto range = ParseFsRange(r.DataHalf(1));
    if (range && range->first >= 0 && range->first < 100)
      c.description = TrimTrailingBlanks(s.fsLineNames[static_cast<size_t>(range->first)]);
    else if (!range)
      c.description = TrimBlanks(TextBeforeStar(r.DataHalf(1)));  // the sections it names
  }
}

// A line's amounts by its type: its own two (Constant, Input: the amounts
// typed for it), its accounts', or the running total of its level, which
// the total clears with the levels below it.
void LineAmountsOf(ComputedLine& c, size_t i, const StatementSources& s, const Holdings& holdings,
                   const AccountColumns& columns, const LastYearView& lastYear, bool balanceSheet,
                   RunningTotals& totals, Problems& problems) {
  const ReportLineRecord& r = s.lines[i];
  switch (r.Level()) {
    case kLineConstant:
    case kLineInput: {
      double a1 = r.Amount1();
      double a2 = r.Amount2();
      if (r.Level() == kLineInput && i < s.inputs.size() && s.inputs[i]) std::tie(a1, a2) = *s.inputs[i];
      c.amounts = {a1, a2, a2, a2, a2, a2};
      c.amountLine = true;
      break;
    }
    case kLineAccount:
    case kLineFsRange:
    case kLineAccountRanges:
    case kLinePointer:
      SumHeldAccounts(c, r, holdings.held[i], holdings.bad[i], s, columns, balanceSheet);
      if (lastYear.chart != nullptr) AddLastYear(c, i, balanceSheet, s, lastYear);
      break;
    case kLineSubtotal:
    case kLineTotal:
    case kLineGrandTotal:
    case kLineSuperTotal: {
      const int k = r.Level() - kLineSubtotal + 1;
      c.amounts = totals.level[static_cast<size_t>(k)];
      c.totalLine = true;
      for (int clear = 1; clear <= k; ++clear) totals.level[static_cast<size_t>(clear)] = {};
      break;
    }
    case kLineTotalLine:
    case kLineText:
      break;
    case kLineHeading:
      problems.Add(r, "a Heading stands on line " + std::to_string(r.Line()) + "; headings belong on line 0");
      c.printed = false;
      break;
    default:
      problems.Add(r, "unknown line type " + std::to_string(r.Level()));
      c.printed = false;
      break;
  }
  if (c.amountLine)
    for (int k = 1; k <= kLevels; ++k) totals.level[static_cast<size_t>(k)] += c.amounts;
}

// The printed values (sign applied), before the percentages: the current
// column and the line's second pair (blank when it is last year's and last
// year's ledger could not be read), and each variance's own percentage of
// what it is the variance to.  A Pointer sets its percentage base from
// them.
void PrintedColumns(ComputedLine& c, const ReportLineRecord& r, RunningTotals& totals, bool lastYearBlank) {
  if (!(c.amountLine || c.totalLine || r.Level() == kLinePointer)) return;
  const double sign = r.Sign() == '-' ? -1 : 1;
  c.column[1] = sign * c.amounts.current;
  if (!(lastYearBlank && IsLastYearPair(c.second))) c.column[3] = sign * SecondPairAmount(c.amounts, c.second);
  if (c.second == SecondPair::kVariance && !IsZero(c.amounts.budget))
    c.column[4] = *c.column[3] / std::fabs(c.amounts.budget) * 100;
  if (c.second == SecondPair::kYearVariance && c.column[3] && !IsZero(c.amounts.lastYearToDate))
    c.column[4] = *c.column[3] / std::fabs(c.amounts.lastYearToDate) * 100;
  if (r.Level() == kLinePointer) {
    if (r.Percent() > 0) totals.bases[r.Percent()] = {*c.column[1], c.column[3].value_or(0)};
    c.printed = r.FieldNo() > 0;
  }
}

// First pass: every line's amounts and printed values, in file order, with
// the running totals; returns the percentage bases the Pointers set.
std::map<int, std::array<double, 2>> ComputeLines(const StatementSources& s, const StatementOptions& options,
                                                  Groups& groups, const Holdings& holdings,
                                                  const LastYearChart* lastYearChart, std::vector<ComputedLine>& out,
                                                  Problems& problems) {
  const AccountColumns columns(s, options.fiscalMonth, options.monthActivity);
  std::optional<AccountColumns> lastYearColumns;
  if (lastYearChart != nullptr) lastYearColumns.emplace(lastYearChart->sources, options.fiscalMonth);
  const LastYearView lastYear{lastYearChart, lastYearColumns ? &*lastYearColumns : nullptr};
  const bool lastYearBlank = IsLastYearPair(options.second) && lastYearChart == nullptr;
  const int fieldCount = static_cast<int>(s.fields.size());
  RunningTotals totals;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (!r.InUse()) continue;
    ComputedLine c;
    c.index = static_cast<int>(i);
    c.page = r.Page();
    c.line = r.Line();
    c.level = r.Level();
    c.description = TrimTrailingBlanks(TextBeforeStar(r.Description()));
    if (r.Line() == 0) {
      if (r.Level() != kLineHeading)
        problems.Add(r, "line 0 holds the page heading, not a line of type " + std::to_string(r.Level()));
      continue;
    }
    const bool balanceSheet = groups.Of(r.Page()).balanceSheet;
    c.second = balanceSheet ? BalanceSheetPair(options.second) : options.second;
    LineAmountsOf(c, i, s, holdings, columns, lastYear, balanceSheet, totals, problems);
    if (r.Level() >= kLineConstant && r.Level() <= kLineTotalLine && r.FieldNo() > fieldCount) {
      problems.Add(r, "field record " + std::to_string(r.FieldNo()) + " is not in the field file (it holds " +
                          std::to_string(fieldCount) + ")");
    }
    PrintedColumns(c, r, totals, lastYearBlank);
    out.push_back(std::move(c));
  }
  return std::move(totals.bases);
}

// Second pass: the percentages, once every base is known; each column
// against its own base (the variance keeps its percentage of the budget).
void ApplyPercentages(std::vector<ComputedLine>& lines, const StatementSources& s,
                      const std::map<int, std::array<double, 2>>& bases, Problems& problems) {
  for (ComputedLine& c : lines) {
    const ReportLineRecord& r = s.lines[static_cast<size_t>(c.index)];
    if (!(c.amountLine || c.totalLine || c.level == kLinePointer) || r.Percent() == 0) continue;
    const auto base = bases.find(r.Percent());
    if (base == bases.end()) {
      problems.Add(r, "percentage base " + std::to_string(r.Percent()) + " is set by no Pointer line");
      continue;
    }
    if (!IsZero(base->second[0])) c.column[2] = *c.column[1] / base->second[0] * 100;
    const bool ownPercentage = c.second == SecondPair::kVariance || c.second == SecondPair::kYearVariance;
    if (!ownPercentage && c.column[3] && !IsZero(base->second[1])) c.column[4] = *c.column[3] / base->second[1] * 100;
  }
}

void LeaveOutZeroLines(std::vector<ComputedLine>& lines) {
  for (ComputedLine& c : lines)
    if ((c.amountLine || c.totalLine) && IsZero(c.column[1].value_or(0)) && IsZero(c.column[3].value_or(0)))
      c.printed = false;
}

// The checks of each statement: every account with a balance or period
// activity on exactly one of its lines (a statement that is no balance
// sheet answers only for the income-statement accounts), and a balance
// sheet's amount lines summing to 0.
std::vector<StatementCheck> CheckStatements(const StatementSources& s, const Groups& groups,
                                            const std::vector<ComputedLine>& lines) {
  std::vector<StatementCheck> checks;
  for (size_t g = 0; g < groups.groups.size(); ++g) {
    const Group& group = groups.groups[g];
    StatementCheck check;
    check.firstPage = group.firstPage;
    check.lastPage = group.lastPage;
    check.title = group.title;
    check.balanceSheet = group.balanceSheet;
    std::vector<int> count(s.accounts.size(), 0);
    for (const ComputedLine& c : lines) {
      if (groups.ofPage.at(c.page) != static_cast<int>(g)) continue;
      if (IsHoldingLevel(c.level))
        for (const LineAccount& a : c.accounts) ++count[static_cast<size_t>(a.account)];
      if (check.balanceSheet && c.amountLine) check.outOfBalance += c.amounts.current;
    }
    for (size_t a = 0; a < s.accounts.size(); ++a) {
      const AccountRecord& account = s.accounts[a];
      if (IsZero(account.Balance()) && IsZero(account.PeriodActivity())) continue;
      if (!check.balanceSheet && OnBalanceSheet(s, account)) continue;
      if (count[a] == 0) check.missing.push_back(static_cast<int>(a));
      if (count[a] >= 2) check.twice.emplace_back(static_cast<int>(a), count[a]);
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

// What the check rows say of last year's ledger when its columns are asked
// for: that it could not be read (and the columns print blank), or that
// its fiscal year ends in another month than this year's.
void NoteLastYear(Statement& out, const StatementSources& s) {
  if (!s.lastYear) {
    out.lastYearBlank = true;
    out.ledgerNotes.push_back("Last year's ledger was not read: last year's columns print blank.");
    return;
  }
  const MonthLedger& ly = *s.lastYear;
  const std::string month = MonthCaptionForms(ly.period).front();
  if (!ly.present) {
    out.lastYearBlank = true;
    out.ledgerNotes.push_back(ly.fileName + ": " + ly.problem + "; the columns of " + month + " print blank.");
    return;
  }
  const int mine = s.header.FiscalYearEndMonth();
  const int theirs = ly.header.FiscalYearEndMonth();
  if (mine == theirs) return;
  out.ledgerNotes.push_back("The fiscal year ends in " + MonthName(mine) + " in this year's ledger but in " +
                            MonthName(theirs) + " in " + ly.fileName + ": the years are compared by calendar month (" +
                            month + "), last year's year to date counted from " +
                            MonthCaptionForms(FiscalYearPeriods(ly.period, theirs).front()).front() +
                            " as that ledger's fiscal year runs.");
}

// Last year's accounts each on one line of each statement, as this
// year's are (a balance sheet answers for every account, another
// statement for the income-statement accounts): an account of last year
// that no line holds would leave last year's figures short unseen.
void CheckLastYear(Statement& out, const Groups& groups, const LastYearChart& ly) {
  const std::vector<AccountRecord>& accounts = ly.sources.accounts;
  for (size_t g = 0; g < groups.groups.size(); ++g) {
    const Group& group = groups.groups[g];
    std::vector<int> count(accounts.size(), 0);
    for (const ComputedLine& c : out.lines)
      if (groups.ofPage.at(c.page) == static_cast<int>(g) && IsHoldingLevel(c.level))
        for (const int a : ly.holdings.held[static_cast<size_t>(c.index)]) ++count[static_cast<size_t>(a)];
    std::string missing, twice;
    for (size_t a = 0; a < accounts.size(); ++a) {
      const AccountRecord& account = accounts[a];
      if (IsZero(account.Balance()) && IsZero(account.PeriodActivity())) continue;
      if (!group.balanceSheet && OnBalanceSheet(ly.sources, account)) continue;
      const std::string name =
          TrimTrailingBlanks(account.AccountNumber()) + " " + TrimTrailingBlanks(account.AccountName());
      if (count[a] == 0) missing += (missing.empty() ? "" : ", ") + name;
      if (count[a] >= 2) twice += (twice.empty() ? "" : ", ") + name;
    }
    const std::string title = group.title.empty() ? std::string("the statement") : group.title;
    if (!missing.empty())
      out.ledgerNotes.push_back("Last year's accounts on no line of " + title + ": " + missing + ".");
    if (!twice.empty())
      out.ledgerNotes.push_back("Last year's accounts on more than one line of " + title + ": " + twice + ".");
    if (!missing.empty() || !twice.empty()) out.lastYearFoots = false;
  }
}

}  // namespace

const char* SecondPairName(SecondPair pair) {
  switch (pair) {
    case SecondPair::kPriorMonth:
      return "Prior Month";
    case SecondPair::kBudget:
      return "Budget to Date";
    case SecondPair::kVariance:
      return "Variance to Budget";
    // Short enough for the place of "Year to Date" over a column.
    case SecondPair::kLastYearMonth:
      return "Month Last Year";
    case SecondPair::kLastYearToDate:
      return "Y-T-D Last Year";
    case SecondPair::kYearVariance:
      return "Year Variance";
    case SecondPair::kYearToDate:
      break;
  }
  return "Year to Date";
}

std::string SecondPairCaption(SecondPair pair, std::string_view lastYearPeriod, size_t room) {
  if (!IsLastYearPair(pair) || lastYearPeriod.empty()) return SecondPairName(pair);
  if (pair == SecondPair::kLastYearMonth) return CaptionThatFits(MonthCaptionForms(lastYearPeriod), room);
  if (pair == SecondPair::kLastYearToDate) return CaptionThatFits(YearToDateCaptionForms(lastYearPeriod), room);
  return CaptionThatFits(VarianceCaptionForms(lastYearPeriod), room);
}

SecondPair BalanceSheetPair(SecondPair chosen) {
  if (chosen == SecondPair::kYearToDate) return chosen;
  return IsLastYearPair(chosen) ? SecondPair::kLastYearMonth : SecondPair::kPriorMonth;
}

double SecondPairAmount(const LineAmounts& a, SecondPair pair) {
  switch (pair) {
    case SecondPair::kPriorMonth:
      return a.priorMonth;
    case SecondPair::kBudget:
      return a.budget;
    case SecondPair::kVariance:
      return a.yearToDate - a.budget;
    case SecondPair::kLastYearMonth:
      return a.lastYearMonth;
    case SecondPair::kLastYearToDate:
      return a.lastYearToDate;
    case SecondPair::kYearVariance:
      return a.yearToDate - a.lastYearToDate;
    case SecondPair::kYearToDate:
      break;
  }
  return a.yearToDate;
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

FsSection SectionOfLine(const StatementSources& s, int fsLine) {
  return s.sections.SectionOf(fsLine, s.header.FirstIncomeStatementLine());
}

bool OnBalanceSheet(const StatementSources& s, const AccountRecord& account) {
  return IsBalanceSheetSection(SectionOfLine(s, account.FsLine()));
}

LineAmounts AccountAmounts(const AccountRecord& account, const LedgerHeader& header,
                           const std::optional<std::vector<BudgetRecord>>& budgets, int fiscalMonth,
                           const FsSectionRules& sections) {
  LineAmounts a;
  const double balance = account.Balance();
  const double activity = account.PeriodActivity();
  const bool incomeStatement =
      !IsBalanceSheetSection(sections.SectionOf(account.FsLine(), header.FirstIncomeStatementLine()));
  a.current = incomeStatement ? activity : balance;
  a.priorMonth = balance - activity;
  a.yearToDate = !incomeStatement && header.PriorMonthBalances() ? a.priorMonth : balance;
  if (budgets) {
    const std::string number = account.AccountNumber();
    const auto found =
        std::lower_bound(budgets->begin(), budgets->end(), number,
                         [](const BudgetRecord& b, const std::string& n) { return b.BudgetAccount() < n; });
    if (found != budgets->end() && found->BudgetAccount() == number && !found->IsDeletionMarker()) {
      const int months = std::clamp(fiscalMonth, 1, kBudgetMonths);
      for (int m = 1; m <= months; ++m) a.budget += found->MonthBudget(m);
    }
  }
  return a;
}

std::optional<std::pair<int, int>> ParseFsRange(std::string_view text) {
  const std::string t = TrimBlanks(TextBeforeStar(text));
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

std::optional<std::vector<std::pair<std::string, std::string>>> ParseAccountRanges(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> ranges;
  size_t at = 0;
  const std::string t(text);
  while (at <= t.size()) {
    size_t comma = t.find(',', at);
    if (comma == std::string::npos) comma = t.size();
    const std::string part = TrimBlanks(std::string_view(t).substr(at, comma - at));
    at = comma + 1;
    if (part.empty()) {
      if (comma == t.size()) break;
      return std::nullopt;  // ",," or a leading comma
    }
    const size_t dash = part.find('-');
    std::string from = TrimBlanks(part.substr(0, dash));
    std::string to = dash == std::string::npos ? from : TrimBlanks(part.substr(dash + 1));
    if (from.empty() || to.empty() || from.size() > kAccountNumberLength || to.size() > kAccountNumberLength ||
        to.find('-') != std::string::npos)
      return std::nullopt;
    from = PadAccount(from);
    to = PadAccount(to);
    if (to < from) return std::nullopt;
    ranges.emplace_back(from, to);
  }
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

Statement ComputeStatement(const StatementSources& s, const StatementOptions& options) {
  Statement out;
  Problems problems(out.problems);
  const PageHeadings headings = HeadingsOfPages(s.lines);
  Groups groups = FindStatements(s.lines, headings);
  const Holdings holdings = FindHeldAccounts(s, groups, problems);
  if (options.monthActivity)
    for (Group& g : groups.groups) g.balanceSheet = false;
  const bool budgetsWanted = options.second == SecondPair::kBudget || options.second == SecondPair::kVariance;
  if (budgetsWanted && !s.budgets) problems.AddGeneral("the client has no budget file: the budget columns show 0");
  std::optional<LastYearChart> lastYear;
  if (IsLastYearPair(options.second)) {
    NoteLastYear(out, s);
    if (!out.lastYearBlank) lastYear = MakeLastYearChart(s, groups);
  }
  const auto bases = ComputeLines(s, options, groups, holdings, lastYear ? &*lastYear : nullptr, out.lines, problems);
  if (lastYear) CheckLastYear(out, groups, *lastYear);
  ApplyPercentages(out.lines, s, bases, problems);
  if (options.suppressZeroLines) LeaveOutZeroLines(out.lines);
  out.checks = CheckStatements(s, groups, out.lines);
  out.pages = LayOutPages(s, options, out.lines, headings);
  out.checkRows = CheckRows(out, s.accounts);
  return out;
}

}  // namespace qm
