/*
 * Checks the bytes of a journal entry, the key that tells journal entries apart and the way
 * appended entries fill 256-byte records. The entry and key cases work on strings alone; the
 * others append through the record-file layer to an in-memory journal and read the stored file
 * back directly. The expected numbers follow from two rules: an entry takes 36 + 18 n bytes, and a
 * record has room from byte 4 up to byte 254.
 */
#include "formats/journal_file.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

class JournalTest : public ::testing::Test {
 protected:
  JournalTest() : drives_(env_, "/h"), files_(drives_, 1) {
    env_.MakeDirectories("/h/C/D");
    files_.OpenDataFile(kJournalFile, kJournalRecordLength, "C:\\D\\", "CAB0387.GL2", LockMode::kShared);
  }
  // Record r as stored, counted from 1, so record 2 is bytes 256 to 511. The file must hold r
  // whole records: the iterators are not checked against its end.
  std::vector<uint8_t> Record(int r) {
    const auto bytes = env_.Contents("/h/C/D/CAB0387.GL2");
    return std::vector<uint8_t>(bytes.begin() + (r - 1) * 256, bytes.begin() + r * 256);
  }
  static JournalEntry Entry(int pairs) {
    JournalEntry e(kSourceJournalForTest, JournalEntry::HeaderText(5, 0, "Rent for March"),
                   JournalEntry::CompactDate("03/15/87"));
    for (int k = 0; k < pairs; ++k) e.AddPair(std::to_string(1000 + k), k % 2 ? -12.5 : 12.5);
    return e;
  }
  static constexpr int kSourceJournalForTest = 5;
  // Declared in the order they depend on each other: drives_ is built on env_ and files_ on
  // drives_, and destruction runs the other way.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

// The entry a posting run builds again in place for every line is the one
// the header text and compact date make, whatever the source and date.
TEST(JournalEntryTest, AnEntryBuiltAgainInPlaceIsTheSame) {
  const struct {
    int source;
    double reference;
    const char* description;
    const char* date;
  } cases[] = {
      {1, 1001, "12/Acme Paper Supply Co", "03/15/87"},
      {3, 7, "7/Jane Roe            /1", "12/31/99"},
      {5, 0, "Rent for March", "03/15/87"},
      {5, 0, "A description longer than twenty-four", "3/5/87"},
      {2, 0, "", ""},
  };
  // Starts with another header and a pair of its own and is carried from case to case, so a byte
  // or pair count left over from earlier use makes the comparison fail.
  JournalEntry reused(9, "previous entry's text", "010101");
  reused.AddPair("9999", 1);
  for (const auto& c : cases) {
    JournalEntry made(c.source, JournalEntry::HeaderText(c.source, c.reference, c.description),
                      JournalEntry::CompactDate(c.date));
    made.AddPair("1000", 12.5);
    reused.ResetForLine(c.source, c.reference, c.description, c.date);
    reused.AddPair("1000", 12.5);
    EXPECT_EQ(reused.Bytes(), made.Bytes()) << c.description;
  }
}

TEST(JournalEntryTest, TheKeyOfAJournalEntry) {
  JournalEntry check(1, "", "");
  check.ResetForLine(1, 1042, "ACME SUPPLY", "03/15/87");
  JournalEntry cashLine(1, "", "");
  cashLine.ResetForLine(1, 1042, "CHECK 1042", "03/15/87");
  JournalEntry otherCheck(1, "", "");
  otherCheck.ResetForLine(1, 1043, "ACME SUPPLY", "03/15/87");
  // A check's lines are one journal entry by their reference.
  EXPECT_EQ(JournalEntryKey(check.Bytes()), JournalEntryKey(cashLine.Bytes()));
  EXPECT_NE(JournalEntryKey(check.Bytes()), JournalEntryKey(otherCheck.Bytes()));
  // Other lines by their description.
  JournalEntry a(5, "ACCRUAL", "031587");
  JournalEntry b(5, "ACCRUAL", "031587");
  JournalEntry c(5, "ACCRUALS", "031587");
  JournalEntry d(5, "ACCRUAL", "031687");
  EXPECT_EQ(JournalEntryKey(a.Bytes()), JournalEntryKey(b.Bytes()));
  EXPECT_NE(JournalEntryKey(a.Bytes()), JournalEntryKey(c.Bytes()));
  EXPECT_NE(JournalEntryKey(a.Bytes()), JournalEntryKey(d.Bytes()));
}

TEST_F(JournalTest, TheEntryLayout) {
  JournalEntry e(1, JournalEntry::HeaderText(1, 1001, "12/Acme Paper Supply Co"),
                 JournalEntry::CompactDate("03/15/87"));
  e.AddPair("2000", -40.25);
  const std::string& b = e.Bytes();
  ASSERT_EQ(b.size(), 54u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(DecodeMbfSingle(reinterpret_cast<const uint8_t*>(b.data()) + 2), 1001.0);
  // The description has 23 characters, but the 4-byte reference leaves room for 20 of the 24, so "
  // Co" is cut.
  EXPECT_EQ(b.substr(6, 20), "12/Acme Paper Supply");
  EXPECT_EQ(b.substr(26, 6), "031587");
  EXPECT_EQ(b.substr(32, 4), "    ");
  EXPECT_EQ(b.substr(36, 10), "2000      ");
  EXPECT_EQ(DecodeMbfDouble(reinterpret_cast<const uint8_t*>(b.data()) + 46), -40.25);
  EXPECT_EQ(Entry(11).Length(), 234);
}

TEST_F(JournalTest, EntriesArePackedAndNeverSpanTwoRecords) {
  for (int k = 0; k < 5; ++k) AppendJournalEntry(files_, kJournalFile, Entry(1).Bytes());
  EXPECT_EQ(files_.RecordCount(kJournalFile), 2);
  // Four entries of 54 bytes end at 4 + 4 * 54 = 220; a fifth would end at 274, past 254, so it
  // opens record 2 and ends there at 58.
  EXPECT_EQ(GetInt16(Record(1).data()), 220);
  EXPECT_EQ(GetInt16(Record(1).data() + 2), 4);
  EXPECT_EQ(GetInt16(Record(2).data()), 58);
  EXPECT_EQ(GetInt16(Record(2).data() + 2), 1);
  EXPECT_EQ(EntriesOf(Record(1).data()).size(), 4u);
  EXPECT_EQ(Record(1)[220], ' ');
  // An entry of eleven pairs needs a fresh record after 58 bytes in use...
  AppendJournalEntry(files_, kJournalFile, Entry(11).Bytes());
  EXPECT_EQ(files_.RecordCount(kJournalFile), 3);
  // 58 + 234 = 292 would not fit in record 2; in a fresh record the entry ends at 4 + 234 = 238.
  EXPECT_EQ(GetInt16(Record(3).data()), 238);
  // ...and the lock went back to mode 1 after each append.
  EXPECT_EQ(files_.HeldLockMode(kJournalFile), LockMode::kShared);
}

TEST_F(JournalTest, ADamagedCountStartsANewRecord) {
  std::vector<uint8_t> record(256, ' ');
  // 300 lies beyond the 254 usable bytes, so the append has to leave this record untouched and put
  // its entry in record 2.
  PutInt16(record.data(), 300);
  env_.SetContents("/h/C/D/CAB0387.GL2", record);
  files_.OpenDataFile(kJournalFile, kJournalRecordLength, "C:\\D\\", "CAB0387.GL2", LockMode::kShared);
  AppendJournalEntry(files_, kJournalFile, Entry(1).Bytes());
  EXPECT_EQ(Record(1), record);
  EXPECT_EQ(GetInt16(Record(2).data()), 58);
}

}  // namespace
}  // namespace qm
