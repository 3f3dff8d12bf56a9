/*
 * Checks the 50-byte field record against literal offsets, the end marker that follows the records
 * on disk, and the functions that build and align the column pictures. The layout test writes
 * through the setters and reads the raw bytes, so setter and offset table cannot be wrong together
 * unnoticed.
 */
#include "formats/field_file.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"
#include "records/record_file.h"

namespace qm {
namespace {

TEST(FieldRecordTest, FieldsSitAtTheirOffsets) {
  FieldRecord r = FieldRecord::Blank();
  r.SetDescTab(5);
  // A different tab for each column, 10 to 40, so that two columns swapped in the tables would
  // show.
  for (int c = 1; c <= 4; ++c) r.SetTab(c, 10 * c);
  r.SetFormat(1, "$#######,###.##");
  r.SetFormat(2, "###.#");
  r.SetFormat(3, "##,###");
  r.SetFormat(4, "#");
  const auto& b = r.bytes;
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[1], 10);
  EXPECT_EQ(GetText(b.data() + 2, 15), "$#######,###.##");
  EXPECT_EQ(b[17], 20);
  EXPECT_EQ(GetText(b.data() + 18, 6), "###.# ");
  EXPECT_EQ(b[24], 30);
  EXPECT_EQ(GetText(b.data() + 25, 15), "##,###         ");
  EXPECT_EQ(b[40], 40);
  EXPECT_EQ(GetText(b.data() + 41, 6), "#     ");
  // The OR is 0 only when all three reserved bytes are 0.
  EXPECT_EQ(b[47] | b[48] | b[49], 0);
}

TEST(FieldRecordTest, TheFileEndsWithItsMarker) {
  // Two field records on disk are three records of 50 bytes: the two and
  // the end marker.
  MemFileEnv env;
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  env.MakeDirectories("/h/C");
  files.OpenDataFile(1, kFieldRecordLength, "C:\\", kFieldFileName, LockMode::kAlone);
  for (int r = 1; r <= 2; ++r) {
    FieldRecord record = FieldRecord::Blank();
    record.SetDescTab(r);
    record.To(files.Buffer(1));
    // The count leaves out the end marker, so count + 1 is the place after the last field record.
    files.WriteRecord(1, files.RecordCount(1) + 1);
  }
  EXPECT_EQ(files.RecordCount(1), 2);
  files.CloseDataFile(1);
  const std::vector<uint8_t> bytes = env.Contents("/h/C/FIELDING.GL5");
  ASSERT_EQ(bytes.size(), 150u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[50], 2);
  EXPECT_EQ(bytes[100], kEndMarkerByte);
  EXPECT_EQ(bytes[101], kEndMarkerByte);
}

TEST(FieldRecordTest, AmountAndPercentPictures) {
  // The comma takes the place of a "#" instead of adding a character: 12 positions stay 12 long.
  // "$####" has none because just 4 characters follow the "$"; with 6 positions 5 follow, which
  // gives "$#,###".
  struct Case {
    int positions;
    bool dollar, cents;
    const char* picture;
  } cases[] = {
      {5, false, false, "#,###"},  {5, true, false, "$####"},           {4, true, true, "$###.##"},
      {6, false, false, "##,###"}, {12, true, true, "$#######,###.##"}, {1, true, false, "$"},
      {4, false, true, "####.##"}, {6, true, false, "$#,###"},          {12, false, false, "########,###"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountPicture(c.positions, c.dollar, c.cents), c.picture) << c.positions << c.dollar << c.cents;
  // The longest pictures fill their fields exactly: 12 + 3 = 15 and 4 + 2 = 6.
  EXPECT_EQ(AmountPicture(12, true, true).size(), 15u);
  EXPECT_EQ(PercentPicture(3, true), "###.#");
  EXPECT_EQ(PercentPicture(4, false), "####");
  EXPECT_EQ(PercentPicture(4, true).size(), 6u);
}

TEST(FieldRecordTest, PicturesRightAligned) {
  EXPECT_EQ(PictureProper("$###.##        "), "$###.##");
  EXPECT_EQ(PictureProper("$#######,###.##"), "$#######,###.##");
  EXPECT_EQ(RightAlignedPicture("$###.##        "), "        $###.##");
  EXPECT_EQ(RightAlignedPicture("$#######,###.##"), "$#######,###.##");
  // The first blank is at position 1, so 6 - 1 + 1 = 6 blanks and no characters result.
  EXPECT_EQ(RightAlignedPicture("      "), "      ");
  EXPECT_EQ(RightAlignedPicture("###.# "), " ###.#");
}

}  // namespace
}  // namespace qm
