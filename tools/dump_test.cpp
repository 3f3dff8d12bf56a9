/*
 * Builds small data files in an in-memory file environment, dumps them and compares the text row
 * by row with what the format should print. A test fills record bytes through the format classes
 * or by offset, stores them under a path whose file name selects the kind, and hands that path to
 * the Dump helper; Lines then splits the text into rows. Heading rows count as lines too, so an
 * expected line count is the number of records plus one for each run of one kind. Two tests need
 * no file: one checks the lookup of kinds by name, the other walks the field tables themselves.
 * The tests share no state.
 */
#include "tools/dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "consolidation/entity_file.h"
#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/field_file.h"
#include "formats/fs_line_file.h"
#include "formats/ledger_test_util.h"
#include "formats/payroll_files.h"
#include "formats/report_file.h"

namespace qm {
namespace {

// std::getline drops the newline and yields no extra row for the one that ends the text, so the
// size of the result is the number of printed rows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The file name alone picks the kind here, so a test that uses this helper also checks that its
// path is recognized. The kind supplies the record length for the open, and file number 1 ties the
// open to the DumpRecords call.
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

// The file holds a header, two accounts and one empty slot, that is records 1 to 4. The header has
// a format of its own and the slot shares the accounts' format, so two heading rows and four
// records make six lines.
TEST(Dump, LedgerHeaderAndAccountsWithEveryField) {
  MemFileEnv env;
  LedgerHeader header = MakeHeader("Acme Supply");
  header.SetMainCashAccount("1000");
  header.SetLastPostingDate("04/30/87");
  std::vector<uint8_t> bytes = LedgerBytes(header, {{"1000", "Cash", 1234.56}, {"2000", "Caf\x82", -0.1}}, 1);
  env.SetContents("/x/cab0487.gl1", bytes);
  const auto lines = Lines(Dump(env, "/x/cab0487.gl1"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "#record\tUnused0\tMainCashAccount\tCompanyName\tNewMonthMethod\tFiscalYearEndMonth\t"
            "LastPostingDate\tUnused52\tTwoPageBalanceSheet\tPriorMonthBalances\tIntercompanyAccount\t"
            "FirstIncomeStatementLine\tLastRecordInUse\tUnused108");
  // Text fields keep their full width, which is why the blanks are spelled out. LastRecordInUse is
  // 4 because it takes in the header, both accounts and the empty slot.
  EXPECT_EQ(lines[1], "1\t \t1000      \tAcme Supply*                  \t  \t12\t04/30/87\t" + std::string(40, ' ') +
                          "\t \t \t          \t50\t4\t" + std::string(20, ' '));
  EXPECT_EQ(lines[2],
            "#record\tStatus\tAccountNumber\tAccountName\tFsLine\tSdCode\tLastEntryDate\tPeriodActivity\t"
            "Balance\tUnclosedBalance\tExtraAmount1\tExtraAmount2\tUnused92");
  // The one amount given for the account shows in both Balance and UnclosedBalance. The F/S line
  // is text, so its leading blank stays, while the zero amounts are binary and print as a bare 0.
  EXPECT_EQ(lines[3], "2\t1\t1000      \tCash" + std::string(26, ' ') +
                          "\t 1\t \t        \t0\t1234.56\t1234.56\t0\t0\t" + std::string(36, ' '));
  // CP437 text shows as UTF-8; -0.1 prints as the shortest text that reads back.
  EXPECT_NE(lines[4].find("\tCaf\xC3\xA9 "), std::string::npos);
  EXPECT_NE(lines[4].find("\t-0.1\t-0.1\t"), std::string::npos);
  // The empty slot's number of bytes 255 and zero amounts are not text.
  EXPECT_EQ(lines[5].substr(0, 27), "4\t0\t0xFFFFFFFFFFFFFFFFFFFF\t");
}

// A deleted budget is told by its account number alone: the marker is a copy of the first record
// with that field replaced, so its name and amounts are still there and must not be printed.
TEST(Dump, BudgetsAndTheirDeletionMarkers) {
  MemFileEnv env;
  BudgetRecord budget = BudgetRecord::New("4000", "Sales", "50");
  budget.SetMonthBudget(1, 2.5);
  budget.SetMonthBudget(12, -0.025);
  BudgetRecord marker = budget;
  marker.SetBudgetAccount(kDeletedBudgetAccount);
  std::vector<uint8_t> bytes(budget.bytes.begin(), budget.bytes.end());
  bytes.insert(bytes.end(), marker.bytes.begin(), marker.bytes.end());
  env.SetContents("/x/CAB.GL9", bytes);
  const auto lines = Lines(Dump(env, "/x/CAB.GL9"));
  ASSERT_EQ(lines.size(), 4u);
  std::string header = "#record\tReserved\tBudgetAccount\tBudgetName";
  for (int m = 1; m <= 12; ++m) header += "\tMonthBudget" + std::to_string(m);
  EXPECT_EQ(lines[0], header + "\tBudgetFsLine\tUnused140");
  // Months 1 and 12 carry amounts, which leaves ten zeros for months 2 to 11 between them and
  // shows that both ends of the month fields are read from the right place.
  std::string zeros;
  for (int m = 2; m <= 11; ++m) zeros += "\t0";
  // Reserved and Unused140 are zero bytes, so they print as hex, two digits a byte: 2 bytes give
  // 0x0000 and 16 bytes give 32 zeros.
  EXPECT_EQ(lines[1], "1\t0x0000\t4000      \tSales" + std::string(25, ' ') + "\t2.5" + zeros + "\t-0.025\t50\t0x" +
                          std::string(32, '0'));
  EXPECT_EQ(lines[2], "#record\tKind");
  EXPECT_EQ(lines[3], "2\tDeleted");
}

// Separates two slots that look alike. A blank designation is still an ordinary client row,
// whereas bytes of 255 in both designation positions make a Deleted row, even though the client's
// other fields remain filled.
TEST(Dump, ClientControlWithDeletedSlots) {
  MemFileEnv env;
  ClientRecord client = ClientRecord::Blank();
  client.SetDesignation("AB");
  client.Set(client_fields::kClientName, "Acme Supply");
  std::vector<uint8_t> bytes;
  ClientRecord placeholder = client;
  placeholder.SetDesignation("  ");
  // The placeholder goes first so that records 1 and 2 form one run under a single heading; the
  // deleted slot, added later as record 3, starts the second run. That gives 2 + 3 = 5 lines.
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
    // The array starts uninitialized, but the 2-byte number and the 30-byte name, padded with
    // blanks, together fill the 32 bytes of the record.
    uint8_t record[kFsLineRecordLength];
    PutInt16(record, number);
    PutText(record + 2, kFsLineNameLength, name);
    bytes.insert(bytes.end(), record, record + kFsLineRecordLength);
  }
  // The end marker is a whole record of zeros with the marker byte in its first two positions.
  // Four records come before it, so it starts at 4 x 32 = 128 and is record 5 in the dump.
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

// Three records give three kinds of row: the blank first record, shown as one unused field as wide
// as the record, an entity, and a freed entity. Since no two neighbors share a format, there are
// three headings and six lines.
TEST(Dump, EntitiesWithTheHeaderAndFreeRecords) {
  MemFileEnv env;
  std::vector<uint8_t> bytes(kEntityRecordLength, ' ');
  EntityRecord e = EntityRecord::New(55);
  e.SetEntityName("ACME");
  e.SetMember(1, "RT", 100);
  e.SetMember(2, "PP", 60);
  e.SetMemberCount(2);
  bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
  // Only the number changes before the second copy is appended, so the name and members stay in
  // the bytes and the number by itself must turn the record into a Deleted row.
  e.SetEntityNumber(kFreeEntityNumber);
  bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
  env.SetContents("/x/consol.gl4", bytes);
  const auto lines = Lines(Dump(env, "/x/consol.gl4"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "#record\tUnused0");
  EXPECT_EQ(lines[1], "1\t" + std::string(kEntityRecordLength, ' '));
  std::string columns = "#record\tEntityNumber\tEntityName\tMemberCount";
  for (int j = 1; j <= kMaxMembers; ++j)
    columns += "\tMemberDesignation" + std::to_string(j) + "\tMemberPercent" + std::to_string(j);
  EXPECT_EQ(lines[2], columns + "\tUnused193");
  std::string entity = "2\t55\tACME*" + std::string(25, ' ') + "\t2\tRT    \t100\tPP    \t60";
  for (int j = 3; j <= kMaxMembers; ++j) entity += "\t      \t0";
  // The unused tail begins at offset 193 and is 63 blanks long, which closes the record at 256
  // bytes. Members beyond the count of 2 still have their columns, printed as blanks and 0.
  EXPECT_EQ(lines[3], entity + "\t" + std::string(63, ' '));
  EXPECT_EQ(lines[4], "#record\tKind");
  EXPECT_EQ(lines[5], "3\tDeleted");
  // Compares addresses, not contents: the name and the path must lead to the same table entry.
  EXPECT_EQ(FindDumpKind("entities"), DumpKindForFile("/x/CONSOL.GL4"));
}

// The directory is cut off and case ignored before the name is judged. The two refusals mark the
// limits: GL1 without a dot is no extension, and an extension on a directory says nothing about
// the file in it.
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

namespace qm {
namespace {

// Source, LineStatus and the amounts are binary and print in decimal, so a reference of 0 shows as
// 0 and not as hex. The buffer starts as blanks, which is what the unused byte 59 of both lines
// shows.
TEST(Dump, BatchLinesAndTheEndMarker) {
  MemFileEnv env;
  std::vector<uint8_t> bytes(3 * kBatchRecordLength, ' ');
  uint8_t* line = bytes.data();
  line[0] = kSourceCheck;
  PutField(line, batch_fields::kEntryDate, "03/02/87");
  PutMbfField(line, batch_fields::kReference, 1001);
  PutField(line, batch_fields::kDescription, " 12/Office Depot");
  PutField(line, batch_fields::kLineAccount, "5000");
  PutMbfField(line, batch_fields::kAmount, -125.5);
  line[55] = 'R';
  line[56] = 'Y';
  // LineStatus takes bytes 57 and 58, after the one-character flags at 55 and 56. The rejection
  // code is negative and prints as -2, so the field has to be read as a signed number.
  PutInt16(line + 57, kRejectedVendor);
  line += kBatchRecordLength;
  line[0] = kSourceJournal;
  PutField(line, batch_fields::kEntryDate, "03/05/87");
  PutMbfField(line, batch_fields::kReference, 0);
  PutField(line, batch_fields::kDescription, "Accrued rent");
  PutField(line, batch_fields::kLineAccount, "2000");
  PutMbfField(line, batch_fields::kAmount, 0.1);
  line[55] = 'N';
  line[56] = 'N';
  PutInt16(line + 57, 0);
  // The third record was blank like the others and is cleared to zeros first, so that it differs
  // from an unused batch line in more than its two marker bytes.
  std::fill(bytes.end() - kBatchRecordLength, bytes.end(), 0);
  bytes[2 * kBatchRecordLength] = bytes[2 * kBatchRecordLength + 1] = kEndMarkerByte;
  env.SetContents("/x/cab.gl6", bytes);
  const std::vector<std::string> expected = {
      "#record\tSource\tEntryDate\tReference\tDescription\tLineAccount\tAmount\tPosted\tAccountVerified\t"
      "LineStatus\tUnused59",
      "1\t1\t03/02/87\t1001\t 12/Office Depot        \t5000      \t-125.5\tR\tY\t-2\t ",
      "2\t5\t03/05/87\t0\tAccrued rent            \t2000      \t0.1\tN\tN\t0\t ",
      "#record\tKind",
      "3\tEndMarker",
  };
  EXPECT_EQ(Lines(Dump(env, "/x/cab.gl6")), expected);
}

// The posting count is written by its raw offset, 123, to pin the layout independently of the
// field table. The gaps agree: Unused32 prints 182 hex digits, or 91 bytes, and 32 + 91 = 123;
// Unused151 prints 210 digits, or 105 bytes, and 151 + 105 = 256.
TEST(Dump, VendorFieldsStandWhereThePayablesModulePutsThem) {
  MemFileEnv env;
  std::vector<uint8_t> record(kVendorRecordLength, 0);
  PutInt16(record.data(), 12);
  PutField(record.data(), payroll_fields::kVendorName, "Office Depot");
  PutInt16(record.data() + 123, 3);
  PutMbfField(record.data(), payroll_fields::kVendorPaid, 250.75);
  PutField(record.data(), payroll_fields::kVendorAccount, "5000");
  env.SetContents("/x/CAB87.AP1", record);
  const auto lines = Lines(Dump(env, "/x/CAB87.AP1"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "#record\tVendorNumber\tVendorName\tUnused32\tVendorPostings\tVendorPaid\tUnused133\tVendorAccount\t"
            "Unused151");
  EXPECT_EQ(lines[1], "1\t12\tOffice Depot" + std::string(18, ' ') + "\t0x" + std::string(182, '0') +
                          "\t3\t250.75\t0x0000000000000000\t5000      \t0x" + std::string(210, '0'));
}

// A field that overlaps its neighbor or leaves a gap would print bytes twice or lose them.
// Starting at 0, each field must begin where the one before it ended, and the last must end at the
// record length.
TEST(Dump, EveryByteOfTheBatchAndPayrollRecordsShowsOnce) {
  const std::vector<uint8_t> zeros(1024, 0);
  for (const char* name : {"batch", "closing", "edcodes", "employees", "earnings", "payrollcontrol", "deductions",
                           "vendors", "fields", "reportlines"}) {
    SCOPED_TRACE(name);
    const DumpKind* kind = FindDumpKind(name);
    ASSERT_NE(kind, nullptr);
    // The classifier is given the record number as well as the bytes, so a layout may depend on
    // position; trying 40 numbers covers more than the first record.
    for (int r = 1; r <= 40; ++r) {
      const RecordFormat* format = kind->classify(r, zeros.data());
      ASSERT_NE(format, nullptr);
      EXPECT_EQ(format->length, kind->recordLength);
      int next = 0;  // fields in byte order, each starting where the last ended
      for (const Field& field : format->fields) {
        EXPECT_EQ(field.offset, next) << field.name << " of record " << r;
        next = field.offset + field.width;
      }
      EXPECT_EQ(next, kind->recordLength) << "record " << r;
    }
  }
  EXPECT_EQ(DumpKindForFile("/x/CAB.GL6")->name, "batch");
  EXPECT_EQ(DumpKindForFile("/x/CAB.GL7")->name, "closing");
  EXPECT_EQ(DumpKindForFile("/x/CAB.PR0")->name, "edcodes");
  EXPECT_EQ(DumpKindForFile("/x/CAB87.PR1")->name, "employees");
  EXPECT_EQ(DumpKindForFile("/x/CAB87.PR2")->name, "earnings");
  EXPECT_EQ(DumpKindForFile("/x/CAB.PR4")->name, "payrollcontrol");
  EXPECT_EQ(DumpKindForFile("/x/CAB87.PR5")->name, "deductions");
  EXPECT_EQ(DumpKindForFile("/x/CAB87.AP1")->name, "vendors");
}

// Blank slots are ordinary rows here, not Deleted ones, so the three records share one heading and
// make four lines.
TEST(Dump, ClosingEntriesWithEveryField) {
  MemFileEnv env;
  ClosingEntry e = ClosingEntry::New(1, 'R', 'M', "Accrued wages");
  e.SetLine(1, "6000", 812.4);
  e.SetLine(2, "2150", -812.4);
  e.SetLines(2);
  e.SetLastDate("031587");
  std::vector<uint8_t> bytes(3 * 256);
  const ClosingEntry blank = ClosingEntry::BlankSlot();
  blank.To(bytes.data());
  blank.To(bytes.data() + 256);
  e.To(bytes.data() + 512);
  env.SetContents("/x/CAB.GL7", bytes);
  const auto lines = Lines(Dump(env, "/x/CAB.GL7"));
  ASSERT_EQ(lines.size(), 4u);
  std::string header = "#record\tUsedLength\tNotYetPosted\tLineCount\tTransactionType\tDescription\tLastDate";
  for (int i = 1; i <= 11; ++i) header += "\tLineAccount" + std::to_string(i) + "\tLineAmount" + std::to_string(i);
  EXPECT_EQ(lines[0], header + "\tUnused234\tEntryType\tPeriod");
  // UsedLength 72 is the 36 bytes before the account lines plus two lines of 18 bytes. The same
  // widths put the unused tail at 36 + 11 x 18 = 234. The prefix "C/E 1:  " in the description
  // comes from ClosingEntry::New.
  std::string entry = "3\t72\t1\t2\t6\tC/E 1:  Accrued wages   \t031587\t6000      \t812.4\t2150      \t-812.4";
  for (int i = 3; i <= 11; ++i) entry += "\t          \t0";
  EXPECT_EQ(lines[3], entry + "\t" + std::string(20, ' ') + "\tR\tM");
  // The 42 characters are 10 for the record number and four zeros with their tabs, 24 blanks of
  // description, and 8 for the date between two tabs.
  EXPECT_EQ(lines[1].substr(0, 42), "1\t0\t0\t0\t0\t" + std::string(24, ' ') + "\t000000\t");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "\tX\tX");
}

// Two kinds share the extension .GL5, so the name in front of it decides between them, and a work
// file with that extension belongs to neither.
TEST(Dump, ReportLinesAndFieldRecords) {
  MemFileEnv env;
  ReportLineRecord line = ReportLineRecord::Blank(1, 5, kLineFsRange);
  line.SetText(report_fields::kDescription, "Cash*");
  line.SetText(report_fields::kData, "1-2");
  line.SetByte(report_fields::kFieldNo, 1);
  line.SetText(report_fields::kSign, "-");
  line.SetAmount(report_fields::kAmount1, 12.5);
  env.SetContents("/x/cab.gl5", std::vector<uint8_t>(line.bytes.begin(), line.bytes.end()));
  const auto lines = Lines(Dump(env, "/x/cab.gl5"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "#record\tpage\tline\tlevel\tdescription\tdata\tfieldNo\tsign\tpercent\tamount1\tamount2\treserved1\t"
            "reserved2\tinUse\tUnused151");
  // Description is 40 characters wide and data 80, hence the 35 and 77 blanks after "Cash*" and
  // "1-2". The reserved fields hold zero bytes and appear as hex.
  EXPECT_EQ(lines[1], "1\t1\t5\t4\tCash*" + std::string(35, ' ') + "\t1-2" + std::string(77, ' ') +
                          "\t1\t-\t0\t12.5\t0\t0x00000000\t0x00000000\tY\t0x000000");

  FieldRecord field = FieldRecord::Blank();
  field.SetDescTab(5);
  field.SetTab(1, 50);
  field.SetFormat(1, "$####");
  std::vector<uint8_t> bytes(field.bytes.begin(), field.bytes.end());
  // A field record is 50 bytes long; growing the buffer to 100 appends a second one of zeros,
  // whose first two bytes, 50 and 51, become the end marker.
  bytes.resize(100, 0);
  bytes[50] = bytes[51] = kEndMarkerByte;
  env.SetContents("/x/FIELDING.GL5", bytes);
  const auto fields = Lines(Dump(env, "/x/FIELDING.GL5"));
  ASSERT_EQ(fields.size(), 4u);
  // rfind with position 0 can match at the start alone, so this tests a prefix without spelling
  // out the remaining columns.
  EXPECT_EQ(fields[0].rfind("#record\tdescTab\tcurTab\tcurFormat\t", 0), 0u) << fields[0];
  EXPECT_EQ(fields[1].rfind("1\t5\t50\t$####          \t0\t      \t0\t", 0), 0u) << fields[1];
  EXPECT_EQ(fields[3], "2\tEndMarker");
  EXPECT_EQ(DumpKindForFile("/x/WORKFILE.GL5"), nullptr);
  EXPECT_EQ(DumpKindForFile("/x/fielding.gl5")->name, "fields");
}

}  // namespace
}  // namespace qm
