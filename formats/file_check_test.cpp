// Damaged data files named with the file, the record and what is wrong.
#include "formats/file_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/field_file.h"
#include "formats/journal_file.h"
#include "formats/ledger_test_util.h"
#include "formats/report_file.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

// A chart in balance: the header is record 1, the three accounts are records 2-4 and the two empty
// slots records 5 and 6. The balances 100 - 40 - 60 sum to zero, and the cases below count on
// these record numbers when they damage one.
Bytes Ledger() {
  return LedgerBytes(MakeHeader("Acme"), {{"1000", "Cash", 100}, {"2000", "Payable", -40}, {"3000", "Capital", -60}},
                     2);
}

// Builds the given number of sound lines, with amounts 1.25, 2.50, 3.75 and so on, and then the
// end marker, so Batch(3) holds four records and line k is record k.
Bytes Batch(int lines) {
  Bytes out;
  for (int k = 1; k <= lines; ++k) {
    BatchLine line = BatchLine::Blank();
    line.SetLineAccount("1000");
    line.SetAmount(k * 1.25);
    out.insert(out.end(), line.bytes.begin(), line.bytes.end());
  }
  // The marker takes a whole record, so the file's size stays a multiple of the record length; its
  // first two bytes tell it from a line.
  Bytes marker(kBatchRecordLength, 0);
  marker[0] = marker[1] = kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
  return out;
}

// Writes one record per designation in the order given, without sorting, so that a caller can
// build a file that is out of order.
Bytes Control(const std::vector<std::string>& designations) {
  Bytes out;
  for (const std::string& d : designations) {
    ClientRecord c = ClientRecord::Blank();
    c.SetDesignation(d);
    out.insert(out.end(), c.bytes.begin(), c.bytes.end());
  }
  return out;
}

using Pairs = std::vector<std::pair<std::string, double>>;

// One journal record of entries, each the given pairs under its own
// description.
Bytes Journal(const std::vector<std::pair<std::string, Pairs>>& entries, int source = kSourceJournal) {
  // The entries are packed one behind the other after the header bytes, and `at` runs along as the
  // next free offset. Together they must fit in this one record.
  Bytes rec(kJournalRecordLength, ' ');
  int at = kJournalHeaderBytes;
  for (const auto& [description, pairs] : entries) {
    // Every entry gets the same date, so within one source the description alone decides which
    // entries the balance check joins (for checks and payroll it is the reference).
    JournalEntry e(source, PadText(description, 24), "031587");
    for (const auto& [account, amount] : pairs) e.AddPair(account, amount);
    std::copy(e.Bytes().begin(), e.Bytes().end(), rec.begin() + at);
    at += e.Length();
  }
  // The byte count includes the header, as `at` started behind it; the entry count follows at byte
  // 2. The journal check compares both with the entries it finds.
  PutInt16(rec.data(), at);
  PutInt16(rec.data() + 2, static_cast<int>(entries.size()));
  return rec;
}

// The same, every entry "Adjusting entry".
Bytes Journal(const std::vector<Pairs>& entries, int source = kSourceJournal) {
  // The shared description makes all the entries one journal entry to CheckJournalBalance, even
  // when each holds a single pair.
  std::vector<std::pair<std::string, Pairs>> named;
  for (const Pairs& pairs : entries) named.emplace_back("Adjusting entry", pairs);
  return Journal(named, source);
}

// `r` counts from 1, as the problems number records. Only the account number changes: a slot that
// was empty keeps its status byte 0 unless the caller sets that too.
void PutRecordKey(Bytes& b, int r, const char* key) {
  PutField(b.data() + (r - 1) * kLedgerRecordLength, ledger_fields::kAccountNumber, key);
}

TEST(FileCheck, SoundFilesHaveNoProblems) {
  EXPECT_TRUE(CheckDataFile(CheckedFile::kLedger, "CAB0387.GL1", Ledger()).empty());
  EXPECT_TRUE(CheckDataFile(CheckedFile::kBatch, "CAB.GL6", Batch(3)).empty());
  // A file of no bytes passes although it has no end marker; the marker is asked for once there
  // are records.
  EXPECT_TRUE(CheckDataFile(CheckedFile::kBatch, "CAB.GL6", {}).empty());
  // The blank designation stands in record 1 as the placeholder, and the 0xFF pair is a deleted
  // slot, which does not count as out of order.
  EXPECT_TRUE(
      CheckDataFile(CheckedFile::kClientControl, "CONTROL.GL0", Control({"  ", "AB", "CD", "\xff\xff"})).empty());
  EXPECT_TRUE(CheckDataFile(CheckedFile::kJournal, "CAB0387.GL2", Journal({{{"1000", 5}, {"2000", -5}}})).empty());
  // A new ledger's three placeholders 9999 repeat their number.
  EXPECT_TRUE(
      CheckDataFile(CheckedFile::kLedger, "CXY0387.GL1", LedgerBytes(MakeHeader("New"), {{"9999"}, {"9999"}}, 1))
          .empty());
}

TEST(FileCheck, EachDamageIsNamedWithItsRecord) {
  // The last byte of an MBF number is its exponent, so these bytes give the 255 quoted in the
  // expected messages.
  const uint8_t ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const struct Case {
    const char* name;
    CheckedFile kind;
    const char* file;
    // A function rather than the bytes themselves, so each case builds its own file and damages it
    // without touching another's.
    std::function<Bytes()> bytes;
    long record;
    const char* what;
  } cases[] = {
      {"ledger 5 bytes short", CheckedFile::kLedger, "CAB0387.GL1",
       [] {
         // Header and two accounts make 3 * 128 = 384 bytes; less 5 that is 379, and the partial
         // record is number 3.
         Bytes b = LedgerBytes(MakeHeader("Acme"), {{"1000"}, {"2000"}}, 0);
         b.resize(b.size() - 5);
         return b;
       },
       3, "the file ends 5 bytes short of a whole record of 128 bytes (379 bytes in all)"},
      {"account out of order", CheckedFile::kLedger, "CAB0387.GL1",
       [] {
         Bytes b = Ledger();
         PutRecordKey(b, 3, "0500");
         return b;
       },
       3, "account \"0500\" is out of order after \"1000\""},
      {"account after the empty slots", CheckedFile::kLedger, "CAB0387.GL1",
       [] {
         Bytes b = Ledger();
         PutRecordKey(b, 6, "9000");
         // The first byte of record 6 is its status. Number and status both change, so the slot
         // reads as an account in use behind the empty record 5.
         b[5 * kLedgerRecordLength] = 1;
         return b;
       },
       6, "account \"9000\" after the empty slot at record 5: the accounts have a gap"},
      {"impossible balance", CheckedFile::kLedger, "CAB0387.GL1",
       [&ff] {
         Bytes b = Ledger();
         std::copy(ff, ff + 8, b.begin() + 2 * kLedgerRecordLength + ledger_fields::kBalance.offset);
         return b;
       },
       3, "Balance 0xFFFFFFFFFFFFFFFF is not an amount (MBF exponent 255)"},
      {"control file 3 bytes short", CheckedFile::kClientControl, "CONTROL.GL0",
       [] {
         Bytes b = Control({"  ", "AB"});
         // Two records of 765 bytes are 1530; less 3 that leaves 1527, with record 2 cut.
         b.resize(b.size() - 3);
         return b;
       },
       2, "the file ends 3 bytes short of a whole record of 765 bytes (1527 bytes in all)"},
      {"clients out of order", CheckedFile::kClientControl, "CONTROL.GL0",
       [] {
         return Control({"  ", "CD", "AB"});
       },
       3, "client AB is out of order after CD"},
      {"batch amount of 0xFF bytes", CheckedFile::kBatch, "CAB.GL6",
       [&ff] {
         Bytes b = Batch(3);
         std::copy(ff, ff + 8, b.begin() + 1 * kBatchRecordLength + batch_fields::kAmount.offset);
         return b;
       },
       2, "batch line 2: the amount 0xFFFFFFFFFFFFFFFF is not an amount (MBF exponent 255)"},
      {"batch without its end marker", CheckedFile::kBatch, "CAB.GL6",
       [] {
         Bytes b = Batch(3);
         // Drops exactly the marker's record: the size is still whole, and the last line, record
         // 3, is what gets reported.
         b.resize(b.size() - kBatchRecordLength);
         return b;
       },
       3, "the last record is not the end marker (253, 253): the file was cut short"},
      {"batch line of no source", CheckedFile::kBatch, "CAB.GL6",
       [] {
         Bytes b = Batch(2);
         b[0] = 9;
         return b;
       },
       1, "batch line 1: the source 9 is none of 1-7"},
      {"journal entry count wrong", CheckedFile::kJournal, "CAB0387.GL2",
       [] {
         Bytes b = Journal({{{"1000", 5}, {"2000", -5}}});
         // Only the entry count is changed, from 1 to 2; the byte count still agrees with the
         // entry packed in the record.
         PutInt16(b.data() + 2, 2);
         return b;
       },
       1, "the entry count 2 does not match the 1 entries the record holds"},
  };
  for (const Case& c : cases) {
    const std::vector<FileProblem> problems = CheckDataFile(c.kind, c.file, c.bytes());
    // Stops the test here, since problems[0] below needs at least one element. Only the first
    // problem is compared; one damage may lead to more.
    ASSERT_FALSE(problems.empty()) << c.name;
    EXPECT_EQ(problems[0].file, c.file) << c.name;
    EXPECT_EQ(problems[0].record, c.record) << c.name;
    EXPECT_EQ(problems[0].what, c.what) << c.name;
  }
}

// A report line is checked as the report file's own readers check it, a
// field record by the field file's layout.
TEST(FileCheck, ReportAndFieldRecords) {
  // Page 26 is one beyond the highest page, 25.
  const ReportLineRecord off = ReportLineRecord::Blank(26, 1, 0);
  const Bytes report(off.bytes.begin(), off.bytes.end());
  const std::vector<FileProblem> reportProblems = CheckDataFile(CheckedFile::kReport, "CAB.GL5", report);
  ASSERT_EQ(reportProblems.size(), 1u);
  // The expected text comes from ReportLineProblem itself, so the file check must pass its message
  // on unchanged.
  EXPECT_EQ(reportProblems[0].what, *ReportLineProblem(off, std::nullopt));

  FieldRecord field = FieldRecord::Blank();
  field.SetTab(3, 133);
  // A control byte before five blanks: the picture is not printable, so the message shows it as
  // hex. Tabs and pictures are checked in separate loops, hence two problems from one record.
  field.bytes[field_fields::kYtdPctFormat.offset] = 1;
  Bytes fields(field.bytes.begin(), field.bytes.end());
  Bytes marker(kFieldRecordLength, 0);
  marker[0] = marker[1] = kEndMarkerByte;
  fields.insert(fields.end(), marker.begin(), marker.end());
  const std::vector<FileProblem> fieldProblems = CheckDataFile(CheckedFile::kFieldFile, "FIELDING.GL5", fields);
  ASSERT_EQ(fieldProblems.size(), 2u);
  EXPECT_EQ(fieldProblems[0].what, "the print position 133 at byte 24 is beyond 132");
  EXPECT_EQ(fieldProblems[1].what, "the picture 0x012020202020 is no print picture");
}

// An empty slot between accounts is a gap for gltool check; the programs
// pass over it (the month start closes it up) and do not ask about it.
TEST(FileCheck, GapsOnlyWhenAskedFor) {
  // Header, account 1000, an empty slot at record 3 and account 4000 at record 4.
  Bytes b = LedgerBytes(MakeHeader("Acme"), {{"1000"}}, 0);
  const AccountRecord empty = AccountRecord::EmptySlot();
  b.insert(b.end(), empty.bytes.begin(), empty.bytes.end());
  const AccountRecord next = MakeAccount({"4000"});
  b.insert(b.end(), next.bytes.begin(), next.bytes.end());
  EXPECT_EQ(CheckDataFile(CheckedFile::kLedger, "L", b).size(), 1u);
  EXPECT_TRUE(CheckDataFile(CheckedFile::kLedger, "L", b, 50, /*gaps=*/false).empty());
  // 0500 is compared with 1000 across the empty slot: leaving gaps off does not restart the order.
  PutRecordKey(b, 4, "0500");
  EXPECT_EQ(CheckDataFile(CheckedFile::kLedger, "L", b, 50, /*gaps=*/false).size(), 1u) << "order still counts";
}

TEST(FileCheck, ADamagedFileThroughoutIsCutToTheLimit) {
  Bytes b = Batch(500);
  // Source 0 is outside 1-7, so each of the 500 lines is a problem of its own, far more than the
  // limit of 7. Here `r` counts from 0.
  for (int r = 0; r < 500; ++r) b[static_cast<size_t>(r) * kBatchRecordLength] = 0;
  EXPECT_EQ(CheckDataFile(CheckedFile::kBatch, "CAB.GL6", b, 7).size(), 7u);
}

TEST(FileCheck, TheDeeperChecks) {
  EXPECT_NEAR(LedgerBalanceSum(Ledger()), 0, 1e-9);
  EXPECT_NEAR(LedgerBalanceSum(LedgerBytes(MakeHeader("A"), {{"1000", "", 10.5}}, 1)), 10.5, 1e-9);
  // Two entries of one pair each, 5 and -5, balance only because they are summed together.
  EXPECT_TRUE(CheckJournalBalance("J", Journal({{{"1000", 5}}, {{"2000", -5}}})).empty());
  const std::vector<FileProblem> out = CheckJournalBalance("J", Journal({{{"1000", 5}, {"2000", -4}}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(ProblemLine(out[0]),
            "J record 1: the journal entry \"Adjusting entry\" of 031587 is out of balance by 1.00");
}

// On a network another workstation's entries may stand between the halves
// of an entry whose posting stopped and was completed: it still balances.
// A half that has no other half still does not.
TEST(FileCheck, AnEntryBalancesAcrossAnotherWorkstationsEntries) {
  EXPECT_TRUE(CheckJournalBalance("J", Journal({{"JE 1845", {{"1000", 74351.92}}},
                                                {"Daily sales", {{"1010", 5}, {"4000", -5}}},
                                                {"JE 1845", {{"2000", -74351.92}}}}))
                  .empty());
  // Daily sales sums to zero by itself, so the one problem is the half entry, out by its full
  // amount.
  const std::vector<FileProblem> out = CheckJournalBalance(
      "J", Journal({{"JE 1845", {{"1000", 74351.92}}}, {"Daily sales", {{"1010", 5}, {"4000", -5}}}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(ProblemLine(out[0]), "J record 1: the journal entry \"JE 1845\" of 031587 is out of balance by 74351.92");
}

}  // namespace
}  // namespace qm
