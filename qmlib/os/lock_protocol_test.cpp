#include "qmlib/os/lock_protocol.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

// Every pair of modes held by two holders of one file, against the table in
// lock_protocol.h.
TEST(LockProtocol, ModeCompatibilityTable) {
  struct Row {
    int first, second;
    bool together;
  } rows[] = {
      {1, 1, true},  {1, 3, true},  {3, 3, true},  {1, 5, true},  {3, 5, true},  {5, 5, false},
      {1, 7, false}, {3, 7, false}, {5, 7, false}, {7, 7, false}, {1, 9, false}, {5, 9, false},
      {9, 9, false}, {7, 9, false}, {0, 9, true},  {0, 0, true},
  };
  for (const Row& row : rows) {
    for (const bool firstFirst : {true, false}) {
      MemFileEnv env;
      env.MakeDirectories("/d");
      auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
      auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
      const int m1 = firstFirst ? row.first : row.second;
      const int m2 = firstFirst ? row.second : row.first;
      ASSERT_EQ(ChangeFileLock(*a, 0, m1), 0);
      EXPECT_EQ(ChangeFileLock(*b, 0, m2) == 0, row.together) << m1 << " then " << m2;
    }
  }
}

TEST(LockProtocol, RefusedUpgradeKeepsTheModeHeld) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
  auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*a, 0, 1), 0);
  ASSERT_EQ(ChangeFileLock(*b, 0, 5), 0);
  // b cannot go to 7 while a reads; it must still hold 5 afterwards.
  EXPECT_EQ(ChangeFileLock(*b, 5, 7), kErrFileLocked);
  auto c = env.Open("/d/F", OpenMode::kReadWriteCreate);
  EXPECT_EQ(ChangeFileLock(*c, 0, 5), kErrFileLocked);
  // Going back down from 5 to 1 frees the append byte for another appender.
  ASSERT_EQ(ChangeFileLock(*b, 5, 1), 0);
  EXPECT_EQ(ChangeFileLock(*c, 0, 5), 0);
  // Releasing everything lets an exclusive holder in.
  ASSERT_EQ(ChangeFileLock(*a, 1, 0), 0);
  ASSERT_EQ(ChangeFileLock(*b, 1, 0), 0);
  ASSERT_EQ(ChangeFileLock(*c, 5, 0), 0);
  auto d = env.Open("/d/F", OpenMode::kReadWriteCreate);
  EXPECT_EQ(ChangeFileLock(*d, 0, 9), 0);
}

TEST(LockProtocol, RecordLocksConflictOnlyOnTheSameRecord) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
  auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*a, 0, 3), 0);
  ASSERT_EQ(ChangeFileLock(*b, 0, 3), 0);
  ASSERT_EQ(LockRecordRange(*a, 7), 0);
  EXPECT_EQ(LockRecordRange(*b, 7), kErrRecordLocked);
  EXPECT_EQ(LockRecordRange(*b, 8), 0);
  UnlockRecordRange(*a, 7);
  EXPECT_EQ(LockRecordRange(*b, 7), 0);
}

// The real locks hold between processes and vanish when the holder exits,
// however it exits.
TEST(LockProtocol, PosixLocksHoldBetweenProcesses) {
  TestDir dir;
  const std::string path = dir / "CONTROL.GL0";
  auto mine = PosixEnv().Open(path, OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*mine, 0, 7), 0);
  ASSERT_EQ(LockRecordRange(*mine, 2), 0);

  auto childAnswer = [&](int mode, int record) {
    const pid_t pid = fork();
    if (pid == 0) {
      auto theirs = PosixEnv().Open(path, OpenMode::kReadWriteCreate);
      int code = ChangeFileLock(*theirs, 0, mode) == 0 ? 0 : 1;
      if (record > 0 && LockRecordRange(*theirs, record) != 0) code |= 2;
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(childAnswer(1, 0), 1);  // mode 7 held here keeps a reader out
  ASSERT_EQ(ChangeFileLock(*mine, 7, 1), 0);
  EXPECT_EQ(childAnswer(3, 2), 2);  // the file is shared now; record 2 is not
  EXPECT_EQ(childAnswer(3, 3), 0);
  mine.reset();  // closing releases everything
  EXPECT_EQ(childAnswer(9, 2), 0);
}

}  // namespace
}  // namespace qm
