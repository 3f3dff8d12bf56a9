/*
 * Pins down the layout of a report line in its 154-byte record and the functions that count, name,
 * search and check such lines. The tests share no state. The layout test writes through the
 * record's setters and reads raw offsets back, so a field that moves is caught even if setter and
 * getter move together.
 */
#include "formats/report_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

TEST(ReportLineRecordTest, FieldsSitAtTheirOffsets) {
  ReportLineRecord r = ReportLineRecord::Blank(3, 12, kLineFsRange);
  r.SetText(report_fields::kDescription, "Cash*note");
  const std::string data = std::string(40, 'a') + "second half";
  r.SetText(report_fields::kData, data);
  r.SetByte(report_fields::kFieldNo, 7);
  r.SetText(report_fields::kSign, "-");
  r.SetByte(report_fields::kPercent, 2);
  r.SetAmount(report_fields::kAmount1, 1234.5);
  r.SetAmount(report_fields::kAmount2, -0.25);
  const auto& b = r.bytes;
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 12);
  EXPECT_EQ(b[2], 4);
  EXPECT_EQ(GetText(b.data() + 3, 40), "Cash*note" + std::string(31, ' '));
  // The data follows the 40-byte description at 3, so it starts at 43. Its first 40 characters
  // fill 43 to 82 and the second half must begin at 83.
  EXPECT_EQ(GetText(b.data() + 83, 11), "second half");
  EXPECT_EQ(b[123], 7);
  EXPECT_EQ(b[124], '-');
  EXPECT_EQ(b[125], 2);
  EXPECT_EQ(DecodeMbfDouble(b.data() + 126), 1234.5);
  EXPECT_EQ(DecodeMbfDouble(b.data() + 134), -0.25);
  // The second amount ends at 141. The test sets nothing from 142 on, so these zeros and the 'Y'
  // at 150 have to come from Blank.
  for (int k = 142; k < 150; ++k) EXPECT_EQ(b[static_cast<size_t>(k)], 0) << k;
  EXPECT_EQ(b[150], 'Y');
  EXPECT_EQ(r.DataHalf(1), std::string(40, 'a'));
  EXPECT_EQ(r.DataHalf(2), "second half" + std::string(29, ' '));
  EXPECT_EQ(ReportFileName("C", "AB"), "CAB.GL5");
}

TEST(ReportLineRecordTest, RecordCountIsTheLengthInWholeRecords) {
  // No end marker: 0 bytes count 0 records, 154 x n bytes count n, and a
  // partial record at the end is not counted.
  MemFileEnv env;
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  for (const size_t bytes : {size_t{0}, size_t{154}, size_t{154 * 3}, size_t{154 * 3 + 100}}) {
    std::vector<uint8_t> content(bytes, 0);
    if (bytes >= 2) content[0] = content[1] = kEndMarkerByte;  // no marker meaning at 154 bytes
    env.SetContents("/h/C/CAB.GL5", content);
    files.OpenDataFile(1, kReportLineRecordLength, "C:\\", "CAB.GL5", LockMode::kShared, OpenMode::kReadOnly);
    EXPECT_EQ(files.RecordCount(1), static_cast<int>(bytes / 154)) << bytes;
    files.CloseDataFile(1);
  }
}

TEST(ReportLineRecordTest, TypeNamesAndStars) {
  EXPECT_EQ(ReportLineTypeName(1), "Constant");
  EXPECT_EQ(ReportLineTypeName(5), "Mult.A/C Ranges");
  EXPECT_EQ(ReportLineTypeName(13), "Heading");
  // Level 15 has no name, yet ReportLineProblem accepts it in the last test: an empty name does
  // not mean a refused record.
  for (const int level : {0, 14, 15, 16, 255}) EXPECT_EQ(ReportLineTypeName(level), "") << level;
  EXPECT_EQ(TextBeforeStar("Total Assets*x"), "Total Assets");
  EXPECT_EQ(TextBeforeStar(std::string(40, 'w')), std::string(40, 'w'));  // no "*": all 40
  EXPECT_EQ(TextBeforeStar("*"), "");
}

TEST(ReportLineRecordTest, HeadingTexts) {
  // An empty text and nullopt differ: "*ignored" is a heading whose shown part is empty, while a
  // text with neither mark gives nullopt.
  struct Case {
    std::string text;
    std::optional<std::string> shown;
  } cases[] = {
      {"BALANCE SHEET*" + std::string(26, ' '), "BALANCE SHEET"},
      {"*ignored", ""},
      {"As of ^" + std::string(33, ' '), "As of 03/15/87"},
      {"Date ^ then*", "Date ^ then"},  // a "*" wins over the "^"
      {"No marks at all", std::nullopt},
      {std::string(40, ' '), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(HeadingLineText(c.text, "03/15/87"), c.shown) << c.text;
}

TEST(ReportLineRecordTest, LowerBoundFindsTheFirstKeyNotBelow) {
  const std::vector<ReportKey> keys = {{1, 0, 13}, {1, 1, 4}, {1, 5, 6}, {2, 0, 13}, {2, 3, 4}, {4, 1, 4}};
  // Records count from 1, so the six keys are records 1 to 6, and 7 is the answer when all of them
  // are below the key sought, as for {4, 255, 255}. {3, 0, 0} gives 6, the record of {4, 1, 4}.
  const int n = static_cast<int>(keys.size()) + 1;  // active end + 1
  int reads = 0;
  const auto keyOf = [&](int r) {
    ++reads;
    EXPECT_LT(r, n) << "the record past the active end is never read";
    return keys[static_cast<size_t>(r - 1)];
  };
  struct Case {
    ReportKey key;
    int first;
  } cases[] = {
      {{1, 0, 0}, 1},     {{2, 0, 0}, 4}, {{3, 0, 0}, 6}, {{1, 255, 255}, 4},
      {{4, 255, 255}, 7}, {{9, 0, 0}, 7}, {{2, 3, 4}, 5},  // an equal key is found
  };
  for (const Case& c : cases) EXPECT_EQ(ReportLowerBound(n, c.key, keyOf), c.first);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(ReportLowerBound(1, {1, 0, 0}, keyOf), 1);  // active end 0
}

TEST(ReportLineRecordTest, ProblemsOfARecord) {
  struct Case {
    int page, level, fieldNo;
    // Without a field count the number 9 passes. With a count of 3, field 4 is refused at levels 4
    // and 11, but 60 and 80 pass at levels 12 and 13.
    std::optional<int> fields;
    bool refused;
  } cases[] = {
      {1, 4, 1, 1, false},   {25, 15, 0, 0, false},
      {0, 4, 0, 3, true},    {26, 4, 0, 3, true},
      {1, 16, 0, 3, true},   {1, 4, 4, 3, true},
      {1, 11, 4, 3, true},   {1, 12, 60, 3, false},
      {1, 13, 80, 3, false}, {1, 4, 9, std::nullopt, false},
  };
  for (const Case& c : cases) {
    ReportLineRecord r = ReportLineRecord::Blank(c.page, 1, c.level);
    r.SetByte(report_fields::kFieldNo, c.fieldNo);
    EXPECT_EQ(ReportLineProblem(r, c.fields).has_value(), c.refused) << c.page << " " << c.level << " " << c.fieldNo;
  }
}

}  // namespace
}  // namespace qm
