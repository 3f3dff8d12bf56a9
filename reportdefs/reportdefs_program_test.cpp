// QLG416 through QM with scripted keys: a fixture installation with a
// client register, a report file and a field file; the printed output and
// the exact bytes of the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/client_control.h"
#include "formats/field_file.h"
#include "formats/report_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// The report file of client AB: the prefix C, the designation, then .GL5.
constexpr const char* kReport = "C/QM/DATA/CAB.GL5";
constexpr const char* kFields = "C/QM/DATA/FIELDING.GL5";

// Starts from a blank record, so whatever is not passed keeps the value Blank gives it. The sign
// goes straight into byte 124, counted from 0; the texts carry their own closing star where a test
// wants one.
ReportLineRecord Line(int page, int line, int level, const std::string& description, const std::string& data,
                      int fieldNo, char sign = ' ') {
  ReportLineRecord r = ReportLineRecord::Blank(page, line, level);
  r.SetText(report_fields::kDescription, description);
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, fieldNo);
  r.bytes[124] = static_cast<uint8_t>(sign);
  return r;
}

// Columns count from 1 and the arrays from 0, hence c - 1. A column that a test leaves out gets
// tab 0 and an empty picture.
FieldRecord Field(int descTab, std::array<int, 4> tabs, std::array<const char*, 4> pictures) {
  FieldRecord f = FieldRecord::Blank();
  f.SetDescTab(descTab);
  for (int c = 1; c <= 4; ++c) {
    f.SetTab(c, tabs[static_cast<size_t>(c - 1)]);
    f.SetFormat(c, pictures[static_cast<size_t>(c - 1)]);
  }
  return f;
}

// Gives each test an installation whose register knows the clients AB and XY. A test writes the
// report and field files it needs, runs QLG416 through QM with scripted keys, and then looks at
// the screens, the printed text or the file bytes. Files a test does not write are missing, which
// some tests rely on.
class ReportDefsTest : public ::testing::Test {
 protected:
  ReportDefsTest() : install_(QM_BIN_DIR) {
    // An output stream creates no directories, so this comes before the first Write.
    std::filesystem::create_directories(install_.Path("C/QM/DATA"));
    std::vector<uint8_t> control;
    for (const char* d : {"  ", "AB", "XY"}) {
      ClientRecord c = ClientRecord::Blank();
      c.SetDesignation(d);
      c.Set(client_fields::kClientName, "Acme Supply");
      control.insert(control.end(), c.bytes.begin(), c.bytes.end());
    }
    Write("C/QM/CONTROL.GL0", control);
  }

  // Replaces the whole file; binary mode keeps a byte equal to a line feed from being turned into
  // two on Windows.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::ofstream(install_.Path(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read(const std::string& relative) {
    const std::string s = Installation::Slurp(install_.Path(relative));
    return {s.begin(), s.end()};
  }
  // Writes the records in the order given and sorts nothing. The listing searches by key, so a
  // test that lists pages has to pass the records in use in ascending order.
  void WriteReport(const std::string& relative, const std::vector<ReportLineRecord>& lines) {
    std::vector<uint8_t> bytes;
    for (const ReportLineRecord& r : lines) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    Write(relative, bytes);
  }
  void WriteFields(const std::vector<FieldRecord>& fields) {
    std::vector<uint8_t> bytes;
    for (const FieldRecord& f : fields) bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
    // Appends one zero-filled record and marks its first two bytes as the end. One field of 50
    // bytes thus gives 100 bytes, with the marks at 50 and 51.
    bytes.resize(bytes.size() + kFieldRecordLength, 0);
    bytes[bytes.size() - kFieldRecordLength] = bytes[bytes.size() - kFieldRecordLength + 1] = kEndMarkerByte;
    Write(kFields, bytes);
  }
  ProgramRun Run(const std::string& keys) { return install_.Run("QM", {"QLG416"}, keys); }

  Installation install_;
};

// Compares whole lines, so the leading blanks and every column have to match.
bool Has(const std::string& printed, const std::string& line) {
  for (const std::string& l : SplitLines(printed))
    if (l == line) return true;
  return false;
}

// Prints the listing twice in one run. N takes the default pages 1 to 20. The second time no
// client is asked for, as AB is still chosen; the start 21 with the end 3 gives pages 21 to 99,
// and 0 twice gives levels 1 to 99.
TEST_F(ReportDefsTest, TheListingShowsPagesOneToTwentyUpToTheActiveEnd) {
  ReportLineRecord unused = Line(3, 1, kLineFsRange, "Past the end*", "1", 1);
  // Byte 150 is the in-use mark; N puts this record behind the active end, which stays at record
  // 4.
  unused.bytes[150] = 'N';
  WriteReport(kReport,
              {Line(1, 0, kLineHeading, "BALANCE SHEET*", "", 80, 'Y'), Line(1, 1, kLineFsRange, "Cash*", "1", 1),
               Line(21, 1, kLineFsRange, "Page 21*", "2", 1), Line(22, 1, kLineText, "", "Late*", 5), unused});
  WriteFields({Field(5, {40, 0, 0, 0}, {"$####", "", "", ""})});
  const std::vector<uint8_t> before = Read(kReport);

  // All lines (any answer but "Y"), then pages 21 to an end below it
  // (which reads as 99).
  const ProgramRun run =
      Run("2<ENTER>AB<ENTER>N<ENTER>P<ENTER>2<ENTER>Y<ENTER>21<ENTER>3<ENTER>0<ENTER>0<ENTER>P<ENTER>");
  ASSERT_TRUE(run.Shows("QLG416 4.00")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("***** SELECT PARAMETERS FOR Printing Maintenance Report *****"));
  EXPECT_TRUE(run.Shows("Range is 21 to 99 ."));
  const std::string& printed = run.printed;
  // The second report starts at the first title after a form feed. The assertion stops the test
  // before substr could be given npos.
  const size_t second = printed.find("Report File Listing", printed.find('\f'));
  ASSERT_NE(second, std::string::npos) << printed;
  const std::string all = printed.substr(0, second);
  const std::string limited = printed.substr(second);
  EXPECT_NE(all.find("G/L REPORT FILE"), std::string::npos);
  // Every printed line starts after the horizontal tab (1).
  EXPECT_TRUE(Has(all, "    1   0  13 Heading             BALANCE SHEET" + std::string(41, ' ') +
                           "PAGE WIDTH = 80    Y=PRINT COMPANY"))
      << all;
  EXPECT_NE(all.find("Cash"), std::string::npos);
  EXPECT_EQ(all.find("Page 21"), std::string::npos) << "pages above 20 are left out";
  EXPECT_EQ(limited.find("Cash"), std::string::npos);
  EXPECT_NE(limited.find("Page 21"), std::string::npos);
  EXPECT_NE(limited.find("Late"), std::string::npos);
  EXPECT_EQ(printed.find("Past the end"), std::string::npos) << "nothing beyond the active end";
  EXPECT_EQ(Read(kReport), before);
}

TEST_F(ReportDefsTest, AMissingReportFileSendsBackToTheClientList) {
  // XY has none (and gets none); AB's of 100 bytes is damaged and kept.
  Write(kReport, std::vector<uint8_t>(100, 1));
  const ProgramRun run = Run("2<ENTER>XY<ENTER><ENTER>AB<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("Client XY has no report file CXY.GL5")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("The report file CAB.GL5 holds 100 bytes"));
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CXY.GL5")));
  EXPECT_EQ(Read(kReport), std::vector<uint8_t>(100, 1));
}

TEST_F(ReportDefsTest, TheProofPrintLaysOutEveryPage) {
  // The tab order is column 2 at 30, then columns 1 and 3, both at 40. Column 3 cannot share the
  // line with column 1, so the expected print has it on the line below.
  WriteFields({Field(3, {40, 30, 40, 0}, {"$####,###.##", "###.#", "##,###", ""})});
  WriteReport(kReport, {
                           Line(1, 0, kLineHeading, "BALANCE SHEET*", "As of ^", 60, 'Y'),
                           Line(1, 2, kLineFsRange, "Cash*", "1", 1),
                           Line(1, 3, kLineAccount, "", "1010", 1),
                           Line(1, 4, kLineTotalLine, "", "", 1, 'G'),
                           Line(1, 70, kLineText, "", "Beyond the page*", 10),
                           Line(1, 71, kLineFsRange, "Never printed*", "1", 1),
                           Line(2, 0, kLineHeading, "Two records only*", "", 80, 'N'),
                           Line(2, 1, kLineFsRange, "Skipped*", "1", 1),
                           Line(25, 0, kLineHeading, "No marks at all", "*", 80, 'N'),
                           Line(25, 1, kLineSubtotal, "Last*", "", 0),
                           Line(25, 2, kLineText, "", "Text", 4),
                       });
  const ProgramRun run = Run("3<ENTER>AB<ENTER>Y<ENTER>");
  EXPECT_TRUE(run.Shows("DO YOU WANT TO PRINT ALL PAGES (Y/N)  ?")) << run.AllScreens();
  // Line n of the body stands n lines below the head's two blank lines.
  const std::vector<std::string> expected = {
      "  0                      Company Name",
      "  0                     BALANCE SHEET",
      "  0                     As of 03/15/87",
      " ",
      " ",
      " ",
      " ",
      "  2  Cash                       ###.#-    $####,###.##-",
      "                                          ##,###-",  // the same tab: the next line
      "  3  Account No.  1010          ###.#-    $####,###.##-",
      "                                          ##,###-",
      "  4                             =====     ============",
      "                                          ======",
      " 70         Beyond the page",   // beyond the lines per page: only Text and Total Lines
      "\f  0" + std::string(38, ' '),  // page 25: "*" is an empty heading line, the other none
      " ",
      " ",
      " ",
      "  1",
      "  2   Text" + std::string(76, ' '),
  };
  // The whole print is compared, so an extra or missing line fails as well as a wrong one.
  EXPECT_EQ(SplitLines(run.printed), expected) << run.printed;
  EXPECT_EQ(run.printed.back(), '\n') << "no eject after page 25";
}

// Spooled, the proof is named by run date and time, client, period and
// title, as every report is.
TEST_F(ReportDefsTest, TheProofPrintsSpoolNameHoldsClientAndPeriod) {
  WriteFields({Field(3, {40, 0, 0, 0}, {"$####,###.##", "", "", ""})});
  WriteReport(kReport, {Line(1, 0, kLineHeading, "BALANCE SHEET*", "", 80), Line(1, 1, kLineFsRange, "Cash*", "1", 1),
                        Line(1, 2, kLineText, "", "Text*", 1)});
  install_.SetEnv("QM_PRINT", "");
  install_.SetEnv("QM_PRINTER", "spool");
  const ProgramRun run = Run("3<ENTER>AB<ENTER>Y<ENTER>");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(install_.Path("PRINT")))
    names.push_back(entry.path().filename().string());
  // Asserted, because names[0] is read next.
  ASSERT_EQ(names.size(), 1u) << run.AllScreens();
  // Looks for the end of the name only and leaves the run date and time in front of it open.
  EXPECT_NE(names[0].find("-AB-0387-DUMMY-CUSTOM-REPORT.txt"), std::string::npos) << names[0];
}

// ABC is too long and QQ has no file, so both are refused as the source; ab is taken as AB. As the
// destination, AB is the source itself and XY already holds a record, a message that takes an
// ENTER; CD is free. The last ENTER answers the closing prompt.
TEST_F(ReportDefsTest, CopyingRefusesItselfAndAUsedDesignation) {
  WriteReport(kReport, {Line(1, 0, kLineHeading, "H*", "", 80), Line(1, 1, kLineFsRange, "Cash*", "1", 1)});
  WriteReport("C/QM/DATA/CXY.GL5", {Line(1, 1, kLineText, "", "Mine*", 3)});
  const std::vector<uint8_t> source = Read(kReport);
  const std::vector<uint8_t> used = Read("C/QM/DATA/CXY.GL5");
  const ProgramRun run = Run("6<ENTER>ABC<ENTER>QQ<ENTER>ab<ENTER>AB<ENTER>XY<ENTER><ENTER>CD<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("This option allows you to copy a report file to another designation.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows(">>> This file designation is already being used."));
  EXPECT_TRUE(run.Shows("Copying file \"AB\" to file \"CD\" . . ."));
  EXPECT_TRUE(run.Shows(". . . copy successfully completed."));
  EXPECT_EQ(Read("C/QM/DATA/CCD.GL5"), source);
  EXPECT_EQ(Read("C/QM/DATA/CXY.GL5"), used);
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CQQ.GL5")));
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CCD.TMP")));
}

TEST_F(ReportDefsTest, FieldRecordsAreAddedAndChanged) {
  // Opening the client's files comes before the field file maintenance, and it needs a report file
  // with records.
  WriteReport(kReport, {Line(1, 1, kLineFsRange, "Cash*", "1", 1)});
  // A new field file: desc 5, cur tab 40 with 5 positions, "$" and cents,
  // cur % tab 0 (its picture skipped), YTD tab 60 with 6 positions, no $,
  // no cents, YTD % tab 70 with 3 positions and tenths ("N"-only answers
  // say no; an empty one yes).  Then change record 1: 0 and 2 are refused;
  // item 5 with its tab 0 asks the tab.
  const std::string add =
      "4<ENTER>AB<ENTER><ENTER>1<ENTER>"
      "5<ENTER>40<ENTER>5<ENTER><ENTER><ENTER>0<ENTER>60<ENTER>6<ENTER>N<ENTER>N<ENTER>70<ENTER>3<ENTER><ENTER>"
      "<ENTER><ESC>";
  // The client is still chosen from the keys in add, so 4 leads on without a designation being
  // typed.
  const std::string change = "4<ENTER>2<ENTER>0<ENTER>2<ENTER>1<ENTER>5<ENTER>12<ENTER><ENTER><ENTER><ESC>";
  const ProgramRun run = Run(add + change + "5<ENTER>Y<ENTER>");
  EXPECT_TRUE(run.Shows("The Field File")) << "the missing field file is reported";
  EXPECT_TRUE(run.Shows("What is the Cur. Tab Position ?")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Do you want a $ SIGN printed (Y/N) ?"));
  EXPECT_TRUE(run.Shows("How many positions in the YTD Format ? 6 Do you want a $ SIGN printed (Y/N) ?"));
  EXPECT_TRUE(run.Shows("Do you want TENTHS OF % printed (Y/N) ?"));
  EXPECT_TRUE(run.Shows("What is the Cur. % Tab Position ?"));
  const std::vector<uint8_t> bytes = Read(kFields);
  // One record and the end record, 50 bytes each; the size is asserted so that the indexes below
  // stay in range.
  ASSERT_EQ(bytes.size(), 100u);
  // The positions typed count the $ and the comma: 5 gives $#### and 6 gives ##,###, with cents
  // and tenths added after the point. The second tab is the 12 from the change, and its picture
  // stays empty.
  FieldRecord expected = Field(5, {40, 12, 60, 70}, {"$####.##", "", "##,###", "###.#"});
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 50),
            std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.end()));
  EXPECT_EQ(bytes[50], kEndMarkerByte);
  EXPECT_EQ(bytes[51], kEndMarkerByte);
  // The listing runs after the change, so it shows 12 with a blank picture beside it.
  EXPECT_TRUE(Has(run.printed, "   1      5    40        $####.##   12           60          ##,###   70  ###.#"))
      << run.printed;
}

}  // namespace
}  // namespace qm
