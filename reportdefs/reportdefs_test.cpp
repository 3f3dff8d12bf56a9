// The lines QLG416 prints, built from records: the report file listing,
// the field record line, the proof print's placeholders and page index.
#include <gtest/gtest.h>

#include "reportdefs/field_records.h"
#include "reportdefs/print_position.h"
#include "reportdefs/proof_print.h"
#include "reportdefs/report_listing.h"

namespace qm {
namespace {

// Starts from a blank record and fills just the fields a case needs, so whatever is not set keeps
// the blank record's value.
ReportLineRecord Line(int page, int line, int level, const std::string& description, const std::string& data,
                      int fieldNo, char sign = ' ', int percent = 0) {
  ReportLineRecord r = ReportLineRecord::Blank(page, line, level);
  r.SetText(report_fields::kDescription, description);
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, fieldNo);
  // The sign goes in as a raw character at byte 124, so "G" or "Y" can be stored there as readily
  // as "+" or "-".
  r.bytes[124] = static_cast<uint8_t>(sign);
  r.SetByte(report_fields::kPercent, percent);
  return r;
}

// The width must be at least the text's length: the subtraction is unsigned, so a longer text
// would wrap to a huge count and the string constructor would throw.
std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

TEST(ReportListing, EachTypeHasItsColumns) {
  // The first half is 14 characters padded to 40, so "2000-2999*x" starts at offset 40 of the
  // data. The account ranges case expects it on a (CONTINUED) line, with each "*" printed as a
  // blank.
  const std::string twoHalves = Pad("1000-1099*1200", 40) + "2000-2999*x";
  // A description is cut at its "*", so just "Opening cash" may appear in the listing.
  ReportLineRecord constant = Line(1, 2, kLineConstant, "Opening cash*ignored", "", 3, '-', 12);
  // The third decimal is dropped in print: 1234567.891 shows as $1,234,567.89. The -5 below shows
  // as $5.00- with its sign behind.
  constant.SetAmount(report_fields::kAmount1, 1234567.891);
  constant.SetAmount(report_fields::kAmount2, -5);
  const std::string prefix1 = "   1   2   1 Constant            ";
  struct Case {
    ReportLineRecord record;
    std::vector<std::string> lines;
  } cases[] = {
      {constant, {prefix1 + Pad("Opening cash", 41) + "   3   -  12 1= $1,234,567.89    2=         $5.00-"}},
      {Line(1, 3, kLineAccount, "not shown", "1010*note", 1, '+', 0),
       {"   1   3   3 Account" + std::string(54, ' ') + "   1   +   0 1010"}},  // the text before the "*"
      {Line(2, 4, kLineFsRange, std::string(40, 'D'), "50-59", 4, '-', 1),
       {"   2   4   4 F/S Range           " + std::string(40, 'D') + "    4   -   1 " + Pad("50-59", 40)}},
      {Line(2, 5, kLineAccountRanges, "Ranges*", twoHalves, 1),
       {"   2   5   5 Mult.A/C Ranges     " + Pad("Ranges", 41) + "   1       0 " + Pad("1000-1099 1200", 40),
        "    (CONTINUED)" + std::string(72, ' ') + Pad("2000-2999 x", 40)}},
      {Line(3, 9, kLineTotalLine, "", "", 2, 'G'),
       {"   3   9  11 Total Line" + std::string(51, ' ') + "   2" + std::string(9, ' ') + "G=Double Underline Totals"}},
      {Line(3, 10, kLineTotalLine, "", "", 2, 'S'),
       {"   3  10  11 Total Line" + std::string(51, ' ') + "   2" + std::string(9, ' ') + "S=Single Underline Totals"}},
      {Line(3, 11, kLineText, "", "ASSETS*", 37),
       {"   3  11  12 Text" + std::string(50, ' ') + "TAB= 37" + std::string(13, ' ') + Pad("ASSETS ", 40)}},
      {Line(4, 0, kLineHeading, "BALANCE SHEET*", "As of ^", 80, 'Y'),
       {"   4   0  13 Heading             BALANCE SHEET",
        "    (CONTINUED)                  " + Pad("As of ^", 54) + "PAGE WIDTH = 80    Y=PRINT COMPANY"}},
      {Line(4, 0, kLineHeading, "", "", 132, 'N'),
       {"   4   0  13 Heading" + std::string(67, ' ') + "PAGE WIDTH = 132    N=DON'T PRINT COMPANY"}},
      {Line(4, 1, 14, "Unknown", "data", 5), {"   4   1  14 "}},
  };
  // The whole list of lines is compared, so a surplus (CONTINUED) line or a missing trailing blank
  // fails too. The level names the failing type, though both total line cases share 11 and both
  // headings 13.
  for (const Case& c : cases) EXPECT_EQ(ReportListingLines(c.record), c.lines) << c.record.Level();
}

// Column 2 is left unset between filled ones, which shows whether an empty column still takes up
// its full width.
TEST(FieldRecordLine, ColumnsAndRightAlignedPictures) {
  FieldRecord r = FieldRecord::Blank();
  r.SetDescTab(5);
  r.SetTab(1, 46);
  r.SetFormat(1, "$###.##");
  r.SetTab(3, 132);
  r.SetFormat(3, "$#######,###.##");
  r.SetTab(4, 67);
  r.SetFormat(4, "###.#");
  // The unset tab of column 2 prints as 0 at offset 36, and its picture's blanks keep column 3's
  // 132 at offset 47.
  const std::string expected = "  7      5    46         $###.##    0          132 $#######,###.##   67  ###.#";
  EXPECT_EQ(FieldRecordLine(r, 7, 0), expected);
  // The last argument is an indent: 2 puts two blanks in front and changes nothing else in the
  // line.
  EXPECT_EQ(FieldRecordLine(r, 7, 2), "  " + expected);
  // A blank picture (tab 0) shows as blanks.
  EXPECT_EQ(FieldRecordLine(r, 7, 0).substr(34, 11), "  0        ");
}

TEST(ProofPrint, PlaceholdersInTabOrder) {
  FieldRecord r = FieldRecord::Blank();
  // Entry 0 is a filler, so that the index is the column number, counted from 1.
  const int tabs[] = {0, 50, 30, 50, 10};
  for (int c = 1; c <= 4; ++c) r.SetTab(c, tabs[c]);
  r.SetFormat(1, "$####");
  r.SetFormat(2, "###.#");
  const ColumnPlaceholders p = MakePlaceholders(r);
  // Sorted by tab, 10, 30, 50, 50 belong to columns 4, 2, 1, 3. An unstable sort could swap
  // columns 1 and 3.
  EXPECT_EQ(p.order, (std::array<int, 4>{4, 2, 1, 3}));  // equal tabs keep their order
  // A placeholder is the picture with "-" added behind it, while the picture member keeps the
  // format as it was entered.
  EXPECT_EQ(p.placeholder[1], "$####-");
  EXPECT_EQ(p.placeholder[3], "-");  // a blank picture
  EXPECT_EQ(p.picture[2], "###.#");
}

TEST(ProofPrint, PageIndexAndItsGaps) {
  // Pages 1, 3 and 3 again, a page 26 (beyond every page), page 0.
  const PageIndex index = BuildPageIndex({{1, 0, 13}, {1, 1, 4}, {3, 0, 13}, {3, 4, 4}, {26, 1, 1}});
  // Page 26 is left out of the highest page, so the last record given does not stretch the index.
  EXPECT_EQ(index.highestPage, 3);
  EXPECT_EQ(index.lastRecord[0], 0);
  // Records count from 1, so a page starts one after the last record of the page before. Page 3
  // starts at 2 + 1 = 3, and page 2, with the same last record as page 1, is empty.
  EXPECT_EQ(index.lastRecord[1], 2);
  EXPECT_EQ(index.lastRecord[2], 2);  // no records: the page before's
  EXPECT_EQ(index.lastRecord[3], 4);
  // No records at all still give a usable index, with 0 as its highest page.
  EXPECT_EQ(BuildPageIndex({}).highestPage, 0);
}

TEST(PrintPosition, TextAtAOneBasedPositionAndNumbersRightAligned) {
  struct Put {
    std::string line;
    int position;
    std::string text, expected;
  };
  for (const Put& c : std::vector<Put>{
           {"", 1, "ab", "ab"},
           {"", 4, "ab", "   ab"},
           {"", 0, "ab", "ab"},           // before the first position: at the first
           {"xy", 5, "ab", "xy  ab"},     // padded to the position
           {"abcdef", 3, "Z", "abcdefZ"}  // a line already past it is only extended
       }) {
    // PutAtPosition changes the line it is given, so each case works on a copy and the original
    // remains for the failure text.
    std::string line = c.line;
    PutAtPosition(line, c.position, c.text);
    EXPECT_EQ(line, c.expected) << c.line << " @" << c.position;
  }
  struct Right {
    int value;
    size_t width;
    std::string expected;
  };
  // The width is a minimum: 1234 in three places prints whole instead of losing a digit. The minus
  // sign counts as a place, so -5 gets one blank.
  for (const Right& c :
       std::vector<Right>{{7, 3, "  7"}, {123, 3, "123"}, {1234, 3, "1234"}, {-5, 3, " -5"}, {0, 1, "0"}})
    EXPECT_EQ(RightAligned(c.value, c.width), c.expected) << c.value;
}

}  // namespace
}  // namespace qm
