#include "chartlist/chart_listing.h"

#include <algorithm>

#include "chartlist/file_slots.h"
#include "frame/client_selection.h"
#include "records/picture.h"

namespace qm {
namespace {

const std::string kHeadingColumns =
    "  Account " + std::string(32, ' ') + " Date of  F/S                                Prt  " + "\r" +
    "     #              Account Name           Last J/E  #    Financial Statement Line     S/D      Amount" + "\r";
const std::string kHeadingRule =
    "----------  ------------------------------ -------- --- ------------------------------ --- --------------";

// The parts an account line and the total line share, from the date on.
std::string LineTail(const std::string& date, const std::string& fsLine, const std::string& caption, char sdCode,
                     const std::string& amount) {
  return " " + date + "  " + fsLine + " " + caption + "  " + sdCode + " " + amount;
}

FsLineTexts LoadClientFsLineTexts(Frame& f) {
  const FsLineFiles where{f.DataPath[1], ClientFsLineFileName(f.FilePrefix, f.Designation), f.DataPath[0],
                          CommonFsLineFileName(f.FilePrefix)};
  return LoadFsLineTexts(f.files, kFsLineFile, where);
}

// Only reads: a ledger that vanished since the client was chosen is a
// "file not found" for the error dialog, never an empty file left behind.
void OpenLedgerToRead(Frame& f) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
}

// Anything but "N" (in either case, as the yes/no questions read their
// replies in capitals) prints the balances.
bool AskWithBalances(Frame& f) {
  f.ChoiceQuestion = "Chart of Accounts";
  f.ShowTitle();
  const Reply reply = f.AskYesNoInWindow("Do you want the account balance to print ?");
  f.CloseWindow();
  return reply != "N";
}

void BeginChartReport(Frame& f) {
  f.ReportTitle = "Chart of Accounts";
  f.ReportWidth = kChartReportWidth;
  f.ReportHeading[1] = kHeadingColumns;
  f.ReportHeading[2] = kHeadingRule;
  f.ReportHeading[3].clear();
  f.ReportHeading[4].clear();
  f.BeginReport();
}

}  // namespace

std::string ChartAccountLine(const AccountRecord& account, const FsLineTexts& lines, bool withBalances) {
  const std::string amount = withBalances ? FormatPicture(Frame::MoneyFormat, account.Balance()) : " ";
  return account.AccountNumber() + "  " + account.AccountName() +
         LineTail(account.LastEntryDate(), account.FsLineText(), lines.TextFor(account.FsLine()), account.SdCode(),
                  amount);
}

std::string ChartTotalLine(double total) {
  return std::string(kAccountNumberLength, ' ') + "  " + PadText("TOTAL", kFsLineNameLength) +
         LineTail(std::string(8, ' '), "  ", std::string(kFsLineNameLength, ' '), ' ',
                  FormatPicture(Frame::MoneyFormat, total));
}

void PrintChartOfAccounts(Frame& f) {
  EnsureClient(f);
  const FsLineTexts lines = LoadClientFsLineTexts(f);
  OpenLedgerToRead(f);
  const bool withBalances = AskWithBalances(f);
  BeginChartReport(f);

  // The accounts are walked in record order, records 2 to L, whatever their
  // order by number; records past the end of the file are not there to read.
  LedgerFile ledger(f.files, kLedgerFile);
  const int last = std::min(f.LastAccountRecord, f.files.RecordCount(kLedgerFile));
  double total = 0;
  for (int r = 2; r <= last; ++r) {
    const AccountRecord account = ledger.ReadAccount(r);
    f.ReportLine(ChartAccountLine(account, lines, withBalances));
    total += account.Balance();
    f.CountPrinted();
  }

  if (withBalances) {
    f.ReportLine(std::string(kTotalRuleColumn, ' ') + "-------------");
    f.CountListed();
    f.ReportLine(ChartTotalLine(total));
  } else {
    f.ReportLine("");
    f.ReportLine(std::string(7, ' ') + "End of Listing");
    f.CountListed();
  }
  f.EjectPage();
  // Finishing the report closes the printout (on the screen it waits for
  // ENTER first).
  f.EndReport();
}

}  // namespace qm
