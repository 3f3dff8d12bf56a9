/*
 * Asks for a range of entries and prints the slots in use as framed blocks, then asks again until
 * ESC is pressed. The answers are turned into record numbers at once, and the report loop walks
 * the records in file order, so an entry's reversing half comes out before its closing half.
 * Account names are looked up in the ledger, which is why it is opened before the closing file is
 * read.
 */
#include "closing/closing_report.h"

#include "closing/closing_common.h"
#include "closing/closing_replies.h"
#include "formats/ledger_file.h"
#include "records/picture.h"

namespace qm {
namespace {

using namespace closing;

constexpr const char* kTitle = "Print Closing Entry Report";
// Sixteen characters wide: a debit at position 58 ends at 73, a credit at 74 ends at 89, and the
// bar follows at 90. A change of width moves these positions.
constexpr const char* kMoneyMask = "$$####,#####.##-";
constexpr int kReportWidth = 125;

// Places `text` at print position `offset` (counted from 1 after the left
// margin the report adds); on a line already past it, directly after.
void PutAt(std::string& line, int offset, std::string_view text) {
  const auto at = static_cast<size_t>(offset - 1);
  if (line.size() < at) line.resize(at, ' ');
  line += text;
}

// "!  5R!" for a reversing entry, "!  5 !" for a closing entry.
std::string EntryPrefix(int r) { return "!" + FormatPicture("###", r / 2) + (r % 2 == 0 ? "R!" : " !"); }

// Record numbers, not entry numbers, with both ends included.
struct Range {
  int first;
  int last;
};

// The two range questions; ESC leaves for the menu.
Range AskRange(Frame& f, int count) {
  Range range{2, count};
  for (;;) {
    At(f, 4, 2, "What is the starting entry number to print (press ENTER for first entry) ? ");
    const double v = f.InputLine().value;
    if (v > kMaxClosingEntry) {
      f.InvalidEntry(0);
      ShowHeader(f, kTitle);
      continue;
    }
    range.first = FirstReportRecord(v);
    // In a file of 11 records, entry 6 gives record 12 and is refused, as its pair lies past the
    // end.
    if (range.first > count) {
      f.InvalidEntry(0);
      ShowHeader(f, kTitle);
      continue;
    }
    break;
  }
  for (;;) {
    At(f, 6, 0, "");
    f.ClearToEndOfLine();
    At(f, 6, 2, "What is the ending entry number to print (press ENTER for last entry) ? ");
    range.last = LastReportRecord(f.InputLine().value, count);
    // Starting at entry 3 and ending at 2 gives records 6 and 5. Only the ending question is asked
    // again; the starting answer stands.
    if (range.first > range.last) {
      f.InvalidEntry(0);
      continue;
    }
    return range;
  }
}

void PrintEntry(Frame& f, int r, const ClosingEntry& e) {
  // Keeps a block on one page: it takes two heading lines, the entry's lines and a rule, and the
  // test asks for one more. An entry of 4 lines prints 7 and needs room for 8. With LastPrintLine
  // at 0 no page break is made here.
  if (f.LastPrintLine > 0 && e.LineCount() + f.LinesOnPage + 4 > f.LastPrintLine) {
    f.EjectIfUsed();
    f.SetReportHeadings();
  }
  if (e.LineCount() == 0) return;
  const std::string prefix = EntryPrefix(r);
  std::string first;
  PutAt(first, 2, prefix);
  PutAt(first, 12, "! ** " + e.Description() + " ** !");
  PutAt(first, 57, "!");
  PutAt(first, 90, "!    ! Period : " + std::string(e.Annual() ? "ANNUAL" : "MONTHLY"));
  PutAt(first, 126, "!");
  std::string second;
  PutAt(second, 2, prefix);
  std::string kind;
  // Even records are reversing entries; their kind stays blank, since the R in the prefix marks
  // them.
  if (r % 2 == 1) kind = e.EntryType() == 'R' ? "Auto-reversing Closing Entry" : "Closing Entry";
  PutAt(second, 12, "! " + kind);
  PutAt(second, 45, "!");
  PutAt(second, 57, "!");
  PutAt(second, 90, "!    ! Status : " + std::string(e.NotYetPosted() == 0 ? "Already posted." : "Not yet posted."));
  PutAt(second, 126, "!");
  f.ReportLine(first);
  f.ReportLine(second);
  f.CountListed();

  LedgerFile ledger(f.files, kLedgerFile);
  for (int i = 1; i <= e.LineCount(); ++i) {
    // An account missing from the ledger still prints, its placeholder padded to 30 so that the
    // next bar falls at position 45, as in the second heading line.
    const SearchResult found = ledger.FindAccount(e.LineAccount(i));
    const std::string name =
        found.found ? ledger.ReadAccount(found.record).AccountName() : PadText(">>> INVALID ACCOUNT NUMBER <<<", 30);
    const std::string number = FormatPicture("###", i);
    std::string line;
    PutAt(line, 2, prefix);
    PutAt(line, 9, number + "! " + name + " ! " + e.LineAccount(i));
    PutAt(line, 57, "!");
    // Zero and positive amounts go in the debit column; negative ones go in the credit column with
    // the sign dropped.
    const double amount = e.LineAmount(i);
    if (amount >= 0)
      PutAt(line, 58, FormatPicture(kMoneyMask, amount));
    else
      PutAt(line, 74, FormatPicture(kMoneyMask, -amount));
    PutAt(line, 90, "!" + number + " !");
    PutAt(line, 126, "!");
    f.ReportLine(line);
    f.CountListed();
  }
  std::string rule;
  PutAt(rule, 2, std::string(kReportWidth, '-'));
  f.ReportLine(rule);
  f.CountPrinted();
}

}  // namespace

void PrintClosingEntryReport(Frame& f) {
  EnsureClient(f);
  OpenLedger(f, LockMode::kShared);
  const bool present = OpenClosingFile(f, LockMode::kShared, false);
  ShowHeader(f, kTitle);
  const int count = present ? f.files.RecordCount(kClosingFile) : 0;
  // Entries start at record 2, so a file with fewer records holds none.
  if (count < 2) {
    At(f, 4, 2, ">>> There are no closing entries on file for this client. <<<");
    At(f, 6, 2, "Press ENTER to return to the Menu : ");
    f.InputLine();
    return;
  }
  for (;;) {
    const Range range = AskRange(f, count);
    f.ReportTitle = "Closing Entry Report";
    f.ReportWidth = kReportWidth;
    f.ReportHeading[1] =
        "  Entry Line     Description/Account Name         A/C #            Debit         Credit    Line   A/C #  "
        "     Amount";
    f.ReportHeading[2] = "  " + std::string(kReportWidth, '-');
    f.ReportHeading[3].clear();
    f.ReportHeading[4].clear();
    f.BeginReport();
    ClosingEntryFile file(f.files, kClosingFile);
    for (int r = range.first; r <= range.last; ++r) {
      const ClosingEntry e = file.Read(r);
      if (e.InUse()) PrintEntry(f, r, e);
    }
    f.EjectIfUsed();
    f.EndReport();
    ShowHeader(f, kTitle);
  }
}

}  // namespace qm
