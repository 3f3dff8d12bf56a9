#include "records/record_transaction.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

constexpr const char* kPath = "C:\\D\\";
const std::vector<std::string> kFiles = {"/h/C/D/L.GL1", "/h/C/D/B.GL6", "/h/C/D/J.GL2"};

std::vector<uint8_t> Filled(size_t n, uint8_t c) { return std::vector<uint8_t>(n, c); }

void Initial(MemFileEnv& env) {
  std::vector<uint8_t> ledger = Filled(3 * 128, 'l');
  std::vector<uint8_t> batch = Filled(2 * 60, 'b');
  batch.push_back(253);
  batch.push_back(253);
  batch.resize(3 * 60, 0);
  env.SetContents(kFiles[0], ledger);
  env.SetContents(kFiles[1], batch);
  env.SetContents(kFiles[2], {});
}

void Open(RecordFiles& files) {
  files.OpenDataFile(1, 128, kPath, "L.GL1", 3);
  files.OpenDataFile(3, 60, kPath, "B.GL6", 7);
  files.OpenDataFile(2, 256, kPath, "J.GL2", 1);
}

void Set(RecordTransaction& tx, int f, int r, uint8_t c, size_t n) {
  std::memset(tx.Record(f, r), c, n);
  tx.Changed(f, r);
}

// Two groups over three files: rewrites, a line of a short-record file and
// appended journal records.
void Work(RecordFiles& files) {
  RecordTransaction tx(files, kPath, "B.GLP");
  Set(tx, 1, 2, '1', 128);
  Set(tx, 1, 3, '1', 128);
  Set(tx, 3, 1, 'Y', 60);
  Set(tx, 2, tx.RecordCount(2) + 1, 'j', 256);
  tx.AddMarker(1);
  tx.Commit();
  Set(tx, 1, 2, '2', 128);
  Set(tx, 3, 2, 'Y', 60);
  Set(tx, 2, tx.RecordCount(2) + 1, 'k', 256);
  tx.AddMarker(2);
  tx.Commit();
}

std::vector<std::vector<uint8_t>> State(MemFileEnv& env) {
  std::vector<std::vector<uint8_t>> state;
  for (const std::string& f : kFiles) state.push_back(env.Contents(f));
  return state;
}

TEST(RecordTransactionTest, ACrashAnywhereLeavesWholeGroupsAfterRecovery) {
  // The states a crash may leave once recovered: before, after the first
  // group, after both.
  std::vector<std::vector<std::vector<uint8_t>>> allowed;
  MemFileEnv clean;
  Initial(clean);
  allowed.push_back(State(clean));
  {
    DriveMap drives(clean, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    RecordTransaction tx(files, kPath, "B.GLP");
    Set(tx, 1, 2, '1', 128);
    Set(tx, 1, 3, '1', 128);
    Set(tx, 3, 1, 'Y', 60);
    Set(tx, 2, 1, 'j', 256);
    tx.Commit();
  }
  allowed.push_back(State(clean));
  long operations = 0;
  {
    MemFileEnv env;
    Initial(env);
    FaultFileEnv counting(env);
    DriveMap drives(counting, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    Work(files);
    operations = counting.operations();
    allowed.push_back(State(env));
  }
  ASSERT_GT(operations, 10);

  int outcomes[3] = {0, 0, 0};
  for (long n = 1; n <= operations; ++n) {
    for (const size_t torn : {size_t{0}, size_t{7}, size_t{300}}) {
      MemFileEnv env;
      Initial(env);
      FaultFileEnv faulty(env);
      faulty.CrashAt(n, torn);
      {
        DriveMap drives(faulty, "/h");
        RecordFiles files(drives, 0);
        try {
          Open(files);
          Work(files);
          FAIL() << "no crash at operation " << n;
        } catch (const SimulatedCrash&) {
        }
      }
      env.Crash();
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      RecordTransaction tx(files, kPath, "B.GLP");
      const RecordTransaction::Recovery first = tx.Recover(14);
      const auto state = State(env);
      const auto match = std::find(allowed.begin(), allowed.end(), state);
      ASSERT_NE(match, allowed.end()) << "a crash at operation " << n << " (torn " << torn << ") left a half group";
      const auto groups = match - allowed.begin();
      ++outcomes[groups];
      EXPECT_EQ(first.markers.size(), static_cast<size_t>(groups)) << n;
      // Recovering again changes nothing.
      const RecordTransaction::Recovery second = tx.Recover(14);
      EXPECT_EQ(second.groupsApplied, 0);
      EXPECT_EQ(State(env), state);
    }
  }
  // Crashes landed before, between and after the groups.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
}

TEST(RecordTransactionTest, GroupsReadTheirOwnChangesAndFinishRemovesTheLog) {
  MemFileEnv env;
  Initial(env);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  Open(files);
  RecordTransaction tx(files, kPath, "B.GLP");
  tx.Record(1, 2)[0] = 'x';
  tx.Changed(1, 2);
  EXPECT_EQ(tx.Record(1, 2)[0], 'x');
  EXPECT_EQ(env.Contents(kFiles[0])[128], 'l');  // nothing written before the commit
  EXPECT_EQ(tx.RecordCount(2), 0);
  tx.Record(2, 1)[0] = 'j';
  tx.Changed(2, 1);
  EXPECT_EQ(tx.RecordCount(2), 1);
  tx.Commit();
  EXPECT_EQ(env.Contents(kFiles[0])[128], 'x');
  EXPECT_TRUE(env.Exists("/h/C/D/B.GLP"));
  tx.Finish();
  EXPECT_FALSE(env.Exists("/h/C/D/B.GLP"));
  EXPECT_EQ(tx.Recover(14).groupsApplied, 0);
}

TEST(RecordTransactionTest, ADamagedLogTailIsDiscarded) {
  MemFileEnv env;
  Initial(env);
  const auto before = State(env);
  std::vector<uint8_t> junk = {'Q', 'M', 'T', 'X', 200, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  junk.resize(200, 7);
  env.SetContents("/h/C/D/B.GLP", junk);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  RecordTransaction tx(files, kPath, "B.GLP");
  const RecordTransaction::Recovery r = tx.Recover(14);
  EXPECT_EQ(r.groupsApplied, 0);
  EXPECT_EQ(r.groupsDiscarded, 1);
  EXPECT_EQ(State(env), before);
  EXPECT_EQ(env.Contents("/h/C/D/B.GLP").size(), 0u);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// In shared operation a group keeps every record it took locked until it is
// written, several of one file included; then all of them are free again.
TEST(RecordTransactionLocks, AGroupHoldsEachOfItsRecordsUntilWritten) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  Initial(env);
  DriveMap drives(env, "/h");
  RecordFiles mine(drives, 1);
  RecordFiles other(drives, 2);
  mine.OpenDataFile(1, 128, kPath, "L.GL1", 3);
  other.OpenDataFile(1, 128, kPath, "L.GL1", 3);
  RecordTransaction tx(mine, kPath, "L.GLX");
  Set(tx, 1, 2, 'x', 128);
  Set(tx, 1, 3, 'y', 128);
  for (const int r : {2, 3}) EXPECT_THROW(other.LockRecord(1, r), RunTimeError) << r;
  other.LockRecord(1, 1);  // a record the group did not take
  other.UnlockRecord(1);
  tx.Commit();
  for (const int r : {2, 3}) {
    other.LockRecord(1, r);
    EXPECT_EQ(other.Buffer(1)[0], r == 2 ? 'x' : 'y');
    other.UnlockRecord(1);
  }
}

}  // namespace
}  // namespace qm
