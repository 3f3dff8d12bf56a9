#include "statements/statements_program.h"

#include <algorithm>
#include <cmath>

#include "chartmaint/account_inquiry.h"
#include "frame/client_selection.h"
#include "qmlib/screen/keys.h"
#include "qmlib/services/items.h"
#include "records/picture.h"
#include "statements/statement_files.h"

namespace qm {
namespace {

// Every file is read as file 1 and closed again; the drill-down opens the
// ledger as file 1 for the account inquiry.
constexpr int kFile = 1;
constexpr const char* kReportTitle = "Financial Statements";

StatementPlace PlaceOf(const Frame& f) {
  return {f.DataPath[1], f.DataPath[0], f.FilePrefix, f.Designation, f.CurrentPeriod};
}

std::string Money(double v) { return FormatPicture(Frame::MoneyFormat, v); }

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
    f.InputLine();
    if (f.LibText.empty()) return SecondPair::kYearToDate;
    const double v = f.InputValue;
    if (v >= 1 && v <= 4 && v == std::floor(v) && f.LibText.size() == 1) return pairs[static_cast<int>(v) - 1];
    f.InvalidEntry();
  }
}

bool AskLeaveOutZeroLines(Frame& f) {
  f.LocateAt(12, 0);
  f.Print("Leave out lines whose amounts are all zero (Y/N) ? ");
  f.AskYesNo();
  return !f.LibText.empty() && f.LibText[0] == 'Y';
}

// The Input lines: each asked with its own amounts as defaults.  What is
// typed serves this statement; it goes back into the report file only when
// the user says yes.
void AskInputs(Frame& f, LoadedSources& loaded) {
  StatementSources& s = loaded.sources;
  s.inputs.assign(s.lines.size(), std::nullopt);
  std::vector<size_t> changed;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (r.Level() != kLineInput || r.Line() == 0) continue;
    f.ClearScreen();
    f.ShowTitle();
    f.LocateAt(3, 0);
    f.Print("Input line, page " + std::to_string(r.Page()) + " line " + std::to_string(r.Line()) + ": " +
            TextBeforeStar(r.Description()));
    double amounts[2] = {r.Amount1(), r.Amount2()};
    const char* labels[2] = {"Current amount", "Year-to-date amount"};
    bool typed = false;
    for (int k = 0; k < 2; ++k) {
      f.LocateAt(5 + 2 * k, 0);
      f.Print(std::string(labels[k]) + " (ENTER =" + Money(amounts[k]) + ") ? ");
      f.InputLine();
      if (!f.LibText.empty() && std::fabs(f.InputValue - amounts[k]) >= 0.005) {
        amounts[k] = std::round(f.InputValue * 100) / 100;
        typed = true;
      }
    }
    s.inputs[i] = std::make_pair(amounts[0], amounts[1]);
    if (typed) changed.push_back(i);
  }
  if (changed.empty()) return;
  f.LocateAt(10, 0);
  f.Print("Write the amounts typed into the report file (Y/N) ? ");
  f.AskYesNo();
  if (f.LibText.empty() || f.LibText[0] != 'Y') return;
  const std::string name = ReportFileName(f.FilePrefix, f.Designation);
  f.CurrentFile = name;
  f.files.OpenDataFile(kFile, kReportLineRecordLength, f.DataPath[1], name, LockMode::kPosting);
  for (const size_t i : changed) {
    const int record = loaded.lineRecords[i];
    f.files.ReadRecord(kFile, record);
    ReportLineRecord r = ReportLineRecord::From(f.files.Buffer(kFile));
    if (r.Key() != s.lines[i].Key()) continue;  // the file changed meanwhile: leave it
    r.SetAmount(report_fields::kAmount1, s.inputs[i]->first);
    r.SetAmount(report_fields::kAmount2, s.inputs[i]->second);
    r.To(f.files.Buffer(kFile));
    f.files.WriteRecord(kFile, record);
    s.lines[i] = r;
  }
  f.files.CloseDataFile(kFile);
}

// The statement to the screen or the printer; true when it went to the
// screen.
bool Output(Frame& f, const Statement& st) {
  int width = 80;
  for (const StatementPage& page : st.pages) width = std::max(width, page.width);
  f.ReportTitle = kReportTitle;
  f.ReportWidth = width;
  for (std::string& h : f.ReportHeading) h.clear();
  f.ReportFileName = kReportTitle;
  int key = 0;
  const bool screen = f.report.Begin(kReportTitle, width, f.PrinterChoice, &key) < 0;
  f.LibKey = key;
  f.CheckLeave();
  if (screen) {
    f.SetReportHeadings();
  } else {
    // The pages carry their own heads: printed as laid out.
    f.lib.StoreItemText(items::kCompanyName, f.CompanyName);
    f.report.SetOrigin(f.Designation, f.CurrentPeriod, kReportTitle);
    f.report.BeginPlain(kReportTitle, width);
    f.LinesOnPage = 0;
    f.LinesJustPrinted = 0;
  }
  auto endPage = [&] {
    if (screen) {
      f.ReportLine("");
      f.CountListed();
    } else {
      f.EjectPage();
    }
  };
  for (const StatementPage& page : st.pages) {
    for (const std::string& row : page.rows) {
      f.ReportLine(row);
      f.CountListed();
    }
    endPage();
  }
  for (const std::string& row : st.checkRows) {
    f.ReportLine(row);
    f.CountListed();
  }
  if (!screen) f.EjectPage();
  f.EndReport();
  return screen;
}

double SecondOf(const LineAmounts& a, SecondPair pair) {
  switch (pair) {
    case SecondPair::kPriorMonth:
      return a.priorMonth;
    case SecondPair::kBudget:
      return a.budget;
    case SecondPair::kVariance:
      return a.yearToDate - a.budget;
    case SecondPair::kYearToDate:
      break;
  }
  return a.yearToDate;
}

// The accounts behind one line, with their amounts as the line prints them;
// an account chosen there shows its journal pairs of the period.
void ShowLineAccounts(Frame& f, const ComputedLine& line, const StatementSources& s, SecondPair pair) {
  const double sign = s.lines[static_cast<size_t>(line.index)].Sign() == '-' ? -1 : 1;
  for (;;) {
    f.ClearScreen();
    f.ChoiceQuestion = "Page " + std::to_string(line.page) + " Line " + std::to_string(line.line) + ": " +
                       (line.description.empty() ? std::string(ReportLineTypeName(line.level)) : line.description);
    f.ShowTitle();
    f.LocateAt(2, 0);
    std::string second = SecondPairName(pair);
    second = std::string(static_cast<size_t>(std::max(0, 16 - static_cast<int>(second.size()))), ' ') + second;
    f.Print(" Account    Account Name                         Current" + second);
    f.ScrollTop = 3;
    f.SetScrollTop();
    f.LocateAt(3, 0);
    for (const LineAccount& a : line.accounts) {
      const AccountRecord& account = s.accounts[static_cast<size_t>(a.account)];
      f.ShowLine(account.AccountNumber() + " " + account.AccountName() + Money(sign * a.amounts.current) +
                 Money(sign * SecondOf(a.amounts, pair)));
    }
    f.ShowLine(std::string(41, ' ') + Money(*line.column[1]) + Money(*line.column[3]));
    f.EndShown("", 2);
    f.Print("Account to look into (ENTER = back) : ");
    f.InputLine();
    f.ScrollTop = 0;
    f.SetScrollTop();
    if (f.LibText.empty()) return;
    std::string number = f.LibText;
    number.resize(kAccountNumberLength, ' ');
    const auto found = std::find_if(line.accounts.begin(), line.accounts.end(), [&](const LineAccount& a) {
      return s.accounts[static_cast<size_t>(a.account)].AccountNumber() == number;
    });
    if (found == line.accounts.end()) {
      f.InvalidEntry();
      continue;
    }
    ShowAccountInquiry(f, number);
  }
}

void DrillDown(Frame& f, const Statement& st, const StatementSources& s, SecondPair pair) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
  for (;;) {
    f.ClearScreen();
    f.ChoiceQuestion = "Statement Line Detail";
    f.ShowTitle();
    f.LocateAt(3, 0);
    f.Print("Which line do you want to look into ?");
    f.LocateAt(5, 0);
    f.Print("Page and line, such as 2-5 (ENTER to return to the menu) : ");
    f.InputLine();
    if (f.LibText.empty()) break;
    const std::string reply = f.LibText;
    const size_t dash = reply.find('-');
    const ComputedLine* chosen = nullptr;
    if (dash != std::string::npos && dash > 0 && dash + 1 < reply.size() && dash <= 2 && reply.size() - dash <= 4 &&
        reply.find_first_not_of("0123456789-") == std::string::npos) {
      const int page = std::stoi(reply.substr(0, dash));
      const int lineNo = std::stoi(reply.substr(dash + 1));
      for (const ComputedLine& c : st.lines)
        if (c.page == page && c.line == lineNo && !c.accounts.empty() && c.column[1]) {
          chosen = &c;
          break;
        }
    }
    if (chosen == nullptr) {
      f.InvalidEntry();
      continue;
    }
    ShowLineAccounts(f, *chosen, s, pair);
  }
  f.files.CloseDataFile(kFile);
}

void PrintStatements(Frame& f, bool custom) {
  EnsureClient(f);
  f.files.CloseDataFile(kFile);
  std::optional<LoadedSources> loaded = LoadStatementSources(f.files, kFile, PlaceOf(f));
  if (!loaded) {
    f.NoticeWindow("No Ledger", "The client has no ledger for the period.");
    return;
  }
  if (custom && !loaded->hasReportFile) {
    f.NoticeWindow("No Report File", "The client's report file " + ReportFileName(f.FilePrefix, f.Designation) +
                                         " holds no lines.|Print the standard statements instead.");
    return;
  }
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
    AskInputs(f, *loaded);
  else
    MakeStandardStatements(loaded->sources, pair);
  const Statement statement = ComputeStatement(loaded->sources, options);
  if (Output(f, statement)) DrillDown(f, statement, loaded->sources, pair);
}

}  // namespace

void PrintCustomStatements(Frame& f) { PrintStatements(f, true); }
void PrintStandardStatements(Frame& f) { PrintStatements(f, false); }

ProgramDefinition StatementsProgram() {
  ProgramDefinition program;
  program.name = "QLG414";
  program.version = "4.10";
  program.family = ProgramFamily::kLater;
  program.options = {
      {"Change Client/System Date", ChangeClientSystemDate},
      {"Print Custom Financial Statements", PrintCustomStatements},
      {"Print Standard Financial Statements", PrintStandardStatements},
      {"Return to Program Menu", nullptr},
  };
  return program;
}

}  // namespace qm
