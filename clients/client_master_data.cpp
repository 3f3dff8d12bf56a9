// The seven editors of the client master data.  Each prints its lines from
// the top left of the screen; "Old :" shows the stored value and the reply
// is read after "New :".  In the editors that read a value, a reply that is
// no data (ENTER alone, F1, F2) abandons the change and nothing is written.
#include "clients/client_master_data.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "clients/client_replies.h"
#include "clients/file_slots.h"
#include "formats/ledger_file.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "records/number_text.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

enum Entry : int {
  kCompanyName = 1,
  kMainCashAccount,
  kFiscalYearEnd,
  kNewMonthMethod,
  kTwoPageBalanceSheet,
  kPriorMonthBalances,
  kFirstIncomeStatementLine,
};

// The current client's ledger open as file 1 for changes.  A ledger that
// vanished since the client was chosen leaves no empty file behind: the
// client is chosen again.
void OpenLedgerForChanges(Frame& f) {
  for (;;) {
    EnsureClient(f);
    OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kPosting);
    if (f.files.RecordCount(kLedgerFile) > 0) return;
    const DataFileLocation where = DataFileName(f, DataFile::kLedger);
    f.files.DeleteDataFile(kLedgerFile, f.DataPath[static_cast<size_t>(where.slot)], where.name);
    f.ClientState = 0;
  }
}

void PrintLines(Frame& f, int firstRow, std::initializer_list<std::string> lines) {
  int row = firstRow;
  for (const std::string& line : lines) {
    f.LocateAt(row++, 0);
    f.Print(line);
  }
}

// The text typed into a field at `at`; nothing when the reply is no data.
std::optional<std::string> ReadField(Frame& f, ScreenPosition at, int length) {
  const Reply reply = f.InputField(at, length);
  if (reply.IsCommand()) return std::nullopt;
  return reply.text;
}

bool EditCompanyName(Frame& f, LedgerHeader& h) {
  PrintLines(f, 0, {"Company Name :", "", "Old : " + h.CompanyName(), "New :"});
  const std::optional<std::string> name = ReadField(f, {3, 5}, 30);
  if (!name) return false;
  h.SetCompanyName(*name);
  f.CompanyName = h.CompanyName();
  return true;
}

// An account of the chart (in use) numbered `number`.
bool IsAccountOfChart(Frame& f, const std::string& number) {
  LedgerFile ledger(f.files, kLedgerFile);
  const SearchResult at = ledger.FindAccount(number);
  return at.found && ledger.ReadAccount(at.record).InUse();
}

bool EditMainCashAccount(Frame& f, LedgerHeader& h) {
  for (;;) {
    f.ClearScreen();
    PrintLines(f, 4, {"Main Cash Account :", "", "Old : " + h.MainCashAccount(), "New :"});
    const std::optional<std::string> number = ReadField(f, {7, 5}, 10);
    if (!number) return false;
    if (IsAccountOfChart(f, *number)) {
      h.SetMainCashAccount(*number);
      return true;
    }
    f.AskInWindow("{12}>> This account does not exist.<<   You must first set it up onto the Chart of Accounts :");
  }
}

bool EditFiscalYearEnd(Frame& f, LedgerHeader& h) {
  for (;;) {
    PrintLines(f, 0, {"Month of Fiscal Year-End :", "", "Old :" + PrintNumber(h.RawFiscalYearEndMonth()), "New : "});
    f.LocateAt(3, 6);
    const Reply reply = f.InputLine();
    if (reply.IsCommand()) return false;
    if (const int month = FiscalYearEndMonthOf(reply)) {
      h.SetFiscalYearEndMonth(month);
      return true;
    }
    // The screen is cleared first so that the refusal stays in view.
    f.ClearScreen();
    f.InvalidEntry(0);
  }
}

bool EditNewMonthMethod(Frame& f, LedgerHeader& h) {
  PrintLines(
      f, 0,
      {"Method of Carrying G/L Balances Forward to New Month :", "",
       "Old : " + std::string(NewMonthMethodText(h.NewMonthMethod())), "New : Do you want to change the method ? "});
  if (!f.AskYes()) return true;
  const int method = ChooseFrom(
      f, "WHICH METHOD DO YOU WANT",
      {"Zero out period activity in new month (1 step)", "Option #1 & allow auto year-end closing",
       "Option #1 & allow balances to be copied forward (2 step)", "Option #3 & allow auto year-end closing"});
  if (method > 0) h.SetNewMonthMethod(method);
  return true;
}

bool EditTwoPageBalanceSheet(Frame& f, LedgerHeader& h) {
  const bool twoPages = h.TwoPageBalanceSheet();
  if (twoPages) {
    PrintLines(f, 0,
               {"Balance Sheet will print on TWO PAGES. ", "", "Do you want to print  on a single page (Y/N) ? "});
  } else {
    PrintLines(f, 0, {"Balance Sheet will print on a SINGLE PAGE. ", "", "Do you want to print on two pages (Y/N) ? "});
  }
  if (f.AskYes()) h.SetTwoPageBalanceSheet(!twoPages);
  return true;
}

bool EditPriorMonthBalances(Frame& f, LedgerHeader& h) {
  const bool prior = h.PriorMonthBalances();
  PrintLines(f, 0,
             {prior ? "Financial Statements WILL print Prior Month Balances."
                    : "Financial Statements will NOT print Prior Month Balances.",
              "", "Do you want to change this (Y/N) ? "});
  if (f.AskYes()) h.SetPriorMonthBalances(!prior);
  return true;
}

bool EditFirstIncomeStatementLine(Frame& f, LedgerHeader& h) {
  PrintLines(f, 0,
             {"First F/S Line Number on Income Statement :", "",
              "Old : " + GetField(h.bytes.data(), lf::kFirstIncomeStatementLine), "New :"});
  const std::optional<std::string> line = ReadField(f, {3, 5}, 2);
  if (!line) return false;
  h.SetFirstIncomeStatementLine(*line);
  f.FirstIncomeStatementLine = h.FirstIncomeStatementLine();
  return true;
}

// Runs the editor of `entry` on `h`; false when the change was abandoned.
bool RunEditor(Frame& f, int entry, LedgerHeader& h) {
  switch (entry) {
    case kCompanyName:
      return EditCompanyName(f, h);
    case kMainCashAccount:
      return EditMainCashAccount(f, h);
    case kFiscalYearEnd:
      return EditFiscalYearEnd(f, h);
    case kNewMonthMethod:
      return EditNewMonthMethod(f, h);
    case kTwoPageBalanceSheet:
      return EditTwoPageBalanceSheet(f, h);
    case kPriorMonthBalances:
      return EditPriorMonthBalances(f, h);
    case kFirstIncomeStatementLine:
      return EditFirstIncomeStatementLine(f, h);
    default:
      return false;
  }
}

int ChooseEntry(Frame& f) {
  f.ClearScreen();
  return ChooseFrom(f, "WHAT DO YOU WANT TO CHANGE",
                    {"Company Name", "Main Cash Account Number", "Month of Fiscal Year-End", "New Month Method",
                     "Print Two Page Balance Sheet", "Print Prior Month Balances on Balance Sheet",
                     "First Income Statement F/S Line"});
}

// One entry changed: the header read and locked, edited, written back, and
// the lock released.
void ChangeEntry(Frame& f, int entry) {
  RecordFiles& files = f.files;
  files.ReadRecord(kLedgerFile, 1);
  files.LockRecord(kLedgerFile, 1);
  LedgerHeader header = LedgerHeader::From(files.Buffer(kLedgerFile));
  f.ClearScreen();
  if (RunEditor(f, entry, header)) {
    header.To(files.Buffer(kLedgerFile));
    files.WriteRecord(kLedgerFile, 1);
  }
  files.UnlockRecord(kLedgerFile);
}

}  // namespace

void ChangeMasterData(Frame& f) {
  OpenLedgerForChanges(f);
  for (;;) {
    const int entry = ChooseEntry(f);
    if (entry == 0) return;
    ChangeEntry(f, entry);
  }
}

}  // namespace qm
