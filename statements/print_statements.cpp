#include "statements/print_statements.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "frame/client_selection.h"
#include "qmlib/screen/keys.h"
#include "qmlib/services/items.h"
#include "statements/file_slots.h"
#include "statements/input_lines.h"
#include "statements/line_detail.h"
#include "statements/month_columns.h"
#include "statements/standard_statements.h"
#include "statements/statement_chart_page.h"
#include "statements/statement_files.h"

namespace qm {
namespace {

constexpr const char* kReportTitle = "Financial Statements";
constexpr const char* kTwelveMonthTitle = "Twelve-Month Income Statement";

StatementPlace PlaceOf(const Frame& f) {
  return {f.DataPath[1], f.DataPath[0], f.FilePrefix, f.Designation, f.CurrentPeriod};
}

// The choices of the second pair as the question lists them, in the order
// of their numbers.
struct PairChoice {
  SecondPair pair;
  const char* text;
};
constexpr PairChoice kPairChoices[] = {
    {SecondPair::kYearToDate, "Year to Date"},
    {SecondPair::kPriorMonth, "Prior Month"},
    {SecondPair::kBudget, "Budget to Date"},
    {SecondPair::kVariance, "Variance to Budget (amount and percent)"},
    {SecondPair::kLastYearMonth, "Same month last year"},
    {SecondPair::kLastYearToDate, "Year to date last year"},
    {SecondPair::kYearVariance, "Variance to Last Year (amount and percent)"},
};
constexpr int kPairCount = static_cast<int>(std::size(kPairChoices));
constexpr int kQuestionRow = 6 + kPairCount;

SecondPair AskSecondPair(Frame& f) {
  f.LocateAt(3, 0);
  f.Print("The second pair of columns:");
  for (int k = 0; k < kPairCount; ++k) {
    f.LocateAt(5 + k, 4);
    f.Print(std::to_string(k + 1) + ") " + kPairChoices[k].text);
  }
  for (;;) {
    f.LocateAt(kQuestionRow, 0);
    f.ClearToEndOfLine();
    f.Print("Which one (ENTER = 1) ? ");
    const Reply reply = f.InputLine();
    if (reply.empty()) return SecondPair::kYearToDate;
    const double v = reply.value;
    if (v >= 1 && v <= kPairCount && v == std::floor(v) && reply.text.size() == 1)
      return kPairChoices[static_cast<int>(v) - 1].pair;
    f.InvalidEntry();
  }
}

bool AskLeaveOutZeroLines(Frame& f, int row = kQuestionRow + 2) {
  f.LocateAt(row, 0);
  f.Print("Leave out lines whose amounts are all zero (Y/N) ? ");
  const Reply reply = f.AskYesNo();
  return !reply.empty() && reply.text[0] == 'Y';
}

// Starts the report where the user chooses; true on the screen.  The
// printed pages carry their own heads, so the printer gets them as laid
// out; the screen shows them under the frame's report heading.
bool BeginStatementReport(Frame& f, int width, const char* title) {
  f.ReportTitle = title;
  f.ReportWidth = width;
  for (std::string& h : f.ReportHeading) h.clear();
  f.ReportFileName = title;
  int key = 0;
  const bool screen = f.report.Begin(title, width, f.PrinterChoice, &key) < 0;
  // ESC at the destination question leaves for the menu, as at any
  // report's.
  f.LeaveOnKey(key);
  if (screen) {
    f.SetReportHeadings();
  } else {
    f.lib.StoreItemText(items::kCompanyName, f.CompanyName);
    f.report.SetOrigin(f.Designation, f.CurrentPeriod, title);
    f.report.BeginPlain(title, width);
    f.LinesOnPage = 0;
    f.LinesJustPrinted = 0;
  }
  return screen;
}

// The pages and the check rows to the screen or the printer; true when
// they went to the screen.  A page wider than the screen scrolls sideways
// there and prints landscape where the printer can (print_service.h).
// `addCharts`, when given, adds what follows the printed pages in a PDF.
bool Output(Frame& f, const std::vector<StatementPage>& pages, const std::vector<std::string>& checkRows,
            const char* title = kReportTitle, const std::function<void()>& addCharts = {}) {
  int width = 80;
  for (const StatementPage& page : pages) width = std::max(width, page.width);
  const bool screen = BeginStatementReport(f, width, title);
  for (const StatementPage& page : pages) {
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
  for (const std::string& row : checkRows) {
    f.ReportLine(row);
    f.CountListed();
  }
  if (!screen) f.EjectPage();
  if (!screen && addCharts) addCharts();
  f.EndReport();
  return screen;
}

// The page of charts after the statements when they are printed to a PDF
// (statement_chart_page.h); a report printed as text takes none.
void AddChartPage(Frame& f, const StatementSources& sources, const Statement& statement) {
  if (!f.report.makesPdf()) return;
  if (std::optional<PdfChartPage> page = ReadStatementChartPage(f.files, PlaceOf(f), sources, statement))
    f.report.AddChartPage(std::move(*page));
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
  if (IsLastYearPair(pair)) LoadLastYear(f.files, PlaceOf(f), loaded->sources);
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
  if (Output(f, statement.pages, statement.checkRows, kReportTitle,
             [&] { AddChartPage(f, loaded->sources, statement); }))
    ShowStatementLineDetail(f, statement, loaded->sources);
}

}  // namespace

void PrintCustomStatements(Frame& f) { PrintStatements(f, true); }
void PrintStandardStatements(Frame& f) { PrintStatements(f, false); }

void PrintTwelveMonthStatement(Frame& f) {
  EnsureClient(f);
  f.files.CloseDataFile(kStatementFile);
  const StatementPlace place = PlaceOf(f);
  std::optional<LoadedSources> loaded = LoadStatementSources(f.files, kStatementFile, place);
  if (!loaded) {
    f.NoticeWindow("No Ledger", "The client has no ledger for the period.");
    return;
  }
  StatementSources& s = loaded->sources;
  if (!loaded->hasReportFile)
    MakeStandardStatements(s, SecondPair::kYearToDate, ReadFsSectionRules(f.files, place.systemPath));
  f.ChoiceQuestion = "Print Twelve-Month Income Statement";
  f.ClearScreen();
  f.ShowTitle();
  f.LocateAt(3, 0);
  f.Print(loaded->hasReportFile
              ? "The income statement of the report file " + ReportFileName(f.FilePrefix, f.Designation)
              : std::string("The standard income statement"));
  f.LocateAt(4, 0);
  f.Print("month by month through the fiscal year to this month.");
  TwelveMonthOptions options;
  options.suppressZeroLines = AskLeaveOutZeroLines(f, 6);
  options.period = f.CurrentPeriod;
  options.ledgerName = DataFileName(f, DataFile::kLedger).name;
  options.reportDate = PeriodEndText(f.CurrentPeriod);
  const std::vector<MonthLedger> earlier = ReadEarlierMonths(f.files, place, s.header.FiscalYearEndMonth());
  const TwelveMonthStatement statement = ComputeTwelveMonthStatement(s, earlier, options);
  if (!statement.hasIncomeStatement) {
    f.NoticeWindow("No Income Statement", "No statement of the report file holds income-statement accounts.");
    return;
  }
  Output(f, statement.pages, statement.checkRows, kTwelveMonthTitle);
}

}  // namespace qm
