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

void PrintAccounts(Frame& f, const TBSettings& s, const TrialBalanceReport& report) {
  for (const TrialBalanceLine& line : report.lines) {
    PrintTBLine(f, s.toPrinter, line.number, line.name, line.amount);
    // Counting no lines tests the halt key on every account.
    f.CountPrinted();
  }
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
void PrintTrialBalance(Frame& f, const TBSettings& s, const TrialBalanceReport& report) {
  PrintAccounts(f, s, report);

  if (s.toPrinter) {
    for (int k = 0; k < 3; ++k) f.ReportLine(" ");
    f.CountPrinted();
  } else {
    f.ShowLine(kScreenRule);
  }
  // A balanced chart shows a grand total of 0 in the debit column.
  const TrialBalanceTotals& t = report.totals;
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
  TrialBalanceTotals sums;  // the binary sums, in whole cents at the end
  f.files.ScanRecords(kLedgerFile, 2, f.files.RecordCount(kLedgerFile), [&](int, const uint8_t* record) {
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
    report.lines.push_back({std::string(FieldText(account.bytes.data(), ledger_fields::kAccountNumber)),
                            std::string(FieldText(account.bytes.data(), ledger_fields::kAccountName)), a});
    return true;
  });
  report.totals = {CentsTotal(sums.grand), CentsTotal(sums.balanceSheet), CentsTotal(sums.yearIncome),
                   CentsTotal(sums.periodProfit)};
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
    PrintTrialBalance(f, settings, ComputeTrialBalance(f, settings.basis));
  }
}

}  // namespace qm
