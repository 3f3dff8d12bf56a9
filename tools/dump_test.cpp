#include "tools/dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "chartlist/fs_line_file.h"
#include "ledger/client_control.h"
#include "ledger/ledger_test_util.h"

namespace qm {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Dump(MemFileEnv& env, const std::string& path) {
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  const DumpKind* kind = DumpKindForFile(path);
  EXPECT_NE(kind, nullptr) << path;
  files.OpenHostFile(1, kind->recordLength, path, OpenMode::kReadOnly);
  std::ostringstream out;
  DumpRecords(files, 1, *kind, out);
  return out.str();
}

TEST(Dump, LedgerHeaderAndAccountsWithEveryField) {
  MemFileEnv env;
  LedgerHeader header = MakeHeader("Acme Supply");
  header.SetMainCashAccount("1000");
  header.SetLastPostingDate("04/30/87");
  std::vector<uint8_t> bytes =
      LedgerBytes(header, {{"1000", "Cash", 1234.56}, {"2000", "Caf\x82", -0.1}}, 1);
  env.SetContents("/x/cab0487.gl1", bytes);
  const auto lines = Lines(Dump(env, "/x/cab0487.gl1"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "#record\tUnused0\tMainCashAccount\tCompanyName\tNewMonthMethod\tFiscalYearEndMonth\t"
            "LastPostingDate\tUnused52\tTwoPageBalanceSheet\tPriorMonthBalances\tIntercompanyAccount\t"
            "FirstIncomeStatementLine\tLastRecordInUse\tUnused108");
  EXPECT_EQ(lines[1], "1\t \t1000      \tAcme Supply*                  \t  \t12\t04/30/87\t" +
                          std::string(40, ' ') + "\t \t \t          \t50\t4\t" + std::string(20, ' '));
  EXPECT_EQ(lines[2],
            "#record\tStatus\tAccountNumber\tAccountName\tFsLine\tSdCode\tLastEntryDate\tPeriodActivity\t"
            "Balance\tUnclosedBalance\tExtraAmount1\tExtraAmount2\tUnused92");
  EXPECT_EQ(lines[3], "2\t1\t1000      \tCash" + std::string(26, ' ') + "\t 1\t \t        \t0\t1234.56\t1234.56\t0\t0\t" +
                          std::string(36, ' '));
  // CP437 text shows as UTF-8; -0.1 prints as the shortest text that reads back.
  EXPECT_NE(lines[4].find("\tCaf\xC3\xA9 "), std::string::npos);
  EXPECT_NE(lines[4].find("\t-0.1\t-0.1\t"), std::string::npos);
  // The empty slot's number of bytes 255 and zero amounts are not text.
  EXPECT_EQ(lines[5].substr(0, 27), "4\t0\t0xFFFFFFFFFFFFFFFFFFFF\t");
}

TEST(Dump, ClientControlWithDeletedSlots) {
  MemFileEnv env;
  ClientRecord client = ClientRecord::Blank();
  client.SetDesignation("AB");
  client.Set(client_fields::kClientName, "Acme Supply");
  std::vector<uint8_t> bytes;
  ClientRecord placeholder = client;
  placeholder.SetDesignation("  ");
  for (const ClientRecord* c : {&placeholder, &client}) bytes.insert(bytes.end(), c->bytes.begin(), c->bytes.end());
  ClientRecord deleted = client;
  deleted.bytes[0] = deleted.bytes[1] = 255;
  bytes.insert(bytes.end(), deleted.bytes.begin(), deleted.bytes.end());
  env.SetContents("/x/CONTROL.GL0", bytes);
  const auto lines = Lines(Dump(env, "/x/CONTROL.GL0"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 39), "#record\tDesignation\tClientName\tContact\t");
  EXPECT_EQ(lines[1].substr(0, 5), "1\t  \t");
  EXPECT_EQ(lines[2].substr(0, 17), "2\tAB\tAcme Supply ");
  EXPECT_EQ(lines[3], "#record\tKind");
  EXPECT_EQ(lines[4], "3\tDeleted");
}

TEST(Dump, FsLinesWithFillersAndTheEndMarker) {
  MemFileEnv env;
  std::vector<uint8_t> bytes;
  for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{
           {1, "Cash"}, {12, "Receivables"}, {kFillerLineNumber, ""}, {kFillerLineNumber, ""}}) {
    uint8_t record[kFsLineRecordLength];
    PutInt16(record, number);
    PutText(record + 2, kFsLineNameLength, name);
    bytes.insert(bytes.end(), record, record + kFsLineRecordLength);
  }
  bytes.resize(bytes.size() + kFsLineRecordLength, 0);
  bytes[4 * kFsLineRecordLength] = bytes[4 * kFsLineRecordLength + 1] = kEndMarkerByte;
  env.SetContents("/x/CABLN.GL3", bytes);
  const auto lines = Lines(Dump(env, "/x/CABLN.GL3"));
  const std::vector<std::string> expected = {
      "#record\tLineNumber\tLineName",
      "1\t1\tCash" + std::string(26, ' '),
      "2\t12\tReceivables" + std::string(19, ' '),
      "#record\tLineNumber\tUnused2",
      "3\t32001\t" + std::string(30, ' '),
      "4\t32001\t" + std::string(30, ' '),
      "#record\tKind",
      "5\tEndMarker",
  };
  EXPECT_EQ(lines, expected);
}

TEST(Dump, KindsComeFromTheFileName) {
  EXPECT_EQ(DumpKindForFile("/a/b/CAB0387.GL1")->name, "ledger");
  EXPECT_EQ(DumpKindForFile("cab.gl1")->name, "ledger");
  EXPECT_EQ(DumpKindForFile("C:/x/control.gl0")->name, "control");
  EXPECT_EQ(DumpKindForFile("/a/GL1"), nullptr);
  EXPECT_EQ(DumpKindForFile("/a.GL1/readme"), nullptr);
  EXPECT_EQ(FindDumpKind("control")->recordLength, 765);
  EXPECT_EQ(DumpKindForFile("/x/cabln.gl3")->name, "fslines");
  EXPECT_EQ(FindDumpKind("fslines")->recordLength, 32);
}

}  // namespace
}  // namespace qm
