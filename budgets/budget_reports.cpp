/*
 * Prints two reports over a range of accounts: the budgets on file with their month totals, and a
 * worksheet of ledger accounts with blank places for amounts. Both open the ledger first, ask for
 * a beginning and an ending account, then start the printout with the fiscal months in the
 * headings. The first walks the budget file and looks each name up in the ledger; the second walks
 * the ledger itself and does not open the budget file. They share the question, heading and column
 * helpers, so a change of layout reaches both.
 */
#include "budgets/budget_reports.h"

#include <optional>

#include "budgets/budget_files.h"
#include "budgets/file_slots.h"
#include "formats/ledger_file.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr int kColumns = 6;
constexpr int kQuestionRow = 4;
const std::string kNotSetUp = ">>> Not Set Up <<<";
const std::string kBlankPlace(15, '-');

// `text` written over `line` from `column` on, the line first padded with
// blanks to reach it.
void PutAt(std::string& line, int column, const std::string& text) {
  const size_t at = static_cast<size_t>(column);
  // The line grows only when the text would pass its end; otherwise its length stays and the text
  // replaces what stood there.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// Column 1 starts at 35 and column 6 at 115; with 16 positions each, the last ends at 131, the
// report width.
int AmountColumn(int k) { return 19 + 16 * k; }

void StartScreen(Frame& f, const char* title) {
  f.ReportTitle = title;
  f.ChoiceQuestion = title;
  f.ClearScreen();
  f.ShowTitle();
}

// "*** What is the Beginning Account number ?" and its answer; nullopt for
// one longer than an account number (the invalid-entry signal given).
std::optional<std::string> AskBound(Frame& f, const char* which, int row) {
  f.LibRow = row;
  f.LibColumn = 0;
  f.Locate();
  f.ClearToEndOfLine();
  f.Print(std::string("*** What is the ") + which + "Account number ? ");
  f.InputLine();
  if (f.LibText.size() > static_cast<size_t>(kBudgetAccountLength)) {
    f.InvalidEntry(0);
    return std::nullopt;
  }
  // A plain ENTER returns an empty string, not nullopt, so callers stop asking and apply their own
  // default.
  return f.LibText;
}

void BeginBudgetReport(Frame& f, int fiscalYearEndMonth) {
  const std::array<std::string, 4> headings = BudgetReportHeadings(fiscalYearEndMonth);
  for (size_t k = 0; k < headings.size(); ++k) f.ReportHeading[k + 1] = headings[k];
  f.ReportWidth = kBudgetReportWidth;
  f.BeginReport();
}

struct Range {
  int first;
  int last;
};

// The range of budget records from the two answers.
Range AskBudgetRange(Frame& f, BudgetFile& budgets) {
  const int n = budgets.Count();
  for (;;) {
    std::optional<std::string> begin;
    while (!(begin = AskBound(f, "Beginning ", kQuestionRow))) {
    }
    Range range{1, n};
    // A beginning account without a budget starts the range at the place it would fill, which is
    // the next budget in order.
    if (!begin->empty()) range.first = budgets.Find(*begin).record;
    std::optional<std::string> end;
    while (!(end = AskBound(f, "Ending ", kQuestionRow + 2))) {
    }
    if (!end->empty()) {
      const SearchResult at = budgets.Find(*end);
      // An ending account without a budget steps back one from the place it would fill: with 4000
      // and 5000 on file, 4500 would be record 2, so the range ends at record 1.
      range.last = at.found ? at.record : at.record - 1;
      // An answer before every budget: to the end of the file.
      if (range.last < 1) range.last = n;
    }
    // When the ending falls before the beginning, both questions are asked again.
    if (range.last >= range.first) return range;
    f.InvalidEntry(0);
  }
}

// Deletion markers, and accounts beginning with a letter, stay out of the
// maintenance report: their numbers sort above "99999".
bool LeftOutOfReport(const BudgetRecord& budget) {
  // Trailing blanks are removed before comparing, since a padded "99999     " would count as
  // greater than "99999" and be dropped.
  std::string account = budget.BudgetAccount();
  while (!account.empty() && account.back() == ' ') account.pop_back();
  return account > "99999";
}

}  // namespace

std::array<std::string, 4> BudgetReportHeadings(int fiscalYearEndMonth) {
  std::array<std::string, 4> h;
  for (int half = 0; half < 2; ++half) {
    h[static_cast<size_t>(half)] = std::string(35, ' ');
    for (int k = 1; k <= kColumns; ++k)
      h[static_cast<size_t>(half)] += std::string(7, ' ') + FiscalMonthName(fiscalYearEndMonth, half * kColumns + k);
  }
  // The 35 dashes and six groups of a blank and 15 dashes fill all 131 positions. The fourth line
  // stays empty.
  h[2] = std::string(35, '-');
  for (int k = 1; k <= kColumns; ++k) h[2] += " " + kBlankPlace;
  return h;
}

// Half 0 prints months 1 to 6 and half 1 months 7 to 12: with half 1 and k = 6 the index is 6 + 6
// - 1 = 11, the last month.
std::string BudgetAmountRow(const std::string& lead, const std::array<double, kBudgetMonths>& amounts, int half) {
  std::string line = lead;
  for (int k = 1; k <= kColumns; ++k)
    PutAt(line, AmountColumn(k),
          FormatPicture(Frame::MoneyFormat, amounts[static_cast<size_t>(half * kColumns + k - 1)]));
  return line;
}

void PrintBudgetMaintenanceReport(Frame& f) {
  const int fiscalYearEnd = OpenLedgerForBudgets(f);
  const BudgetFileState state = OpenBudgetFile(f, false, LockMode::kShared);
  if (state == BudgetFileState::kDamaged) return;
  BudgetFile budgets(f.files, kBudgetFile);
  if (state == BudgetFileState::kMissing || budgets.Count() == 0) {
    f.ClearScreen();
    f.LibRow = 3;
    f.LibColumn = 0;
    f.Locate();
    f.Print(std::string("No budgets have been set up for this company") + ".");
    f.LibRow = 5;
    f.Locate();
    f.Print("Press ENTER to continue :");
    f.InputLine();
    return;
  }
  StartScreen(f, "Budget Maintenance Report");
  const Range range = AskBudgetRange(f, budgets);
  BeginBudgetReport(f, fiscalYearEnd);

  LedgerFile ledger(f.files, kLedgerFile);
  std::array<double, kBudgetMonths> totals{};
  for (int r = range.first; r <= range.last; ++r) {
    const BudgetRecord budget = budgets.Read(r);
    // Skipping here, before the totals are added to, keeps the totals equal to the sum of the rows
    // printed.
    if (LeftOutOfReport(budget)) continue;
    const SearchResult at = ledger.FindAccount(budget.BudgetAccount());
    // The name comes from the ledger, not from the budget record, so the report shows the
    // account's present name.
    const std::string name = at.found ? ledger.ReadAccount(at.record).AccountName() : kNotSetUp;
    std::array<double, kBudgetMonths> amounts{};
    for (int m = 1; m <= kBudgetMonths; ++m) {
      amounts[static_cast<size_t>(m - 1)] = budget.MonthBudget(m);
      totals[static_cast<size_t>(m - 1)] += budget.MonthBudget(m);
    }
    f.CountPrinted();  // the page check before the account
    f.ReportLine(budget.BudgetAccount());
    f.ReportLine(BudgetAmountRow(" " + name, amounts, 0));
    f.ReportLine(BudgetAmountRow("", amounts, 1));
    f.ReportLine("");
    f.CountListed();
  }
  f.ReportLine(std::string(kBudgetReportWidth, '='));
  std::string lead;
  // The label fills positions 15 to 26 and so ends short of the first amount at 35.
  PutAt(lead, 15, "*** TOTALS :");
  f.ReportLine(BudgetAmountRow(lead, totals, 0));
  f.ReportLine(BudgetAmountRow("", totals, 1));
  f.CountListed();
  f.EjectIfUsed();
  // Finishing the report closes the printout (on the screen it waits for
  // ENTER first).
  f.EndReport();
}

void PrintBudgetSetUpReport(Frame& f) {
  const int fiscalYearEnd = OpenLedgerForBudgets(f);
  StartScreen(f, "Budget Set-Up Report");
  std::optional<std::string> lower;
  // Repeats until the answer fits an account number; an empty answer leaves no lower limit, since
  // no text sorts below it.
  while (!(lower = AskBound(f, "Beginning ", kQuestionRow))) {
  }
  std::string upper;
  for (;;) {
    const std::optional<std::string> typed = AskBound(f, "Ending ", kQuestionRow + 2);
    if (!typed) continue;
    // Ten z's stand for no upper limit, as they sort after digits and letters alike.
    upper = typed->empty() ? std::string(kBudgetAccountLength, 'z') : *typed;
    // An ending below the beginning repeats this question alone; the beginning stands. The
    // comparison is by text, so "500" is accepted after "4000".
    if (upper >= *lower) break;
    f.InvalidEntry(0);
  }
  BeginBudgetReport(f, fiscalYearEnd);

  std::string places;
  // The places start one position right of the amount columns, at 36 for k = 1, because they are
  // 15 wide and not 16. This puts them directly under the dashes of the heading.
  for (int k = 1; k <= kColumns; ++k) PutAt(places, 20 + 16 * k, kBlankPlace);
  LedgerFile ledger(f.files, kLedgerFile);
  const int n = f.files.RecordCount(kLedgerFile);
  for (int r = 2; r <= n; ++r) {
    const AccountRecord account = ledger.ReadAccount(r);
    // Tested before the bounds, so a record not in use can neither be listed nor end the loop.
    if (!account.InUse()) continue;
    // Compared padded to ten characters, so an upper bound of "4" stops
    // before "4000": the worksheet lists the range as the ledger sorts it.
    const std::string number = account.AccountNumber();
    // Leaving the loop here relies on the ledger being in account order; a number below the range
    // is merely passed over.
    if (number > upper) break;
    if (number < *lower) continue;
    f.CountPrinted();  // the page check before the account
    f.ReportLine(number);
    // Each account starts from a fresh copy, because writing the name into `places` would carry it
    // into the second row and later accounts.
    std::string line = places;
    PutAt(line, 0, " " + account.AccountName());
    f.ReportLine(line);
    f.ReportLine(places);
    f.ReportLine(std::string(kBudgetReportWidth, '='));
    f.CountPrinted();
  }
  f.EjectIfUsed();
  f.EndReport();
}

}  // namespace qm
