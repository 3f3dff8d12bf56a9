#include "statements/print_statements.h"

#include <algorithm>
#include <cmath>

#include "frame/client_selection.h"
#include "qmlib/screen/keys.h"
#include "qmlib/services/items.h"
#include "statements/file_slots.h"
#include "statements/input_lines.h"
#include "statements/line_detail.h"
#include "statements/standard_statements.h"
#include "statements/statement_files.h"

namespace qm {
namespace {

constexpr const char* kReportTitle = "Financial Statements";

StatementPlace PlaceOf(const Frame& f) {
  return {f.DataPath[1], f.DataPath[0], f.FilePrefix, f.Designation, f.CurrentPeriod};
}

SecondPair AskSecondPair(Frame& f) {
  f.LocateAt(3, 0);
  f.Print("The second pair of columns:");
  const SecondPair pairs[] = {SecondPair::kYearToDate, SecondPair::kPriorMonth, SecondPair::kBudget,
                              SecondPair::kVariance};
  for (int k = 0; k < 4; ++k) {
    f.LocateAt(5 + k, 4);
    f.Print(std::to_string(k + 1) + ") " + SecondPairName(pairs[k]) + (k == 3 ? " (amount and percent)" : ""));
  }
  for (;;) {
    f.LocateAt(10, 0);
    f.ClearToEndOfLine();
    f.Print("Which one (ENTER = 1) ? ");
    const Reply reply = f.InputLine();
    if (reply.empty()) return SecondPair::kYearToDate;
    const double v = reply.value;
    if (v >= 1 && v <= 4 && v == std::floor(v) && reply.text.size() == 1) return pairs[static_cast<int>(v) - 1];
    f.InvalidEntry();
  }
}

bool AskLeaveOutZeroLines(Frame& f) {
  f.LocateAt(12, 0);
  f.Print("Leave out lines whose amounts are all zero (Y/N) ? ");
  const Reply reply = f.AskYesNo();
  return !reply.empty() && reply.text[0] == 'Y';
}

// Starts the report where the user chooses; true on the screen.  The
// printed pages carry their own heads, so the printer gets them as laid
// out; the screen shows them under the frame's report heading.
bool BeginStatementReport(Frame& f, int width) {
  f.ReportTitle = kReportTitle;
  f.ReportWidth = width;
  for (std::string& h : f.ReportHeading) h.clear();
  f.ReportFileName = kReportTitle;
  int key = 0;
  const bool screen = f.report.Begin(kReportTitle, width, f.PrinterChoice, &key) < 0;
  // ESC at the destination question leaves for the menu, as at any
  // report's.
  f.LeaveOnKey(key);
  if (screen) {
    f.SetReportHeadings();
  } else {
    f.lib.StoreItemText(items::kCompanyName, f.CompanyName);
    f.report.SetOrigin(f.Designation, f.CurrentPeriod, kReportTitle);
    f.report.BeginPlain(kReportTitle, width);
    f.LinesOnPage = 0;
    f.LinesJustPrinted = 0;
  }
  return screen;
}

// The statement to the screen or the printer; true when it went to the
// screen.
bool Output(Frame& f, const Statement& st) {
  int width = 80;
  for (const StatementPage& page : st.pages) width = std::max(width, page.width);
  const bool screen = BeginStatementReport(f, width);
  for (const StatementPage& page : st.pages) {
    for (const std::string& row : page.rows) {
      f.ReportLine(row);
      f.CountListed();
    }
    if (screen) {
      f.ReportLine("");
      f.CountListed();
    } else {
      f.EjectPage();
    }
  }
  for (const std::string& row : st.checkRows) {
    f.ReportLine(row);
    f.CountListed();
  }
  if (!screen) f.EjectPage();
  f.EndReport();
  return screen;
}

void PrintStatements(Frame& f, bool custom) {
  EnsureClient(f);
  f.files.CloseDataFile(kStatementFile);
  std::optional<LoadedSources> loaded = LoadStatementSources(f.files, kStatementFile, PlaceOf(f));
  if (!loaded) {
    f.NoticeWindow("No Ledger", "The client has no ledger for the period.");
    return;
  }
  if (custom && !loaded->hasReportFile) {
    f.NoticeWindow("No Report File", "The client's report file " + ReportFileName(f.FilePrefix, f.Designation) +
                                         " holds no lines.|Print the standard statements instead.");
    return;
  }
  // The installation's F/S sections, read before any question: a damaged
  // section file is the error dialog's, naming it.
  const FsSectionRules sections = custom ? FsSectionRules{} : ReadFsSectionRules(f.files, PlaceOf(f).systemPath);
  f.ChoiceQuestion = custom ? "Print Custom Financial Statements" : "Print Standard Financial Statements";
  f.ClearScreen();
  f.ShowTitle();
  const SecondPair pair = AskSecondPair(f);
  StatementOptions options;
  options.second = pair;
  options.suppressZeroLines = AskLeaveOutZeroLines(f);
  options.reportDate = PeriodEndText(f.CurrentPeriod);
  const int month = f.CurrentPeriod.size() == 4 ? std::atoi(f.CurrentPeriod.substr(0, 2).c_str()) : 12;
  options.fiscalMonth = FiscalMonthOf(month, loaded->sources.header.FiscalYearEndMonth());
  if (custom)
    AskInputLines(f, *loaded);
  else
    MakeStandardStatements(loaded->sources, pair, sections);
  const Statement statement = ComputeStatement(loaded->sources, options);
  if (Output(f, statement)) ShowStatementLineDetail(f, statement, loaded->sources);
}

}  // namespace

void PrintCustomStatements(Frame& f) { PrintStatements(f, true); }
void PrintStandardStatements(Frame& f) { PrintStatements(f, false); }

}  // namespace qm
