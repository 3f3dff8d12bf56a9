/*
 * Tests the CSV conversion on records in memory and the import and export on files in a
 * MemFileEnv. Records are compared as raw bytes, so a change in padding or in a reserved byte
 * fails a test even where the text looks the same. Refusals are checked by a part of their
 * message, including the line they name.
 */
#include "tools/report_csv.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

std::vector<uint8_t> Bytes(const std::vector<ReportLineRecord>& records) {
  std::vector<uint8_t> out;
  for (const ReportLineRecord& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  return out;
}

TEST(ReportCsv, ExportThenImportGivesTheSameBytes) {
  // Lines with every kind of content the CSV must carry back exactly.
  std::vector<ReportLineRecord> records;
  // The heading carries field number 80 although the parse below is told of 0 field records, so it
  // also shows that this kind of line is exempt from that check.
  ReportLineRecord heading = ReportLineRecord::Blank(1, 0, kLineHeading);
  // Leading blanks, a comma and quotes in one text: the field has to be quoted and its inner
  // quotes doubled.
  heading.SetText(report_fields::kDescription, "  BALANCE SHEET, \"Draft\"*");
  heading.SetText(report_fields::kData, "As of ^");
  heading.SetByte(report_fields::kFieldNo, 80);
  heading.SetText(report_fields::kSign, "Y");
  records.push_back(heading);
  ReportLineRecord constant = ReportLineRecord::Blank(1, 3, kLineConstant);
  constant.SetText(report_fields::kDescription,
                   "Caf\x82 cr\x8a"
                   "me");  // CP437
  constant.SetAmount(report_fields::kAmount1, 1234.56);
  // 0.1 has no exact binary form, but MBF keeps more mantissa bits than a double, so the encoded
  // value decodes unchanged and prints as the short "-0.1".
  constant.SetAmount(report_fields::kAmount2, -0.1);
  constant.SetByte(report_fields::kPercent, 2);
  constant.bytes[142] = 0x81;  // reserved bytes
  // Byte 153 is the last of the record, so this also covers the end of the filler column.
  constant.bytes[153] = 0x20;  // filler
  records.push_back(constant);
  ReportLineRecord odd = ReportLineRecord::Blank(2, 7, kLineText);
  odd.bytes[3] = 0x07;    // a control byte in the description
  // The last of the eight bytes is the exponent, and 0 there means zero whatever the mantissa
  // holds. Written as "0" the 0x12 would be lost, so export has to use hex.
  odd.bytes[126] = 0x12;  // an MBF zero with mantissa bytes
  odd.bytes[133] = 0x00;
  // Seven bytes of 0xFF fill the whole mantissa, more than the 53 bits of a double, so decoding
  // rounds and the hex form is needed again.
  for (int k = 134; k < 141; ++k) odd.bytes[static_cast<size_t>(k)] = 0xFF;  // 56 mantissa bits
  odd.bytes[141] = 0x90;
  // Not printable, so it is written as "0x00"; an empty cell would come back as a blank instead.
  odd.bytes[124] = 0;    // a sign byte of 0
  odd.bytes[150] = ' ';  // not in use
  std::string data(80, ' ');
  // Position 40 is the first byte of Data 2, so Data 1 stays blank and the comma puts only the
  // second half in quotes.
  data.replace(40, 12, "second, half");
  odd.SetText(report_fields::kData, data);
  records.push_back(odd);

  const std::string csv = FormatReportCsv(records);
  const std::vector<ReportLineRecord> back = ParseReportCsv(csv, 0);
  EXPECT_EQ(Bytes(back), Bytes(records)) << csv;
  EXPECT_NE(csv.find("\"  BALANCE SHEET, \"\"Draft\"\"*\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("Caf\xC3\xA9 cr\xC3\xA8me"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",1234.56,-0.1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",0x1200000000000000,0xFFFFFFFFFFFFFF90,"), std::string::npos) << "amounts no double gives back";
}

TEST(ReportCsv, MissingColumnsTakeANewLinesValues) {
  const std::vector<ReportLineRecord> r = ParseReportCsv("level,PAGE,line,Description\n1,2,3,Net Sales*\n", 0);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Key(), (ReportKey{2, 3, 1}));
  EXPECT_EQ(Bytes(r), Bytes({[] {
              ReportLineRecord x = ReportLineRecord::Blank(2, 3, 1);
              x.SetText(report_fields::kDescription, "Net Sales*");
              return x;
            }()}));
}

// Each case holds one fault and a part of the message it must give. The parser is told of 2 field
// records, so field 3 is the first number that is out of reach.
TEST(ReportCsv, RefusalsNameTheirLine) {
  const std::string header = "Page,Line,Level,Description,Field\n";
  struct Case {
    std::string csv;
    std::string says;
  } cases[] = {
      {header + "1,0,13,,80\n26,1,4,x,1\n", "line 3: page 26"},
      {header + "0,1,4,x,1\n", "line 2: page 0"},
      {header + "1,1,16,x,0\n", "line 2: level 16"},
      {header + "1,1,4,x,3\n", "line 2: field 3 names no field record"},
      {header + "1,1,11,,3\n", "line 2: field 3"},
      {header + "1,2,4,x,1\n1,1,4,y,1\n", "line 3: page/line/level 1/1/4 does not come after 1/2/4"},
      {header + "1,2,4,x,1\n1,2,4,y,1\n", "line 3:"},
      {header + "1,2,4," + std::string(41, 'x') + ",1\n", "line 2: Description has 41 characters"},
      {header + "1,x,4,x,1\n", "line 2: Line \"x\" is not a number"},
      {header + "1,256,4,x,1\n", "line 2: Line \"256\""},
      {header + "1,2,4,x\n", "line 2: 4 fields"},
      {header, "no report line"},
      {"Line,Level\n1,4\n", "line 1: no column \"Page\""},
      {"Page,Line,Level,Colour\n1,1,4,red\n", "line 1: no column is called \"Colour\""},
      {header + "1,1,4,x,1\r\n", "carriage return"},
      {"Page,Line,Level,Amount 1\n1,1,1,1e5\n", "line 2: Amount 1 \"1e5\" is not an amount"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    try {
      ParseReportCsv(c.csv, 2);
      // Reached only when the parser did not throw.
      ADD_FAILURE() << "accepted: " << c.csv;
    } catch (const ReportCsvError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what() << "\nfor: " << c.csv;
    }
  }
}

// Goes through one import that works, one that is refused and an export of a cut file, all on the
// same report path, so each step relies on what the one before left there.
TEST(ReportCsv, ImportIsAllOrNothingAndExportRefusesDamage) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/QM/DATA");
  // No configuration file exists under /h, so the default data path applies and drive C maps to
  // /h/C.
  const ReportFilePaths paths = LocateReportFile(env, "/h", "AB");
  EXPECT_EQ(paths.report, "/h/C/QM/DATA/CAB.GL5");
  EXPECT_EQ(paths.fields, "/h/C/QM/DATA/FIELDING.GL5");
  std::vector<uint8_t> field(50, 0);
  field.resize(100, 0);
  // The marker opens the second 50-byte record and ends the count at 1.
  field[50] = field[51] = kEndMarkerByte;
  env.SetContents(paths.fields, field);  // one field record
  EXPECT_EQ(CountFieldRecords(env, paths.fields), 1);

  env.SetContents("/h/good.csv", {});
  const std::string good = "Page,Line,Level,Field\n1,1,4,1\n1,2,6,1\n";
  env.SetContents("/h/good.csv", std::vector<uint8_t>(good.begin(), good.end()));
  const ReportImportSummary s = ImportReportFile(env, paths, "/h/good.csv");
  EXPECT_FALSE(s.replaced);
  EXPECT_EQ(s.records, 2);
  const std::vector<uint8_t> before = env.Contents(paths.report);
  // Two records of 154 bytes each.
  EXPECT_EQ(before.size(), 308u);

  // Only the second row is at fault, so writing row by row would already have changed the report
  // file.
  const std::string bad = "Page,Line,Level,Field\n1,1,4,1\n1,2,6,2\n";
  env.SetContents("/h/bad.csv", std::vector<uint8_t>(bad.begin(), bad.end()));
  try {
    ImportReportFile(env, paths, "/h/bad.csv");
    ADD_FAILURE() << "a field the field file does not hold was taken";
  } catch (const ReportCsvError& e) {
    EXPECT_NE(std::string(e.what()).find("/h/bad.csv, line 3: field 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(env.Contents(paths.report), before);
  EXPECT_EQ(ExportReportFile(env, paths).substr(0, 5), "Page,");

  std::vector<uint8_t> damaged = before;
  // 200 bytes are one record of 154 and 46 bytes of another.
  damaged.resize(200);
  env.SetContents(paths.report, damaged);
  EXPECT_THROW(ExportReportFile(env, paths), ReportCsvError);
  // Three characters without a slash or a point, so the name is treated as a designation and fails
  // on the colon, not on its length.
  EXPECT_THROW(LocateReportFile(env, "/h", "A:B"), ReportCsvError);
}

}  // namespace
}  // namespace qm
