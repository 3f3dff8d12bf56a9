/*
 * Exercises the closing entry file on an in-memory disk: building an entry, storing it, recounting
 * its lines, deleting it, re-arming it after posting and checking the file for damage. Entry n
 * lives in record 2n + 1 and its reversing half in record 2n, so entry 5 is record 11 and its
 * reversal record 10. An entry read from the file is a copy, and a change to it reaches the file
 * through a write. Several tests compare the stored bytes directly through the host path.
 */
#include "formats/closing_file.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// The file that Open names as C:\D\CAB.GL7, seen from the host side, where drive C lies under
// /h/C.
constexpr const char* kHost = "/h/C/D/CAB.GL7";

class ClosingFileTest : public ::testing::Test {
 protected:
  ClosingFileTest() : drives_(env_, "/h"), files_(drives_, 0) { env_.MakeDirectories("/h/C/D"); }
  ClosingEntryFile Open() {
    files_.OpenDataFile(kClosingFile, kClosingRecordLength, "C:\\D\\", "CAB.GL7", LockMode::kShared);
    return ClosingEntryFile(files_, kClosingFile);
  }
  // Record numbers start at 1, so record 3 is bytes 512 to 767. The file must already hold r
  // records, since the iterators are not checked against its end.
  std::vector<uint8_t> Record(int r) {
    const auto bytes = env_.Contents(kHost);
    return std::vector<uint8_t>(bytes.begin() + (r - 1) * 256, bytes.begin() + r * 256);
  }
  // A balanced entry, 125.50 against -125.50, with the line count set by hand once both lines are
  // in.
  static ClosingEntry Depreciation(int n, char type = 'C') {
    ClosingEntry e = ClosingEntry::New(n, type, 'M', "Depreciation");
    e.SetLine(1, "6500", 125.5);
    e.SetLine(2, "1590", -125.5);
    e.SetLines(2);
    return e;
  }
  // Declaration order matters here: each later member is constructed from the one before it.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

TEST_F(ClosingFileTest, TheRecordLayout) {
  ClosingEntry e = Depreciation(5, 'R');
  e.SetLastDate(ClosingDate("03/15/87"));
  const uint8_t* b = e.bytes.data();
  // The used length is a 36-byte head plus 18 bytes a line (10 of account, 8 of amount), so two
  // lines give 72.
  EXPECT_EQ(GetInt16(b + 0), 36 + 2 * 18);
  EXPECT_EQ(GetInt16(b + 2), 1);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b[5], 6);
  // The 8-character prefix and the 12 letters of the text leave 4 blanks to fill the 24.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 6), 24), "C/E 5:  Depreciation    ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 30), 6), "031587");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 36), 10), "6500      ");
  EXPECT_DOUBLE_EQ(DecodeMbfDouble(b + 46), 125.5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 54), 10), "1590      ");
  EXPECT_DOUBLE_EQ(DecodeMbfDouble(b + 64), -125.5);
  // Lines after the last are empty: blank account, amount 0 (eight zero
  // bytes in MBF); bytes 234-253 blank.
  for (int i = 3; i <= 11; ++i) {
    EXPECT_EQ(e.LineAccount(i), "          ") << i;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(b[46 + 18 * (i - 1) + k], 0) << i;
  }
  // The eleventh line ends at 36 + 11 * 18 = 234, where this blank stretch begins.
  for (int k = 234; k < 254; ++k) EXPECT_EQ(b[k], ' ') << k;
  EXPECT_EQ(b[254], 'R');
  EXPECT_EQ(b[255], 'M');

  EXPECT_EQ(ClosingDescriptionPrefix(5), "C/E 5:  ");
  // The prefix stays 8 characters wide: the longer number takes the place of the two blanks.
  EXPECT_EQ(ClosingDescriptionPrefix(100), "C/E 100:");
  ClosingEntry last = ClosingEntry::New(100, 'C', 'A', "Year-end bonus accrual");
  // After the prefix 16 characters remain, so the text is cut inside its last word.
  EXPECT_EQ(last.Description(), "C/E 100:Year-end bonus a");
  last.SetLines(11);
  EXPECT_EQ(last.UsedLength(), 234);
  last.SetLines(1);
  EXPECT_EQ(last.UsedLength(), 54);
}

TEST_F(ClosingFileTest, AddingAnEntryWritesBlankSlotsUpToIt) {
  ClosingEntryFile file = Open();
  file.AddEntry(5, Depreciation(5));
  // Entry 5 belongs in record 2 * 5 + 1 = 11, so ten slots have to be filled ahead of it.
  ASSERT_EQ(env_.Contents(kHost).size(), 11u * 256);
  const ClosingEntry blank = ClosingEntry::BlankSlot();
  for (int r = 1; r <= 10; ++r) {
    const std::vector<uint8_t> got = Record(r);
    EXPECT_EQ(got[254], 'X') << r;
    EXPECT_EQ(got[255], 'X') << r;
    EXPECT_EQ(GetInt16(got.data()), 0) << r;
    EXPECT_EQ(GetInt16(got.data() + 2), 0) << r;
    EXPECT_EQ(got[4], 0) << r;
    EXPECT_EQ(got[5], 0) << r;
    EXPECT_EQ(std::string(got.begin() + 6, got.begin() + 30), std::string(24, ' ')) << r;
    EXPECT_EQ(std::string(got.begin() + 30, got.begin() + 36), "000000") << r;
    EXPECT_EQ(got, std::vector<uint8_t>(blank.bytes.begin(), blank.bytes.end())) << r;
  }
  const ClosingEntry five = Depreciation(5);
  EXPECT_EQ(Record(11), std::vector<uint8_t>(five.bytes.begin(), five.bytes.end()));

  // Entry 2 of a file of 11 records: record 5 overwritten, nothing more.
  file.AddEntry(2, Depreciation(2));
  EXPECT_EQ(env_.Contents(kHost).size(), 11u * 256);
  EXPECT_TRUE(file.Read(5).InUse());
  EXPECT_FALSE(file.Read(4).InUse());
  // Past the end: free.
  EXPECT_FALSE(file.Read(13).InUse());
  EXPECT_FALSE(file.Read(12).InUse());
}

TEST_F(ClosingFileTest, RecountingLinesAfterAnEdit) {
  // The expected count is the number of the last line that has an account or a significant amount,
  // not how many lines are filled, so empty lines before it count too.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, double>> lines;  // lines 1.. as set
    int lineCount;
    bool balanced;
  };
  const std::vector<Case> cases = {
      {"two lines", {{"6500", 10}, {"1590", -10}}, 2, true},
      {"an amount on line 9 without an account",
       {{"6500", 10}, {"1590", -5}, {"1000", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", -5}},
       9,
       true},
      {"an account on line 4 without an amount", {{"6500", 10}, {"1590", -10}, {"", 0}, {"2000", 0}}, 4, true},
      {"amounts within the tolerance count as none", {{"6500", 10}, {"1590", -10}, {"", 0.008}}, 2, true},
      {"off by more than 0.008", {{"6500", 10}, {"1590", -9.99}}, 2, false},
      {"nothing", {}, 0, true},
  };
  for (const Case& c : cases) {
    ClosingEntry e = ClosingEntry::New(3, 'C', 'M', "x");
    for (size_t k = 0; k < c.lines.size(); ++k) e.SetLine(static_cast<int>(k + 1), c.lines[k].first, c.lines[k].second);
    e.Recount();
    EXPECT_EQ(e.LineCount(), c.lineCount) << c.what;
    // Nine lines give 36 + 162 = 198, and an entry without lines still has its 36-byte head.
    EXPECT_EQ(e.UsedLength(), 36 + 18 * c.lineCount) << c.what;
    EXPECT_EQ(e.Balanced(), c.balanced) << c.what;
  }
}

TEST_F(ClosingFileTest, DeletingKeepsTheLinesAndTheOtherHalf) {
  ClosingEntryFile file = Open();
  file.AddEntry(4, Depreciation(4, 'R'));
  // Entry 4 is in record 9. Its reversal goes to record 8, the half that must outlive the deletion
  // below.
  file.WriteReversal(4, file.Read(9));
  ClosingEntry e = file.Read(9);
  e.MarkDeleted();
  file.Write(9, e);
  const ClosingEntry deleted = file.Read(9);
  EXPECT_FALSE(deleted.InUse());
  EXPECT_EQ(deleted.Period(), 'X');
  EXPECT_EQ(deleted.Description(), std::string(24, ' '));
  EXPECT_EQ(deleted.UsedLength(), 0);
  EXPECT_EQ(deleted.NotYetPosted(), 0);
  EXPECT_EQ(deleted.LineCount(), 2);  // not significant, but kept
  EXPECT_EQ(deleted.LineAccount(1), "6500      ");
  EXPECT_TRUE(file.Read(8).InUse());
}

TEST_F(ClosingFileTest, ReArmingForANewMonth) {
  ClosingEntryFile file = Open();
  ClosingEntry depreciation = Depreciation(1, 'C');
  depreciation.MarkPosted("03/31/87");
  ClosingEntry accrual = Depreciation(2, 'R');
  accrual.SetLine(3, "2150", 0);
  accrual.MarkPosted("03/31/87");
  file.AddEntry(1, depreciation);
  file.AddEntry(2, accrual);
  // Type R would call for a reversal, but this entry is deleted, so re-arming must pass over it
  // and leave record 6 free.
  ClosingEntry deleted = Depreciation(3, 'R');
  deleted.MarkDeleted();
  file.AddEntry(3, deleted);
  EXPECT_EQ(file.FirstNotYetPosted(), 0);
  EXPECT_EQ(file.Read(5).LastDate(), "033187");

  // Entries 1 and 2 are counted, while the reversal made for entry 2 adds nothing to the result.
  EXPECT_EQ(file.Rearm(), 2);
  EXPECT_EQ(file.Read(3).NotYetPosted(), 1);
  EXPECT_EQ(file.Read(2).EntryType(), 'X');  // "C" makes no reversing entry
  const ClosingEntry armed = file.Read(5);
  const ClosingEntry reversal = file.Read(4);
  EXPECT_EQ(armed.NotYetPosted(), 1);
  EXPECT_EQ(reversal.NotYetPosted(), 1);
  EXPECT_EQ(reversal.EntryType(), 'R');
  EXPECT_DOUBLE_EQ(reversal.LineAmount(1), -125.5);
  EXPECT_DOUBLE_EQ(reversal.LineAmount(2), 125.5);
  EXPECT_EQ(reversal.Description(), armed.Description());
  EXPECT_EQ(reversal.LastDate(), "033187");
  // Apart from the negated amounts and the posting flag, the same bytes.
  ClosingEntry back = reversal.ReversingCopy();
  back.SetNotYetPosted(armed.NotYetPosted());
  EXPECT_EQ(back.bytes, armed.bytes);
  EXPECT_FALSE(file.Read(6).InUse());
  // The result is a record number: record 3 is entry 1, whereas entry 3 is deleted.
  EXPECT_EQ(file.FirstNotYetPosted(), 3);
}

TEST_F(ClosingFileTest, ADamagedFileIsReportedNotRead) {
  {
    // 778 bytes is not a whole number of 256-byte records.
    std::vector<uint8_t> bytes(3 * 256 + 10, ' ');
    env_.SetContents(kHost, bytes);
    ClosingEntryFile file = Open();
    EXPECT_THROW(file.CheckSound(), RunTimeError);
    files_.CloseDataFile(0);
  }
  // An entry has room for 11 lines: 12 is the first count too high, and 255 is the largest a byte
  // can hold.
  for (const int lineCount : {12, 255}) {
    ClosingEntry e = Depreciation(1);
    e.SetLineCount(lineCount);
    std::vector<uint8_t> bytes(3 * 256, ' ');
    e.To(bytes.data() + 2 * 256);
    env_.SetContents(kHost, bytes);
    ClosingEntryFile file = Open();
    try {
      file.CheckSound();
      ADD_FAILURE() << "line count " << lineCount << " passed";
    } catch (const RunTimeError& error) {
      EXPECT_NE(std::string(error.what()).find("record 3"), std::string::npos) << error.what();
    }
    files_.CloseDataFile(0);
    EXPECT_EQ(env_.Contents(kHost), bytes);
  }
  // A free slot's bytes are not looked at.
  std::vector<uint8_t> bytes(3 * 256, 0xEE);
  // Offset 254 is the type byte, and X there marks records 3 and 2 as free. Read as an entry, the
  // 0xEE filling would give a line count of 238.
  bytes[2 * 256 + 254] = 'X';
  bytes[1 * 256 + 254] = 'X';
  // Record 1 is neither an entry nor a reversal, so a type byte other than X there must pass as
  // well.
  bytes[254] = 'Q';
  env_.SetContents(kHost, bytes);
  ClosingEntryFile file = Open();
  EXPECT_NO_THROW(file.CheckSound());
}

TEST(ClosingNamesTest, FileAndLogNames) {
  EXPECT_EQ(ClosingFileName("C", "AB"), "CAB.GL7");
  EXPECT_EQ(ClosingDate("03/15/87"), "031587");
}

}  // namespace
}  // namespace qm
