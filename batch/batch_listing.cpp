#include "batch/batch_listing.h"

#include <algorithm>
#include <cmath>

#include "batch/file_slots.h"
#include "formats/ledger_file.h"
#include "frame/client_selection.h"
#include "frame/line_buffer.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {
namespace {

const std::string kScreenHeading = " Line    Date       Description             Account #      Amount";
const std::string kScreenRule = " ----  --------  ------------------------  ----------  --------------";
const std::string kPrintedHeading =
    "Line Type   Date    Refer. Payee/Description         Account #        Amount                 Account Name"
    "       ";
constexpr const char* kInvalidAccount = ">>> INVALID ACCOUNT NUMBER <<<";

std::string Money(double v) { return FormatPicture(Frame::MoneyFormat, v); }

// Opens a file of the client to read it only: listing never creates or
// changes a file, and a ledger that vanished since the client was chosen
// is a "file not found" for the error dialog.  A batch file that does not
// exist holds no lines; it is not opened (and not created).
bool OpenToRead(Frame& f, int fileNo, DataFile kind, int recordLength) {
  const DataFileLocation where = DataFileName(f, kind);
  const std::string& path = f.DataPath[static_cast<size_t>(where.slot)];
  if (kind == DataFile::kBatch && !f.files.FileExists(path, where.name)) return false;
  f.CurrentFile = where.name;
  f.files.OpenDataFile(fileNo, recordLength, path, where.name, LockMode::kShared, OpenMode::kReadOnly);
  return true;
}

// Where PrintCentredAt begins `text`: centred on the 80 columns, moved by
// the prompt column (which it then clears).
int CentredColumn(const Frame& f, std::string_view text) {
  return std::max(0, (80 - static_cast<int>(text.size())) / 2 + f.PromptColumn - 5);
}

void PressEnterForMenu(Frame& f) {
  f.Print("Press ENTER to return to the menu :");
  f.InputLine();
}

// Plain mode: which lines.  The first question is centred on row 5; its
// second half and the start-line question stand below it, at the column
// where the first half began.
void AskWhichLines(Frame& f, ListingState& s) {
  const int count = f.files.RecordCount(kBatchFile);
  const std::string_view first = "Do you want to print ONLY those transactions that have NOT";
  const int column = CentredColumn(f, first);
  f.PrintCentredAt(5, first);
  f.PromptRow = 6;
  f.PromptColumn = column;
  // A blank after the question, so the answer does not run into it.
  f.PromptAt("been updated into the General Ledger ? ");
  s.OnlyUnposted = f.AskYesNo() != "N";

  f.PromptRow = 8;
  f.PromptColumn = column;
  f.PromptAt("Start with what line number (1 to" + StrDouble(count) + ") ?");
  const double v = f.InputLine().value;
  s.StartLine = v < 1 || v > count ? 1 : static_cast<int>(v);
}

void ShowScreenHeadings(Frame& f) {
  f.LocateAt(3, 0);
  f.ClearToEndOfScreen();
  f.Print(kScreenHeading);
  f.NextLine();
  f.Print(kScreenRule);
  f.NextLine();
  f.ScrollTop = 5;
  f.SetScrollTop();
}

void BeginListingReport(Frame& f, const ListingState& s) {
  // The posting run's listing is the posting register: its spool file is
  // named apart from the plain listing.
  if (s.ListMode == ListingMode::kPosting) f.ReportFileName = "Posting Register";
  f.ReportTitle = "Batch Transactions Listing";
  f.ReportHeading[1] = kPrintedHeading + "\r";
  f.ReportHeading[2] = std::string(f.ReportHeading[1].size(), '-');
  f.ReportHeading[3].clear();
  f.ReportHeading[4].clear();
  f.ReportWidth = static_cast<int>(f.ReportHeading[1].size());
  // The hard-copy question was the program's own: the report goes to the
  // printer without asking again.
  f.PrinterChoice = kToPrinter;
  f.BeginReport();
}

void ShowLine(Frame& f, const ListedLine& listed) {
  const BatchLine& line = listed.line;
  const int m = f.LeftMargin;
  std::string text;
  PutAt(text, m + 2, FormatCounter(Frame::LineNumberPicture, listed.lineNo));
  PutAt(text, m + 7, line.EntryDate());
  PutAt(text, m + 17, line.Description());
  PutAt(text, m + 43, line.LineAccount());
  if (line.IsMemo())
    PutAt(text, m + 53, "(" + Money(std::fabs(line.Amount())) + ")");
  else
    PutAt(text, m + 54, Money(line.Amount()));
  const bool rejected = listed.outcome == ListedOutcome::kRejected;
  // One column clear of the amount's sign, so a credit's "-" never runs
  // into the outcome, and the line still fits 80 columns with a margin of 1.
  if (listed.outcome != ListedOutcome::kNone) PutAt(text, m + 71, rejected ? "REJECTED" : "Accepted");
  if (rejected) f.Bell();
  f.ShowLine(text);
}

// The name printed beside a line in plain mode.  An account that is not in
// the ledger gets the reason a posting run would give; the line itself is
// left as it is in the file (nothing that follows reads its status).
std::string LedgerName(Frame& f, const BatchLine& line) {
  LedgerFile ledger(f.files, kLedgerFile);
  const SearchResult found = ledger.FindAccount(line.LineAccount());
  return found.found ? ledger.ReadAccount(found.record).AccountName() : kInvalidAccount;
}

// The printed line is built in the listing's own buffer, without a copy of
// any field: the posting register prints one for every batch line.
void PrintLine(Frame& f, ListingState& s, const ListedLine& listed) {
  const BatchLine& line = listed.line;
  const int source = line.Source();
  const std::string_view sourceName =
      source >= 1 && source <= 7 ? std::string_view(f.SourceName[static_cast<size_t>(source)]) : std::string_view();
  const uint8_t* bytes = line.bytes.data();
  LineBuffer text(s.PrintedLine);
  text.Pad(1);
  text.Counter(Frame::LineNumberPicture, listed.lineNo);
  // A line number wider than its "###" widens the field: the rest of the
  // line moves right by as much, so the source keeps its blank before it
  // and every later column its place after the one before.
  const size_t shift = text.Text().size() - 4;
  text.Pad(5 + shift);
  text.Picture(Frame::SourcePicture, source);
  text.Put(' ');
  text.Put(sourceName);
  text.Put(' ');
  text.Put(FieldText(bytes, batch_fields::kEntryDate));
  // Only check and payroll lines carry a reference; 0 is none and stays blank.
  if (source == kSourceCheck || source == kSourcePayroll) {
    const double reference = line.Reference();
    if (reference != 0) {
      text.Pad(20 + shift);
      text.Picture(Frame::ReferencePicture, reference);
    }
  }
  text.At(27 + shift, FieldText(bytes, batch_fields::kDescription));
  text.At(52 + shift, FieldText(bytes, batch_fields::kLineAccount));
  const double amount = line.Amount();
  if (line.IsMemo()) {
    text.At(62 + shift, "(");
    text.Picture(Frame::MoneyFormat, std::fabs(amount));
    text.Put(')');
  } else {
    text.Pad(63 + shift);
    text.Picture(Frame::MoneyFormat, std::fabs(amount));
    if (amount < 0) text.Put("CR");
  }
  text.At(82 + shift, listed.accountName);
  f.ReportLine(text.Text());
  f.CountPrinted();
}

}  // namespace

void PutAt(std::string& line, int column, std::string_view text) {
  if (static_cast<int>(line.size()) < column) line.resize(static_cast<size_t>(column), ' ');
  line += text;
}

double CentsTotal(double v) { return std::round(v * 100) / 100 + 0.0; }

// The amounts are whole cents: so is their total, whatever the binary
// sum's last bits say (a balanced batch never shows "Cr").
double ListingTotals::Total() const { return CentsTotal(amounts); }

void ListBatch(Frame& f) {
  EnsureClient(f);
  // (A posting run a crash interrupted is completed as the files open.)
  const bool haveBatch = OpenToRead(f, kBatchFile, DataFile::kBatch, kBatchRecordLength);
  OpenToRead(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength);
  // The title on a cleared screen, so nothing of the menu stays behind the
  // questions when the listing goes to the printer.
  f.ClearScreen();
  f.ChoiceQuestion = "PRINT BATCH TRANSACTIONS";
  f.ShowTitle();
  f.NextLine();
  f.NextLine();
  const int count = haveBatch ? f.files.RecordCount(kBatchFile) : 0;
  if (count == 0) {
    f.Print(">>> There are no batch transactions to print <<<");
    f.NextLine();
    f.NextLine();
    PressEnterForMenu(f);
    return;
  }

  ListingState s;
  s.ValidityOn = 1;
  s.ListMode = ListingMode::kPlain;
  SetUpListing(f, s);
  for (int r = s.StartLine; r <= count; ++r) {
    f.files.ReadRecord(kBatchFile, r);
    ListLine(f, s, r, BatchLine::From(f.files.Buffer(kBatchFile)), {});
    f.CountListed();
  }
  ListTotals(f, s);
  if (!s.Printing) {
    f.EndShown("Press ENTER to return to the menu :");
    return;
  }
  f.EjectPage();
  // Finishing the report closes the printout, so the next report is a
  // printout of its own (on the screen it waits for ENTER first).
  f.EndReport();
}

void SetUpListing(Frame& f, ListingState& s) {
  s.totals = ListingTotals{};
  s.StartLine = 1;
  s.Printing = f.AskYesNoInWindow("Do you want a hard-copy printout ?") != "N";
  if (s.ListMode == ListingMode::kPosting)
    s.OnlyUnposted = false;
  else
    AskWhichLines(f, s);
  if (s.Printing)
    BeginListingReport(f, s);
  else
    ShowScreenHeadings(f);
}

std::optional<ListedLine> TakeListedLine(ListingState& s, int lineNo, const BatchLine& line,
                                         std::string_view accountName) {
  if (s.ValidityOn == 0) return std::nullopt;
  if (s.OnlyUnposted && line.Posted() == 'Y') return std::nullopt;
  const bool posting = s.ListMode == ListingMode::kPosting;
  const ListedOutcome outcome =
      !posting ? ListedOutcome::kNone : (line.Posted() == 'Y' ? ListedOutcome::kAccepted : ListedOutcome::kRejected);
  ++s.totals.linesListed;
  if (outcome == ListedOutcome::kRejected) ++s.totals.rejected;
  if (!line.IsMemo()) s.totals.amounts += line.Amount();
  return ListedLine{lineNo, line, posting ? accountName : std::string_view(), outcome};
}

void ListLine(Frame& f, ListingState& s, int lineNo, const BatchLine& line, std::string_view accountName) {
  std::optional<ListedLine> listed = TakeListedLine(s, lineNo, line, accountName);
  if (!listed) return;
  if (!s.Printing) {
    ShowLine(f, *listed);
    return;
  }
  std::string looked;
  if (s.ListMode == ListingMode::kPlain) {
    looked = LedgerName(f, line);
    listed->accountName = looked;
  }
  PrintLine(f, s, *listed);
}

void ListTotals(Frame& f, ListingState& s) {
  const double total = s.totals.Total();
  if (s.Printing) {
    std::string rule;
    PutAt(rule, 66, "------------");
    f.ReportLine(rule);
    std::string line;
    PutAt(line, 46, "Batch Total :");
    PutAt(line, 63, Money(std::fabs(total)) + (total < 0 ? "Cr" : " "));
    f.ReportLine(line);
    std::string doubleRule;
    PutAt(doubleRule, 66, "============");
    f.ReportLine(doubleRule);
    f.CountListed();
    return;
  }
  const int m = f.LeftMargin;
  const auto show = [&f](const std::string& text) { f.ShowLine(text); };
  std::string rule;
  PutAt(rule, m + 57, "------------");
  show(rule);
  std::string line;
  PutAt(line, m + 40, "Batch Total :");
  PutAt(line, m + 54, Money(total));
  show(line);
  std::string doubleRule;
  PutAt(doubleRule, m + 57, "============");
  show(doubleRule);
}

}  // namespace qm
