#include "batch/trial_balance.h"

#include <array>
#include <string>

#include "batch/batch_listing.h"
#include "batch/file_slots.h"
#include "formats/ledger_file.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "frame/line_buffer.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr int kNameColumn = 15;
constexpr int kDebitColumn = 47;
constexpr int kCreditColumn = 62;
constexpr int kDefaultChoice = 2;  // "Y-T-D (to screen - default)"

constexpr std::array<const char*, 6> kChoices = {
    "Period (to screen)", "Y-T-D (to screen - default)",  "Period (to printer)",
    "Y-T-D (to printer)", "Period Working Trial Balance", "Y-T-D Working Trial Balance",
};

// The four heading lines.  Line 3 begins with a carriage return: it ends the
// printed line that lines 1 and 2 make together, lines 2 and 4 being the
// working columns beside lines 1 and 3.
const std::string kHeading1 = " Account #           Account Name                     Debit          Credit  ";
const std::string kHeading2 = "    Dr.Adjust.   Cr.Adjust.     Ending Balance/Notes ";
const std::string kHeading3 = "\r----------     ------------------------------     ------------   ------------";
const std::string kHeading4 = "   ------------ ------------   ----------------------";
const std::string kScreenRule(78, '-');

struct TBSettings {
  TrialBalanceBasis basis;
  bool toPrinter;
  bool working;
  std::string title;
};

TBSettings SettingsFor(int choice) {
  TBSettings s;
  s.basis = choice % 2 == 1 ? TrialBalanceBasis::kPeriodActivity : TrialBalanceBasis::kBalance;
  s.toPrinter = choice >= 3;
  s.working = choice >= 5;
  s.title = std::string(s.basis == TrialBalanceBasis::kPeriodActivity ? "Period" : "Y-T-D") +
            (s.working ? " Working" : "") + " Trial Balance";
  return s;
}

// A number typed outside the list asks again.
int AskTBChoice(Frame& f) {
  for (;;) {
    const int chosen = ChooseFrom(f, "Which Trial Balance do you want", kChoices);
    if (chosen == 0) return kDefaultChoice;
    if (chosen >= 1 && chosen <= static_cast<int>(kChoices.size())) return chosen;
  }
}

// The report library prints each heading as a line of its own (breaking it
// at carriage returns), so the page's two heading lines are passed already
// joined: lines 1 and 2 as heading 1, lines 3 (without its carriage return)
// and 4 as heading 2.  The width is that of lines 3 and 4.
void SetTBHeadings(Frame& f, bool working) {
  const std::string line2 = working ? kHeading2 : "";
  const std::string line4 = working ? kHeading4 : "";
  f.ReportWidth = static_cast<int>(kHeading3.size() + line4.size());
  f.ReportHeading[1] = kHeading1 + line2;
  f.ReportHeading[2] = kHeading3.substr(1) + line4;
  f.ReportHeading[3].clear();
  f.ReportHeading[4].clear();
}

void ShowScreenHeading(Frame& f, const std::string& title) {
  f.ClearScreen();
  std::string line;
  PutAt(line, f.LeftMargin + 14, "***** " + title + " *****");
  f.Print(line);
  f.NextLine();
  f.NextLine();
  line.clear();
  PutAt(line, f.LeftMargin + 14, "Press <F3> to halt printing");
  f.Print(line);
  f.NextLine();
  f.Print(kHeading1);
  f.Print(kHeading3);
  f.NextLine();
  f.ScrollTop = 5;
  f.SetScrollTop();
}

// The ledger's records are let go of behind the walk this many at a time.
constexpr int kForgetAccountsEvery = 4096;

// Every record in use from 2 to the end of the ledger open as kLedgerFile
// (empty slots skipped wherever they stand), in the ledger's order: line(
// number, name, amount) for each as it is read, the texts valid during the
// call; returns the totals.  The report's value and the printout are both
// made of it, and the pages of the ledger it has read are let go of behind
// it, so a printout of any chart streams in a little memory.
template <typename Line>
TrialBalanceTotals EachAccount(Frame& f, TrialBalanceBasis basis, Line line) {
  TrialBalanceTotals sums;  // the binary sums, in whole cents at the end
  const int last = f.files.RecordCount(kLedgerFile);
  int forgetFrom = 2;
  f.files.ScanRecords(kLedgerFile, 2, last, [&](int r, const uint8_t* record) {
    if (r - forgetFrom >= kForgetAccountsEvery) {
      f.files.ForgetRecords(kLedgerFile, forgetFrom, r - 1);
      forgetFrom = r;
    }
    const AccountRecord account = AccountRecord::From(record);
    if (account.Status() <= 0) return true;
    const double a = basis == TrialBalanceBasis::kPeriodActivity ? account.PeriodActivity() : account.Balance();
    sums.grand += a;
    if (account.IsBalanceSheet(f.FirstIncomeStatementLine)) {
      sums.balanceSheet += a;
    } else {
      sums.yearIncome += account.Balance();
      sums.periodProfit += account.PeriodActivity();
    }
    line(FieldText(record, ledger_fields::kAccountNumber), FieldText(record, ledger_fields::kAccountName), a);
    return true;
  });
  if (last >= forgetFrom) f.files.ForgetRecords(kLedgerFile, forgetFrom, last);
  return {CentsTotal(sums.grand), CentsTotal(sums.balanceSheet), CentsTotal(sums.yearIncome),
          CentsTotal(sums.periodProfit)};
}

// The accounts' lines under the headings; returns the totals.  Printed,
// each account goes out as it is read.  On the screen the viewer keeps
// every line for paging back anyway, and the ledger is read through before
// the first full screen waits for the user: the figures shown are never
// read across a pause, in which another workstation could post.
TrialBalanceTotals PrintAccounts(Frame& f, const TBSettings& s) {
  const auto print = [&](std::string_view number, std::string_view name, double amount) {
    PrintTBLine(f, s.toPrinter, number, name, amount);
    // Counting no lines tests the halt key on every account.
    f.CountPrinted();
  };
  if (s.toPrinter) return EachAccount(f, s.basis, print);
  const TrialBalanceReport report = ComputeTrialBalance(f, s.basis);
  for (const TrialBalanceLine& line : report.lines) print(line.number, line.name, line.amount);
  return report.totals;
}

// The printout begun, or the screen's headings shown.
void BeginTrialBalance(Frame& f, const TBSettings& s) {
  SetTBHeadings(f, s.working);
  if (s.toPrinter) {
    f.ReportTitle = s.title;
    // "to printer" was chosen here: the library does not ask again.
    f.PrinterChoice = kToPrinter;
    f.BeginReport();
  } else {
    ShowScreenHeading(f, s.title);
  }
}

// The lines and the totals under the headings, and the report's end.
void PrintTrialBalance(Frame& f, const TBSettings& s) {
  const TrialBalanceTotals t = PrintAccounts(f, s);

  if (s.toPrinter) {
    for (int k = 0; k < 3; ++k) f.ReportLine(" ");
    f.CountPrinted();
  } else {
    f.ShowLine(kScreenRule);
  }
  // A balanced chart shows a grand total of 0 in the debit column.
  PrintTBLine(f, s.toPrinter, "", "Grand Total", t.grand);
  PrintTBLine(f, s.toPrinter, "", "Balance Sheet Total", t.balanceSheet);
  PrintTBLine(f, s.toPrinter, "", "Y-T-D Income", t.yearIncome);
  PrintTBLine(f, s.toPrinter, "", "Current Period Profit", t.periodProfit);

  if (s.toPrinter) {
    f.EjectPage();
    // Finishing the report closes the printout, so each trial balance is a
    // printout of its own (on the screen it waits for ENTER first).
    f.EndReport();
  } else {
    f.ShowLine(kScreenRule);
    f.EndShown("Press ENTER to return to the SubMenu :");
  }
}

// Read only: a ledger that vanished since the client was chosen is a "file
// not found" for the error dialog, never an empty file left behind.
void OpenLedgerToRead(Frame& f) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
}

}  // namespace

TrialBalanceReport ComputeTrialBalance(Frame& f, TrialBalanceBasis basis) {
  TrialBalanceReport report;
  report.totals = EachAccount(f, basis, [&](std::string_view number, std::string_view name, double amount) {
    report.lines.push_back({std::string(number), std::string(name), amount});
  });
  return report;
}

void PrintTBLine(Frame& f, bool toPrinter, std::string_view number, std::string_view name, double amount) {
  const int column = amount < 0 ? kCreditColumn : kDebitColumn;
  // The columns count from the line's start, on the screen as on paper: the
  // headings above them begin at the screen's edge (the printed report adds
  // its left margin to headings and lines alike), so the name and the amount
  // stand over their underlines whatever the left margin.
  thread_local std::string storage;
  LineBuffer line(storage);
  line.Put(number);
  line.At(static_cast<size_t>(kNameColumn), name);
  line.Pad(static_cast<size_t>(column));
  line.Picture(Frame::MoneyFormat, amount);
  if (toPrinter) {
    f.ReportLine(line.Text());
    f.CountPrinted();
  } else {
    f.ShowLine(line.Text());
  }
}

void TrialBalance(Frame& f) {
  EnsureClient(f);
  OpenLedgerToRead(f);
  // ESC at the choice list (or any question) leaves for the menu.
  for (;;) {
    const TBSettings settings = SettingsFor(AskTBChoice(f));
    BeginTrialBalance(f, settings);
    PrintTrialBalance(f, settings);
  }
}

}  // namespace qm
