/*
 * Checks the 60-byte batch line and the batch total. One helper builds lines from the blank line.
 * They are then examined as raw bytes at fixed offsets, through the memo, code and entry methods,
 * and as records written to an in-memory file and summed.
 */
#include "formats/batch_file.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

// The date is fixed and the reference stays as Blank() left it, so within LineData two lines made
// here can differ only in source and description.
BatchLine Line(int source, const std::string& description, const std::string& account, double amount) {
  BatchLine line = BatchLine::Blank();
  line.SetSource(source);
  line.SetEntryDate("03/15/87");
  line.SetDescription(description);
  line.SetLineAccount(account);
  line.SetAmount(amount);
  return line;
}

TEST(BatchLineTest, FieldsSitAtTheirOffsets) {
  BatchLine line = Line(kSourceCheck, " 12/Acme Paper", "1000", -12.5);
  line.SetReference(1001);
  line.SetLineStatus(-2);
  const auto& b = line.bytes;
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(GetText(b.data() + 1, 8), "03/15/87");
  EXPECT_EQ(DecodeMbfSingle(b.data() + 9), 1001.0);
  EXPECT_EQ(GetText(b.data() + 13, 24), " 12/Acme Paper          ");
  EXPECT_EQ(GetText(b.data() + 37, 10), "1000      ");
  EXPECT_EQ(DecodeMbfDouble(b.data() + 47), -12.5);
  EXPECT_EQ(b[55], 'N');
  EXPECT_EQ(b[56], 'N');
  EXPECT_EQ(GetInt16(b.data() + 57), -2);
  EXPECT_EQ(line.LineData().size(), 37u);
  EXPECT_EQ(line.LineData().substr(13, 4), " 12/");
}

TEST(BatchLineTest, MemoLinesPayrollCodesAndEntries) {
  EXPECT_TRUE(Line(kSourcePayroll, "7/Jane Roe", "T", 5).IsMemo());
  EXPECT_FALSE(Line(kSourcePayroll, "7/Jane Roe", "TX", 5).IsMemo());
  EXPECT_FALSE(Line(kSourceJournal, "memo", "T", 5).IsMemo());
  struct Code {
    const char* description;
    int code;
  } codes[] = {{"7/Jane Roe             /12", 12},
               {"7/Jane Roe             /7", 7},
               {"7/Jane Roe             /ab", 0},
               {"7/Jane Roe", 0}};
  for (const Code& c : codes) {
    BatchLine line = Line(kSourcePayroll, "", "6000", 1);
    // The code sits in positions 22-24 of the description.
    std::string d = c.description;
    // Cutting the blanks at offsets 21 and 22 moves "/12" to offsets 21-23, the end of the 24-byte
    // field. The shorter "/7" is padded, so its last two characters are "7 " and still give 7.
    if (d.size() > 21) d = d.substr(0, 21) + d.substr(23);
    line.SetDescription(d);
    EXPECT_EQ(line.PayrollCode(), c.code) << d;
  }
  // Payroll lines of one entry may differ in their code; others may not.
  BatchLine a = Line(kSourcePayroll, "7/Jane Roe           /01", "6000", 100);
  BatchLine b = Line(kSourcePayroll, "7/Jane Roe           /12", "2100", -10);
  // Source, date, reference and 21 description bytes make up the 34 compared, so the code at bytes
  // 34-36 is ignored; account and amount lie beyond LineData.
  EXPECT_TRUE(a.SameEntryAs(b));
  BatchLine c = Line(kSourceJournal, "Rent                 /01", "6000", 100);
  BatchLine d = Line(kSourceJournal, "Rent                 /12", "2100", -100);
  EXPECT_FALSE(c.SameEntryAs(d));
}

TEST(BatchLineTest, TheBatchTotalLeavesOutPostedAndMemoLines) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\D\\", "CAB.GL6", LockMode::kAlone);
  BatchLine lines[] = {Line(kSourceJournal, "a", "1000", 10), Line(kSourceJournal, "a", "2000", -4),
                       Line(kSourcePayroll, "1/X", "U", 99), Line(kSourceJournal, "b", "1000", 7)};
  lines[3].SetPosted('Y');
  for (int r = 1; r <= 4; ++r) {
    lines[r - 1].To(files.Buffer(kBatchFile));
    files.WriteRecord(kBatchFile, r);
  }
  // 10 - 4 = 6: the 99 is a memo line (account "U") and the 7 is marked posted.
  EXPECT_EQ(BatchTotal(files), 6.0);
  // Four lines and the end marker.
  EXPECT_EQ(env.Contents("/h/C/D/CAB.GL6").size(), 5u * 60);
}

}  // namespace
}  // namespace qm
