/*
 * Prints the records of a client's report file for a range of pages and levels. ListReportFile
 * gets the report file open, asks for the range, finds the first and last record of the pages by
 * binary search and hands each selected record to ReportListingLines. That function picks the
 * columns by the record's level and needs no frame, so it works on a record alone. The search and
 * the print loop share one record buffer, so a record is read again before it is printed.
 */
#include "reportdefs/report_listing.h"

#include <algorithm>
#include <cmath>

#include "records/number_text.h"
#include "records/picture.h"
#include "reportdefs/file_slots.h"
#include "reportdefs/print_position.h"

namespace qm {
namespace {

const char* const kListingHeading =
    "PAGE LINE /-------LEVEL---------/ /-------------DESCRIPTION--------------/ FIELD +/-  % "
    "/---------------DATA-------------------/";

// Print positions counted from 1, before the printer's tab. The codes stand close together: the
// sign takes 82, the percent 83 to 86, and the data starts at 88.
constexpr int kDescriptionAt = 34;
constexpr int kFieldAt = 75;
constexpr int kSignAt = 82;
constexpr int kPercentAt = 83;
constexpr int kDataAt = 88;
constexpr int kSecondAmountAt = 108;
constexpr int kTextTabAt = 68;
const char* const kContinued = "    (CONTINUED)";

bool AllBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Blanks the first star only and keeps the length, so what follows stays in its column: A*B*C
// becomes A B*C.
std::string FirstStarBlanked(std::string text) {
  const size_t star = text.find('*');
  if (star != std::string::npos) text[star] = ' ';
  return text;
}

// The lines of one record, built position by position.
struct ListingLines {
  std::vector<std::string> lines{std::string()};
  // PutAtPosition only extends a line that is already past the position, so the calls for one line
  // have to go from left to right.
  void At(int position, std::string_view text) { PutAtPosition(lines.back(), position, text); }
  void NewLine() { lines.emplace_back(); }
};

void Codes(ListingLines& out, const ReportLineRecord& r) {
  out.At(kFieldAt, RightAligned(r.FieldNo(), 4));
  out.At(kSignAt, std::string(1, r.Sign()));
  out.At(kPercentAt, RightAligned(r.Percent(), 4));
}

void Description(ListingLines& out, const ReportLineRecord& r) {
  out.At(kDescriptionAt, TextBeforeStar(r.Description()));
}

void TwoHalves(ListingLines& out, const ReportLineRecord& r) {
  out.At(kDataAt, FirstStarBlanked(r.DataHalf(1)));
  const std::string second = r.DataHalf(2);
  if (AllBlanks(second)) return;
  out.NewLine();
  out.At(1, kContinued);
  out.At(kDataAt, FirstStarBlanked(second));
}

// Each text that is not blank gets a line of its own. With the description and the first half
// filled there are two lines and the page width goes on the second; with all three blank it stands
// on the first.
void Heading(ListingLines& out, const ReportLineRecord& r) {
  const std::string texts[3] = {r.Description(), r.DataHalf(1), r.DataHalf(2)};
  bool first = true;
  for (const std::string& text : texts) {
    if (AllBlanks(text)) continue;
    if (!first) {
      out.NewLine();
      out.At(1, kContinued);
    }
    out.At(kDescriptionAt, TextBeforeStar(text));
    first = false;
  }
  out.At(kDataAt, "PAGE WIDTH =" + PrintNumber(r.FieldNo()) +
                      (r.Sign() == 'Y' ? "   Y=PRINT COMPANY" : "   N=DON'T PRINT COMPANY"));
}

// The defaults serve the answer for all lines, which therefore stops at page 20 and level 15.
struct Selection {
  int firstPage = 1, lastPage = 20;
  int firstLevel = 1, lastLevel = 15;
};

// One range question pair: the start (below 1 gives 1) and the end (below
// the start gives 99).
void AskRange(Frame& f, const std::string& word, int* first, int* last) {
  f.NextLine();
  f.Print("What is the starting " + word + " number ? ");
  const double typedStart = f.InputLine().value;
  const double start = typedStart < 1 ? 1 : std::floor(typedStart);
  f.Print("What is the ending " + word + " number ? ");
  const double typedEnd = f.InputLine().value;
  // The end is compared with the start already worked out: 21 and 3 give 21 to 99, while 0 and 0
  // give 1 to 99.
  const double end = typedEnd < start ? 99 : std::floor(typedEnd);
  // Keys hold bytes: anything beyond 255 selects the same as 255.
  *first = static_cast<int>(std::min(start, 255.0));
  *last = static_cast<int>(std::min(end, 255.0));
  // Shows the numbers before the limit of 255, so a typed end of 300 is shown as 300.
  f.Print("Range is" + PrintNumber(start) + "to" + PrintNumber(end) + ".");
  f.NextLine();
}

Selection AskSelection(Frame& f) {
  Selection s;
  f.ClearScreen();
  std::string title;
  PutAtPosition(title, f.LeftMargin + 14, "***** SELECT PARAMETERS FOR Printing Maintenance Report *****");
  f.Print(title.substr(0, 79));
  f.NextLine();
  f.NextLine();
  f.Print("Do you want to set limited parameters (Y=PARTIAL,N=ALL LINES) ? ");
  if (!f.AskYes()) return s;
  AskRange(f, "PAGE", &s.firstPage, &s.lastPage);
  AskRange(f, "LEVEL", &s.firstLevel, &s.lastLevel);
  return s;
}

ReportKey KeyOfRecord(Frame& f, int r) {
  f.files.ReadRecord(kReportFile, r);
  return ReportLineRecord::From(f.files.Buffer(kReportFile)).Key();
}

}  // namespace

std::vector<std::string> ReportListingLines(const ReportLineRecord& r) {
  ListingLines out;
  // Three numbers of 4 places and a blank fill 13 positions, and a type name cut to 20 ends at 33,
  // just before the description.
  out.At(1, RightAligned(r.Page(), 4) + RightAligned(r.Line(), 4) + RightAligned(r.Level(), 4) + " " +
                std::string(ReportLineTypeName(r.Level()).substr(0, 20)));
  switch (r.Level()) {
    case kLineConstant:
    case kLineInput:
      Description(out, r);
      Codes(out, r);
      out.At(kDataAt, "1=" + FormatPicture(Frame::MoneyFormatShort, r.Amount1()));
      out.At(kSecondAmountAt, "2=" + FormatPicture(Frame::MoneyFormatShort, r.Amount2()));
      break;
    case kLineAccount:
      Codes(out, r);
      out.At(kDataAt, TextBeforeStar(r.DataHalf(1)));
      break;
    case kLineFsRange:
    case kLinePointer:
      Description(out, r);
      Codes(out, r);
      out.At(kDataAt, TextBeforeStar(r.DataHalf(1)));
      break;
    case kLineAccountRanges:
      Description(out, r);
      Codes(out, r);
      TwoHalves(out, r);
      break;
    case kLineSubtotal:
    case kLineTotal:
    case kLineGrandTotal:
    case kLineSuperTotal:
      Description(out, r);
      Codes(out, r);
      break;
    case kLineTotalLine:
      out.At(kFieldAt, RightAligned(r.FieldNo(), 4));
      out.At(kDataAt,
             std::string(1, r.Sign()) + (r.Sign() == 'G' ? "=Double Underline Totals" : "=Single Underline Totals"));
      break;
    case kLineText:
      out.At(kTextTabAt, "TAB=" + RightAligned(r.FieldNo(), 3));
      TwoHalves(out, r);
      break;
    case kLineHeading:
      Heading(out, r);
      break;
    // Any other level keeps just the columns on the left.
    default:
      break;
  }
  return out.lines;
}

void ListReportFile(Frame& f, ReportDefsContext& c) {
  if (!c.designationChosen || !OpenReportFile(f, c)) OpenClientFiles(f, c);
  const Selection s = AskSelection(f);

  f.ReportTitle = "Report File Listing";
  f.ReportWidth = 132;
  f.ReportHeading[1] = kListingHeading;
  for (size_t k = 2; k <= 4; ++k) f.ReportHeading[k].clear();

  // The records of the page range, found by binary search among the
  // records in use.
  const auto keyOf = [&f](int r) { return KeyOfRecord(f, r); };
  const int n = c.activeEnd + 1;
  const auto page = [](int p) { return static_cast<uint8_t>(p); };
  const int first = ReportLowerBound(n, {page(s.firstPage), 0, 0}, keyOf);
  // The first record at or after the highest key of the last page, less one. Both searches rely on
  // the records standing in key order.
  const int last = ReportLowerBound(n, {page(s.lastPage), 255, 255}, keyOf) - 1;

  f.BeginReport();
  for (int r = first; r <= last; ++r) {
    if (r < 1 || r > c.activeEnd) continue;
    f.files.ReadRecord(kReportFile, r);
    const ReportLineRecord record = ReportLineRecord::From(f.files.Buffer(kReportFile));
    // Tested again on the record itself, so that one standing out of key order between the two
    // ends is not printed outside the page range.
    if (record.Page() < s.firstPage || record.Page() > s.lastPage) continue;
    if (record.Level() < s.firstLevel || record.Level() > s.lastLevel) continue;
    for (const std::string& line : ReportListingLines(record)) f.ReportLine(line);
    f.CountPrinted();
  }
  f.EjectPage();
  f.EndReport();
}

}  // namespace qm
