#include "records/record_transaction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "qmlib/os/crc32.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

constexpr const char* kPath = "C:\\D\\";
const std::vector<std::string> kFiles = {"/h/C/D/L.GL1", "/h/C/D/B.GL6", "/h/C/D/J.GL2"};

std::vector<uint8_t> Filled(size_t n, uint8_t c) { return std::vector<uint8_t>(n, c); }

void Initial(MemFileEnv& env) {
  std::vector<uint8_t> ledger = Filled(3 * 128, 'l');
  std::vector<uint8_t> batch = Filled(6 * 60, 'b');
  batch.push_back(253);
  batch.push_back(253);
  batch.resize(7 * 60, 0);
  env.SetContents(kFiles[0], ledger);
  env.SetContents(kFiles[1], batch);
  env.SetContents(kFiles[2], {});
}

void Open(RecordFiles& files) {
  files.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
  files.OpenDataFile(3, 60, kPath, "B.GL6", LockMode::kAlone);
  files.OpenDataFile(2, 256, kPath, "J.GL2", LockMode::kShared);
}

void Set(RecordTransaction& tx, int f, int r, uint8_t c, size_t n, size_t offset = 0) {
  std::memset(tx.Record(f, r) + offset, c, n);
  tx.Changed(f, r);
}

// The first group of Work: a whole account rewritten, two stretches of
// another (logged as two ranges), one byte of a batch line (as a posted
// flag is) and an appended journal record.
void FirstGroup(RecordTransaction& tx) {
  Set(tx, 1, 2, '1', 128);
  Set(tx, 1, 3, '1', 4, 10);
  Set(tx, 1, 3, '1', 8, 60);
  Set(tx, 3, 1, 'Y', 1, 40);
  Set(tx, 2, tx.RecordCount(2) + 1, 'j', 256);
}

// Two groups over three files: rewrites, a line of a short-record file and
// appended journal records; with `hold`, the ledger is held in memory.
void Work(RecordFiles& files, bool hold) {
  RecordTransaction tx(files, kPath, "B.GLP");
  if (hold) tx.HoldInMemory(1);
  FirstGroup(tx);
  tx.AddMarker(1);
  tx.Commit();
  Set(tx, 1, 2, '2', 128);
  // Lines' flags kept as their bytes alone (five lines alike: a run in the
  // log), and another record's bytes set twice, the second time after
  // reading it whole.
  const uint8_t flag = 'Y';
  for (int line = 2; line <= 6; ++line) tx.SetBytes(3, line, 40, &flag, 1);
  const uint8_t marks[3] = {'m', 'n', 'o'};
  tx.SetBytes(1, 3, 100, marks, 3);
  EXPECT_EQ(tx.Peek(1, 3)[101], 'n');
  tx.SetBytes(1, 3, 120, marks, 2);
  Set(tx, 2, tx.RecordCount(2) + 1, 'k', 256);
  tx.AddMarker(2);
  tx.Commit();
}

std::vector<std::vector<uint8_t>> State(MemFileEnv& env) {
  std::vector<std::vector<uint8_t>> state;
  for (const std::string& f : kFiles) state.push_back(env.Contents(f));
  return state;
}

// The states a crash may leave once recovered: before, after the first
// group, after both.
void CrashAnywhere(bool hold) {
  std::vector<std::vector<std::vector<uint8_t>>> allowed;
  MemFileEnv clean;
  Initial(clean);
  allowed.push_back(State(clean));
  {
    DriveMap drives(clean, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    RecordTransaction tx(files, kPath, "B.GLP");
    if (hold) tx.HoldInMemory(1);
    FirstGroup(tx);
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
    Work(files, hold);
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
          Work(files, hold);
        } catch (const SimulatedCrash&) {
        }
        ASSERT_TRUE(faulty.crashed()) << "no crash at operation " << n;
      }
      env.Crash();
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      RecordTransaction tx(files, kPath, "B.GLP");
      const RecordTransaction::Recovery first = tx.Recover(14);
      const auto state = State(env);
      const auto match = std::find(allowed.begin(), allowed.end(), state);
      ASSERT_NE(match, allowed.end()) << "a crash at operation " << n << " (torn " << torn << ", held " << hold
                                      << ") left a half group";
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

TEST(RecordTransactionTest, ACrashAnywhereLeavesWholeGroupsAfterRecovery) {
  for (const bool hold : {false, true}) CrashAnywhere(hold);
}

// Alone on the files, the unchanged records between changed ones go out in
// the same write as the file holds them (a record read into the group and
// altered without being marked changed included); a crash at any point of
// that write still leaves the group whole or absent once recovered.
// The same with the ledger held in memory, where the run is written from
// the held copy.
void UnchangedRecordsKeepTheirBytes(bool hold);

TEST(RecordTransactionTest, UnchangedRecordsBetweenChangesKeepTheirBytes) {
  for (const bool hold : {false, true}) UnchangedRecordsKeepTheirBytes(hold);
}

void UnchangedRecordsKeepTheirBytes(bool hold) {
  const auto initial = [](MemFileEnv& env) {
    std::vector<uint8_t> ledger;
    for (int r = 0; r < 60; ++r) ledger.insert(ledger.end(), 128, static_cast<uint8_t>('A' + r % 26));
    env.SetContents(kFiles[0], ledger);
  };
  const auto work = [hold](RecordFiles& files) {
    files.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
    RecordTransaction tx(files, kPath, "B.GLP");
    if (hold) tx.HoldInMemory(1);
    for (const int r : {2, 5, 9, 39, 60}) Set(tx, 1, r, '*', 128);
    tx.Record(1, 7)[0] = '?';  // read, altered, never marked changed
    tx.Commit();
  };
  std::vector<uint8_t> expected;
  {
    MemFileEnv env;
    initial(env);
    expected = env.Contents(kFiles[0]);
    for (const int r : {2, 5, 9, 39, 60}) std::memset(expected.data() + (r - 1) * 128, '*', 128);
  }
  long operations = 0;
  {
    MemFileEnv env;
    initial(env);
    FaultFileEnv counting(env);
    DriveMap drives(counting, "/h");
    RecordFiles files(drives, 0);
    work(files);
    operations = counting.operations();
    EXPECT_EQ(env.Contents(kFiles[0]), expected);
  }
  for (long n = 1; n <= operations; ++n) {
    for (const size_t torn : {size_t{0}, size_t{100}, size_t{1000}}) {
      MemFileEnv env;
      initial(env);
      const std::vector<uint8_t> before = env.Contents(kFiles[0]);
      FaultFileEnv faulty(env);
      faulty.CrashAt(n, torn);
      {
        DriveMap drives(faulty, "/h");
        RecordFiles files(drives, 0);
        try {
          work(files);
        } catch (const SimulatedCrash&) {
        }
      }
      env.Crash();
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      RecordTransaction tx(files, kPath, "B.GLP");
      tx.Recover(14);
      const std::vector<uint8_t> after = env.Contents(kFiles[0]);
      EXPECT_TRUE(after == before || after == expected)
          << "a crash at operation " << n << " (torn " << torn << ", held " << hold << ")";
    }
  }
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

// Bytes set without a copy of their record read back as the group has
// them, through Peek and Record alike, and reach the file only with the
// group.
TEST(RecordTransactionTest, BytesSetWithoutACopyReadBackAndAreWrittenWithTheGroup) {
  for (const int shareMode : {0, 1}) {
    MemFileEnv env;
    Initial(env);
    DriveMap drives(env, "/h");
    RecordFiles files(drives, shareMode);
    Open(files);
    RecordTransaction tx(files, kPath, "B.GLP");
    const uint8_t y = 'Y', r = 'R';
    // Line 1 is never read back: it reaches the file as the set byte alone.
    tx.SetBytes(3, 1, 40, &y, 1);
    tx.SetBytes(3, 2, 40, &r, 1);
    EXPECT_EQ(tx.Peek(3, 2)[40], 'R') << shareMode;
    EXPECT_EQ(tx.Peek(3, 2)[39], 'b') << shareMode;
    EXPECT_EQ(tx.Record(3, 2, false)[40], 'R') << shareMode;
    tx.SetBytes(3, 2, 41, &y, 1);
    EXPECT_EQ(tx.Changes(), 2u);
    EXPECT_EQ(env.Contents(kFiles[1])[40], 'b');  // nothing written before the commit
    tx.Commit();
    const std::vector<uint8_t> batch = env.Contents(kFiles[1]);
    std::vector<uint8_t> expected = Filled(2 * 60, 'b');
    expected[40] = 'Y';
    expected[60 + 40] = 'R';
    expected[60 + 41] = 'Y';
    EXPECT_EQ(std::vector<uint8_t>(batch.begin(), batch.begin() + 120), expected) << shareMode;
    EXPECT_EQ(batch[6 * 60], 253);  // the end marker stays
  }
}

// A thousand lines flagged alike take one run entry of the log, not a
// thousand entries, and reach the file line by line.
TEST(RecordTransactionTest, LinesFlaggedAlikeAreOneRunInTheLog) {
  MemFileEnv env;
  std::vector<uint8_t> batch = Filled(1000 * 60, 'b');
  batch.push_back(253);
  batch.push_back(253);
  env.SetContents(kFiles[1], batch);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(3, 60, kPath, "B.GL6", LockMode::kAlone);
  RecordTransaction tx(files, kPath, "B.GLP");
  const uint8_t y = 'Y', r = 'R';
  for (int line = 1; line <= 1000; ++line) tx.SetBytes(3, line, 40, line == 500 ? &r : &y, 1);
  tx.Commit();
  // Two runs and the line between: well under the fourteen bytes a line
  // would take one by one.
  EXPECT_LT(env.Contents("/h/C/D/B.GLP").size(), 200u);
  const std::vector<uint8_t> written = env.Contents(kFiles[1]);
  for (int line = 1; line <= 1000; ++line)
    ASSERT_EQ(written[static_cast<size_t>(line - 1) * 60 + 40], line == 500 ? 'R' : 'Y') << line;
  EXPECT_EQ(written[1000 * 60], 253);
}

// A log an earlier version wrote, with whole before- and after-images: a
// pending group is written again, and one cut short that never reached the
// files is cut off.
std::vector<uint8_t> WholeImageLog(const std::vector<uint8_t>& account, const std::vector<uint8_t>& line) {
  std::vector<uint8_t> g = {'Q', 'M', 'T', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  const auto entry = [&](const std::string& name, int length, int record, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& after) {
    g.push_back(static_cast<uint8_t>(name.size()));
    g.insert(g.end(), name.begin(), name.end());
    g.push_back(static_cast<uint8_t>(length & 0xFF));
    g.push_back(static_cast<uint8_t>(length >> 8));
    for (int i = 0; i < 4; ++i) g.push_back(static_cast<uint8_t>(record >> (8 * i)));
    g.insert(g.end(), before.begin(), before.end());
    g.insert(g.end(), after.begin(), after.end());
  };
  entry("C:\\D\\L.GL1", 128, 2, Filled(128, 'l'), account);
  entry("C:\\D\\J.GL2", 256, 1, Filled(256, 0), line);
  entry("", 0, 5, {}, {});  // a marker
  const auto size = static_cast<uint32_t>(g.size() + 4);
  for (int i = 0; i < 4; ++i) g[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  const uint32_t crc = Crc32(g.data() + 12, g.size() - 12, Crc32(g.data(), 8));
  for (int i = 0; i < 4; ++i) g.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return g;
}

TEST(RecordTransactionTest, ALogOfWholeImagesIsStillRecovered) {
  const std::vector<uint8_t> account = Filled(128, 'x'), line = Filled(256, 'j');
  const std::vector<uint8_t> log = WholeImageLog(account, line);
  {
    MemFileEnv env;
    Initial(env);
    env.SetContents("/h/C/D/B.GLP", log);
    DriveMap drives(env, "/h");
    RecordFiles files(drives, 0);
    const RecordTransaction::Recovery r = RecordTransaction(files, kPath, "B.GLP").Recover(14);
    EXPECT_EQ(r.groupsApplied, 1);
    EXPECT_EQ(r.markers, std::vector<int>{5});
    const std::vector<uint8_t> ledger = env.Contents(kFiles[0]);
    EXPECT_EQ(std::vector<uint8_t>(ledger.begin() + 128, ledger.begin() + 256), account);
    EXPECT_EQ(env.Contents(kFiles[2]), line);
    EXPECT_FALSE(RecordTransaction(files, kPath, "B.GLP").NeedsRecovery());
  }
  {
    MemFileEnv env;
    Initial(env);
    const auto before = State(env);
    env.SetContents("/h/C/D/B.GLP", std::vector<uint8_t>(log.begin(), log.begin() + 400));
    DriveMap drives(env, "/h");
    RecordFiles files(drives, 0);
    EXPECT_EQ(RecordTransaction(files, kPath, "B.GLP").Recover(14).groupsDiscarded, 1);
    EXPECT_EQ(State(env), before);
  }
}

// Junk where a group should be: nothing to compare, so nothing is decided.
TEST(RecordTransactionTest, ALogTooDamagedToTellIsAnErrorAndChangesNothing) {
  MemFileEnv env;
  Initial(env);
  const auto before = State(env);
  std::vector<uint8_t> junk = {'Q', 'M', 'T', 'X', 200, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  junk.resize(200, 7);
  env.SetContents("/h/C/D/B.GLP", junk);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  RecordTransaction tx(files, kPath, "B.GLP");
  EXPECT_TRUE(tx.NeedsRecovery());
  try {
    tx.Recover(14);
    FAIL() << "a log too damaged to tell was accepted";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrLogDamaged);
  }
  EXPECT_EQ(State(env), before);
  EXPECT_EQ(env.Contents("/h/C/D/B.GLP"), junk);
  EXPECT_EQ(tx.SetAside(), "B.L01");
  EXPECT_FALSE(env.Exists("/h/C/D/B.GLP"));
  EXPECT_EQ(env.Contents("/h/C/D/B.L01"), junk);
}

// Every crash state of two groups, the log then damaged by every cut and a
// bit flip in every byte: recovery either stops with every file as it was,
// or leaves whole groups, each exactly once: what the undamaged log
// recovers to, or (for a group that never reached the files) the files as
// they were.
TEST(RecordTransactionTest, ADamagedOrCutLogNeverPostsAGroupTwiceOrLosesOne) {
  long operations = 0;
  {
    MemFileEnv env;
    Initial(env);
    FaultFileEnv counting(env);
    DriveMap drives(counting, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    Work(files, false);
    operations = counting.operations();
  }
  // The whole states: before, after the first group, after both.
  std::vector<std::vector<std::vector<uint8_t>>> whole;
  {
    MemFileEnv env;
    Initial(env);
    whole.push_back(State(env));
    DriveMap drives(env, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    RecordTransaction tx(files, kPath, "B.GLP");
    FirstGroup(tx);
    tx.Commit();
    whole.push_back(State(env));
  }
  {
    MemFileEnv env;
    Initial(env);
    DriveMap drives(env, "/h");
    RecordFiles files(drives, 0);
    Open(files);
    Work(files, false);
    whole.push_back(State(env));
  }
  int stopped = 0, settled = 0, states = 0;
  for (long n = 1; n <= operations; ++n) {
    MemFileEnv crashed;
    Initial(crashed);
    {
      FaultFileEnv faulty(crashed);
      faulty.CrashAt(n);
      DriveMap drives(faulty, "/h");
      RecordFiles files(drives, 0);
      try {
        Open(files);
        Work(files, false);
      } catch (const SimulatedCrash&) {
      }
    }
    crashed.Crash();
    const std::vector<uint8_t> log = crashed.Contents("/h/C/D/B.GLP");
    if (log.empty()) continue;
    const auto atCrash = State(crashed);
    // What the undamaged log recovers to.
    std::vector<std::vector<uint8_t>> clean;
    {
      MemFileEnv env;
      for (size_t k = 0; k < kFiles.size(); ++k) env.SetContents(kFiles[k], atCrash[k]);
      env.SetContents("/h/C/D/B.GLP", log);
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      RecordTransaction(files, kPath, "B.GLP").Recover(14);
      clean = State(env);
    }
    ++states;
    const auto tryLog = [&](const std::vector<uint8_t>& damaged, const std::string& how) {
      MemFileEnv env;
      for (size_t k = 0; k < kFiles.size(); ++k) env.SetContents(kFiles[k], atCrash[k]);
      env.SetContents("/h/C/D/B.GLP", damaged);
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      RecordTransaction tx(files, kPath, "B.GLP");
      try {
        tx.Recover(14);
      } catch (const RunTimeError& e) {
        ASSERT_EQ(e.number(), kErrLogDamaged) << how;
        ASSERT_EQ(State(env), atCrash) << how << ": files changed although recovery stopped";
        ASSERT_EQ(env.Contents("/h/C/D/B.GLP"), damaged) << how;
        ASSERT_FALSE(files.IsOpen(14)) << how << ": the file compared is left open";
        ++stopped;
        return;
      }
      ASSERT_FALSE(files.IsOpen(14)) << how << ": the file compared is left open";
      const auto after = State(env);
      ASSERT_TRUE(after == clean || after == atCrash) << how << " after a crash at operation " << n;
      // Whole groups only.
      ASSERT_NE(std::find(whole.begin(), whole.end(), after), whole.end())
          << how << ": a half group, crash at " << n << " clean " << (after == clean) << " log " << log.size()
          << " clean whole " << (std::find(whole.begin(), whole.end(), clean) != whole.end());
      ++settled;
      // Settled for good: a second look changes nothing.
      const RecordTransaction::Recovery again = tx.Recover(14);
      ASSERT_EQ(again.groupsApplied + again.groupsDiscarded, 0) << how;
      ASSERT_EQ(State(env), after) << how;
    };
    // A cut exactly between groups leaves a whole log of fewer groups, and
    // one cut to nothing is no log: nothing in them can tell a group is
    // missing.  Every other cut is tried.
    std::set<size_t> boundaries = {0};
    for (size_t at = 0; at + 8 <= log.size();) {
      at += static_cast<size_t>(log[at + 4]) | (static_cast<size_t>(log[at + 5]) << 8) |
            (static_cast<size_t>(log[at + 6]) << 16);
      boundaries.insert(at);
    }
    for (size_t cut = 1; cut < log.size(); ++cut)
      if (boundaries.count(log.size() - cut) == 0)
        tryLog(std::vector<uint8_t>(log.begin(), log.end() - static_cast<ptrdiff_t>(cut)),
               "cut " + std::to_string(cut));
    for (size_t at = 0; at < log.size(); ++at) {
      std::vector<uint8_t> flipped = log;
      flipped[at] ^= static_cast<uint8_t>(1u << (at % 8));
      tryLog(flipped, "bit " + std::to_string(at % 8) + " of byte " + std::to_string(at) + " flipped");
    }
  }
  EXPECT_GT(states, 3);
  EXPECT_GT(stopped, 0);
  EXPECT_GT(settled, 0);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A group of thousands of records goes to the log in several writes: a
// crash between any two leaves the files as they were or, recovered, as
// the whole group has them, never a part; and a group whose every piece
// is in the log is written again whole (its checksum spans the pieces).
TEST(RecordTransactionTest, AGroupWrittenToTheLogInPiecesIsWholeOrNothing) {
  constexpr int kAccounts = 2000;
  const auto initial = [](MemFileEnv& env) {
    env.SetContents(kFiles[0], Filled((kAccounts + 1) * 128, 'l'));
    env.SetContents(kFiles[2], {});
  };
  const auto work = [](RecordFiles& files) {
    files.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
    files.OpenDataFile(2, 256, kPath, "J.GL2", LockMode::kShared);
    RecordTransaction tx(files, kPath, "B.GLP");
    for (int r = 2; r <= kAccounts + 1; ++r) Set(tx, 1, r, static_cast<uint8_t>('a' + r % 26), 128);
    for (int r = 1; r <= 1500; ++r) Set(tx, 2, r, 'j', 256);
    tx.Commit();
  };
  const auto state = [](MemFileEnv& env) { return std::vector{env.Contents(kFiles[0]), env.Contents(kFiles[2])}; };
  MemFileEnv before;
  initial(before);
  MemFileEnv after;
  initial(after);
  long operations = 0;
  {
    FaultFileEnv counting(after);
    DriveMap drives(counting, "/h");
    RecordFiles files(drives, 0);
    work(files);
    operations = counting.operations();
  }
  ASSERT_GT(after.Contents("/h/C/D/B.GLP").size(), size_t{3} << 18);  // several pieces
  int redone = 0;
  for (long n = 1; n <= operations; ++n) {
    for (const size_t torn : {size_t{0}, size_t{1000}}) {
      MemFileEnv env;
      initial(env);
      FaultFileEnv faulty(env);
      faulty.CrashAt(n, torn);
      {
        DriveMap drives(faulty, "/h");
        RecordFiles files(drives, 0);
        try {
          work(files);
        } catch (const SimulatedCrash&) {
        }
      }
      env.Crash();
      DriveMap drives(env, "/h");
      RecordFiles files(drives, 0);
      const RecordTransaction::Recovery r = RecordTransaction(files, kPath, "B.GLP").Recover(14);
      const auto now = state(env);
      ASSERT_TRUE(now == state(before) || now == state(after)) << "a crash at operation " << n << ", torn " << torn;
      if (r.groupsApplied == 1) {
        EXPECT_EQ(now, state(after));
        ++redone;
      }
    }
  }
  EXPECT_GT(redone, 0);
}

// In shared operation a group keeps every record it took locked until it is
// written, several of one file included; then all of them are free again.
TEST(RecordTransactionLocks, AGroupHoldsEachOfItsRecordsUntilWritten) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  Initial(env);
  DriveMap drives(env, "/h");
  RecordFiles mine(drives, 1);
  RecordFiles other(drives, 2);
  mine.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
  other.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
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

// Shared, a group takes the accounts it will post to at once: one span
// locked, the records read a piece at a time.  Written, the changed records
// go out with the records between them as read under the span's lock, so
// what another workstation wrote before the span was taken stays, and a
// later group reads the file again.
TEST(RecordTransactionLocks, APrefetchedSpanKeepsWhatOthersWroteBeforeAndAfter) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  std::vector<uint8_t> ledger;
  for (int r = 1; r <= 10; ++r) ledger.insert(ledger.end(), 128, static_cast<uint8_t>('a' + r));
  env.SetContents(kFiles[0], ledger);
  DriveMap drives(env, "/h");
  RecordFiles mine(drives, 1);
  RecordFiles other(drives, 2);
  other.SetLockPatience(std::chrono::milliseconds(0));
  mine.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
  other.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
  const auto otherWrites = [&](int r, uint8_t c) {
    other.LockRecord(1, r);
    std::memset(other.Buffer(1), c, 128);
    other.WriteRecord(1, r);
    other.UnlockRecord(1);
  };
  otherWrites(5, 'O');
  RecordTransaction tx(mine, kPath, "L.GLX");
  tx.Prefetch(1, {2, 8});
  for (const int r : {2, 5, 8}) EXPECT_THROW(other.LockRecord(1, r), RunTimeError) << r;
  other.LockRecord(1, 9);
  other.UnlockRecord(1);
  EXPECT_EQ(tx.Record(1, 8)[0], 'a' + 8);
  Set(tx, 1, 2, 'x', 128);
  Set(tx, 1, 8, 'y', 64);
  tx.Commit();
  otherWrites(8, 'P');
  tx.Prefetch(1, {8});
  EXPECT_EQ(tx.Record(1, 8)[0], 'P');
  Set(tx, 1, 8, 'z', 1);
  tx.Commit();
  const std::vector<uint8_t> after = env.Contents(kFiles[0]);
  const auto at = [&](int r, int k) { return after[static_cast<size_t>((r - 1) * 128 + k)]; };
  EXPECT_EQ(at(2, 127), 'x');
  EXPECT_EQ(at(5, 0), 'O');
  EXPECT_EQ(at(8, 0), 'z');
  EXPECT_EQ(at(8, 1), 'P');
  for (const int r : {1, 3, 4, 6, 7, 9, 10}) EXPECT_EQ(at(r, 0), 'a' + r) << r;
  for (const int r : {2, 5, 8}) {
    other.LockRecord(1, r);
    other.UnlockRecord(1);
  }
}

}  // namespace
}  // namespace qm
