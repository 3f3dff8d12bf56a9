// Batch entry: the option, its screen and the line loop.  The fields of a
// line are read in entry_fields.cpp.
#include "batch/batch_entry.h"

#include "batch/entry_session.h"
#include "batch/posting_engine.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "frame/client_selection.h"
#include "qmlib/os/system_date.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {

using namespace batch_entry;

namespace {

// The six files of the option, in the order they are opened; the batch is
// held with lock 7 while lines are typed into it.
void OpenEntryFiles(Frame& f, BatchContext& context) {
  OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kAlone);
  // A posting run a crash interrupted is completed before anything else.
  context.PayrollApplied = RecoverPosting(f).applied;
  OpenClientFile(f, kEmployeeFile, DataFile::kEmployees, kEmployeeRecordLength, LockMode::kShared);
  OpenClientFile(f, kVendorFile, DataFile::kVendors, kVendorRecordLength, LockMode::kShared);
  OpenClientFile(f, kCodeFile, DataFile::kPayrollCodes, kPayrollCodeRecordLength, LockMode::kShared);
  OpenClientFile(f, kDeductionFile, DataFile::kDeductionHistory, kDeductionRecordLength, LockMode::kShared);
  LoadEDTable(f, context.payroll, kCodeFile);
}

// The numeric value of two characters of a date ("03" is 3, "ab" is 0).
int DatePart(const std::string& date, size_t at) { return static_cast<int>(Val(date.substr(at, 2))); }

// The date a reply stands for, before it is checked.
std::optional<std::string> DateFromReply(std::string_view reply, const std::string& entryPeriod) {
  const double value = ReplyValue(reply);
  if (reply.size() <= 2 && value >= 1 && value <= 31) {
    const std::string period = PadText(entryPeriod, 4);
    const int day = static_cast<int>(value);
    return period.substr(0, 2) + "/" + (day < 10 ? "0" : "") + std::to_string(day) + "/" + period.substr(2, 2);
  }
  const std::string typed(reply);
  if (typed.size() == 6) return typed.substr(0, 2) + "/" + typed.substr(2, 2) + "/" + typed.substr(4, 2);
  if (typed.size() < 8) return std::nullopt;
  return typed.substr(0, 8);
}

}  // namespace

void EnterBatch(Frame& f, BatchContext& context) {
  EnsureClient(f);
  OpenEntryFiles(f, context);
  EntrySession session(f, context);
  session.DrawScreen();
  session.Run();
}

std::optional<std::string> ParseEntryDate(std::string_view reply, std::string& entryPeriod,
                                          std::string_view systemDate) {
  std::optional<std::string> date = DateFromReply(reply, entryPeriod);
  if (!date) return std::nullopt;
  std::string& d = *date;
  d[2] = '/';
  d[5] = '/';
  const int month = DatePart(d, 0);
  const int day = DatePart(d, 3);
  const int year = DatePart(d, 6);
  if (month < 1 || day < 1 || year < 1 || month > 12) return std::nullopt;
  const int thisYear = static_cast<int>(Val(systemDate.size() >= 8 ? systemDate.substr(6, 2) : ""));
  if (year != thisYear && year != thisYear - 1) return std::nullopt;
  entryPeriod = PeriodOfDate(d);
  return date;
}

double ComputeJETotal(RecordFiles& files, const BatchLine& line, int lineNo, double oldAmount) {
  double total = oldAmount;
  // Adds line r when it belongs to the entry; false at the first that does not.
  auto inEntry = [&](int r) {
    files.ReadRecord(kBatchFile, r);
    const BatchLine other = BatchLine::From(files.Buffer(kBatchFile));
    if (!line.SameEntryAs(other)) return false;
    if (!other.IsMemo()) total += other.Amount();
    return true;
  };
  for (int r = lineNo - 1; r >= 1 && inEntry(r); --r) {
  }
  const int count = files.RecordCount(kBatchFile);
  for (int r = lineNo + 1; r <= count && inEntry(r); ++r) {
  }
  return total;
}

namespace batch_entry {

std::string WithoutPayrollCode(const BatchLine& line) {
  BatchLine cut = line;
  const std::string description = line.Description();
  if (line.Source() == kSourcePayroll && description[21] == '/') cut.SetDescription(description.substr(0, 21));
  return std::string(cut.LineData());
}

EntrySession::EntrySession(Frame& f, BatchContext& context)
    : f_(f), context_(context), defaults_(BatchLine::Blank()), line_(BatchLine::Blank()) {
  defaults_.SetEntryDate(f.SystemDate);
  priorLine_ = std::string(defaults_.LineData());
  entryPeriod_ = f.CurrentPeriod;
}

void EntrySession::DrawScreen() {
  f_.ClearScreen();
  f_.PrintCentredOnClearLineAt(0, "Company : " + f_.Designation + "  " + f_.CompanyName);
  f_.PrintCentredAt(1, "Post or Edit Transactions");
  const std::string period = PadText(f_.CurrentPeriod, 4);
  f_.PrintCentredAt(2, "Month : " + period.substr(0, 2) + "/" + period.substr(2, 2));
  context_.ValidityOn = 0;
  At(4, 0, "Validity checking : OFF");
  At(4, f_.LeftMargin + 40, "Batch Total : " + FormatPicture(Frame::MoneyFormat, context_.BatchTotal));
  At(6, 0, "Press ENTER or F2 to repeat prior line's data, F1 to void current line.");
  At(7, 0, " Line Type   Date   Refer.    Payee/Description        A/C #        Amount");
  At(8, 0, std::string(" ---- ---- -------- ------ ------------------------ ---------- ") + "---------------");
  if (f_.ClientState == 2) {
    if (f_.AskYesNoInWindow("Do you want to perform validity checking of account numbers ? ") != "N")
      context_.ValidityOn = 1;
    At(4, 20, context_.ValidityOn == 1 ? "ON " : "OFF");
  }
  f_.ScrollTop = kFirstRow;
  f_.SetScrollTop();
  currentRow_ = kFirstRow;
}

void EntrySession::Run() {
  for (;;) {
    try {
      if (ReadLine()) {
        WriteLine();
      } else {
        NextRow();
      }
    } catch (const LineVoided&) {
      VoidLine();
    }
  }
}

bool EntrySession::ReadLine() {
  autoRepeat_ = false;
  if (!ReadLineNumber()) return false;
  ReadSource();
  ReadDate();
  ReadReference();
  ReadDescription();
  jeTotal_ = ComputeJETotal(f_.files, line_, lineNo_, oldAmount_);
  ShowJETotal();
  ReadAccount();
  ReadAmount();
  ShowDescription();
  line_.SetAccountVerified(context_.ValidityOn == 1 ? 'Y' : 'N');
  NextRow();
  line_.SetPosted('N');
  if (!line_.IsMemo()) ShowTotals();
  return true;
}

void EntrySession::ShowTotals() {
  const double change = line_.Amount() - oldAmount_;
  jeTotal_ += change;
  ShowJETotal();
  context_.BatchTotal += change;
  ShowBatchTotal();
}

void EntrySession::WriteLine() {
  line_.To(f_.files.Buffer(kBatchFile));
  f_.files.WriteRecord(kBatchFile, lineNo_);
  // The record keeps a payroll line's code; the next line does not repeat it.
  priorLine_ = WithoutPayrollCode(line_);
}

void EntrySession::VoidLine() {
  At(currentRow_, kAmountColumn, "*** VOID ***");
  NextRow();
}

void EntrySession::NextRow() {
  if (currentRow_ < kLastRow) {
    ++currentRow_;
    return;
  }
  // At the bottom of the entry area the lines move up one row.
  f_.lib.MoveCursor(24, 0);
  f_.NextLine();
}

void EntrySession::ClearRow() {
  f_.LocateAt(currentRow_, 0);
  f_.ClearToEndOfLine();
}

void EntrySession::ShowJETotal() {
  const std::string text =
      "J/E Total (" + std::to_string(lineNo_) + ") :" + FormatPicture(Frame::MoneyFormat, jeTotal_);
  At(4, 0, PadText(text, 38));
}

// Where the screen's first drawing put it: after "Batch Total : " at
// LeftMargin + 40.
void EntrySession::ShowBatchTotal() {
  At(4, f_.LeftMargin + 54, FormatPicture(Frame::MoneyFormat, context_.BatchTotal));
}

void EntrySession::At(int row, int column, std::string_view text) {
  f_.LocateAt(row, column);
  f_.Print(text);
}

bool EntrySession::CarriesReference() const {
  return line_.Source() == kSourceCheck || line_.Source() == kSourcePayroll;
}

}  // namespace batch_entry
}  // namespace qm
