#include "formats/journal_queue.h"

#include <gtest/gtest.h>

#include "formats/journal_file.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

// Two workstations posting into one journal: each has its own open files
// and its own record transaction, as two processes would.
class SharedJournalTest : public ::testing::Test {
 protected:
  struct Workstation {
    Workstation(DriveMap& drives, const char* log) : files(drives, 1), tx(files, "C:\\D\\", log) {
      files.OpenDataFile(kJournalFile, kJournalRecordLength, "C:\\D\\", "CAB0387.GL2", LockMode::kShared);
    }
    RecordFiles files;
    RecordTransaction tx;
    JournalQueue queue{tx, files, kJournalFile};
  };

  SharedJournalTest() : drives_(env_, "/h") { env_.MakeDirectories("/h/C/D"); }

  static std::string Line(const char* description, const char* account, double amount) {
    JournalEntry e(5, JournalEntry::HeaderText(5, 0, description), JournalEntry::CompactDate("03/15/87"));
    e.AddPair(account, amount);
    return e.Bytes();
  }

  std::vector<std::string> Entries() {
    const std::vector<uint8_t> bytes = env_.Contents("/h/C/D/CAB0387.GL2");
    std::vector<std::string> all;
    for (size_t at = 0; at + kJournalRecordLength <= bytes.size(); at += kJournalRecordLength)
      for (std::string& e : EntriesOf(bytes.data() + at)) all.push_back(std::move(e));
    return all;
  }

  MemFileEnv env_;
  DriveMap drives_;
};

// Workstation A's entry may grow in place only while it is still the last
// one of the journal; once B has appended, A's next line starts a new entry
// after B's instead of writing over it.
TEST_F(SharedJournalTest, AnEntryStopsGrowingOnceAnotherWorkstationAppended) {
  Workstation a(drives_, "CA.GLP"), b(drives_, "CB.GLP");
  a.queue.Queue(Line("Rent for March", "6100", 500));
  a.tx.Commit();
  a.queue.Queue(Line("Rent for March", "1000", -250));
  a.tx.Commit();
  b.queue.Queue(Line("Supplies", "6200", 75));
  b.tx.Commit();
  a.queue.Queue(Line("Rent for March", "1010", -250));
  a.tx.Commit();
  a.queue.Close();
  b.queue.Close();

  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0][0], 2);  // A's first two lines merged
  EXPECT_EQ(entries[0].substr(36, 4), "6100");
  EXPECT_EQ(entries[0].substr(54, 4), "1000");
  EXPECT_EQ(entries[1][0], 1);  // B's entry, whole
  EXPECT_EQ(entries[1].substr(2, 8), "Supplies");
  EXPECT_EQ(entries[1].substr(36, 4), "6200");
  EXPECT_EQ(entries[2][0], 1);  // A's third line: an entry of its own
  EXPECT_EQ(entries[2].substr(36, 4), "1010");
}

}  // namespace
}  // namespace qm
