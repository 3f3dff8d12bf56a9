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
    LockMode first, second;
    bool together;
  };
  using enum LockMode;
  const Row rows[] = {
      {kShared, kShared, true},      {kShared, kPosting, true},   {kPosting, kPosting, true},
      {kShared, kAppend, true},      {kPosting, kAppend, true},   {kAppend, kAppend, false},
      {kShared, kAlone, false},      {kPosting, kAlone, false},   {kAppend, kAlone, false},
      {kAlone, kAlone, false},       {kShared, kDeleting, false}, {kAppend, kDeleting, false},
      {kDeleting, kDeleting, false}, {kAlone, kDeleting, false},  {kNone, kDeleting, true},
      {kNone, kNone, true},
  };
  for (const Row& row : rows) {
    for (const bool firstFirst : {true, false}) {
      MemFileEnv env;
      env.MakeDirectories("/d");
      auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
      auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
      const LockMode m1 = firstFirst ? row.first : row.second;
      const LockMode m2 = firstFirst ? row.second : row.first;
      ASSERT_EQ(ChangeFileLock(*a, LockMode::kNone, m1), 0);
      EXPECT_EQ(ChangeFileLock(*b, LockMode::kNone, m2) == 0, row.together)
          << static_cast<int>(m1) << " then " << static_cast<int>(m2);
    }
  }
}

TEST(LockProtocol, RefusedUpgradeKeepsTheModeHeld) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
  auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*a, LockMode::kNone, LockMode::kShared), 0);
  ASSERT_EQ(ChangeFileLock(*b, LockMode::kNone, LockMode::kAppend), 0);
  // b cannot go to 7 while a reads; it must still hold 5 afterwards.
  EXPECT_EQ(ChangeFileLock(*b, LockMode::kAppend, LockMode::kAlone), kErrFileLocked);
  auto c = env.Open("/d/F", OpenMode::kReadWriteCreate);
  EXPECT_EQ(ChangeFileLock(*c, LockMode::kNone, LockMode::kAppend), kErrFileLocked);
  // Going back down from 5 to 1 frees the append byte for another appender.
  ASSERT_EQ(ChangeFileLock(*b, LockMode::kAppend, LockMode::kShared), 0);
  EXPECT_EQ(ChangeFileLock(*c, LockMode::kNone, LockMode::kAppend), 0);
  // Releasing everything lets an exclusive holder in.
  ASSERT_EQ(ChangeFileLock(*a, LockMode::kShared, LockMode::kNone), 0);
  ASSERT_EQ(ChangeFileLock(*b, LockMode::kShared, LockMode::kNone), 0);
  ASSERT_EQ(ChangeFileLock(*c, LockMode::kAppend, LockMode::kNone), 0);
  auto d = env.Open("/d/F", OpenMode::kReadWriteCreate);
  EXPECT_EQ(ChangeFileLock(*d, LockMode::kNone, LockMode::kDeleting), 0);
}

TEST(LockProtocol, RecordLocksConflictOnlyOnTheSameRecord) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  auto a = env.Open("/d/F", OpenMode::kReadWriteCreate);
  auto b = env.Open("/d/F", OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*a, LockMode::kNone, LockMode::kPosting), 0);
  ASSERT_EQ(ChangeFileLock(*b, LockMode::kNone, LockMode::kPosting), 0);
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
  ASSERT_EQ(ChangeFileLock(*mine, LockMode::kNone, LockMode::kAlone), 0);
  ASSERT_EQ(LockRecordRange(*mine, 2), 0);

  auto childAnswer = [&](LockMode mode, int record) {
    const pid_t pid = fork();
    if (pid == 0) {
      auto theirs = PosixEnv().Open(path, OpenMode::kReadWriteCreate);
      int code = ChangeFileLock(*theirs, LockMode::kNone, mode) == 0 ? 0 : 1;
      if (record > 0 && LockRecordRange(*theirs, record) != 0) code |= 2;
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
  };
  EXPECT_EQ(childAnswer(LockMode::kShared, 0), 1);  // mode 7 held here keeps a reader out
  ASSERT_EQ(ChangeFileLock(*mine, LockMode::kAlone, LockMode::kShared), 0);
  EXPECT_EQ(childAnswer(LockMode::kPosting, 2), 2);  // the file is shared now; record 2 is not
  EXPECT_EQ(childAnswer(LockMode::kPosting, 3), 0);
  mine.reset();  // closing releases everything
  EXPECT_EQ(childAnswer(LockMode::kDeleting, 2), 0);
}

}  // namespace
}  // namespace qm
