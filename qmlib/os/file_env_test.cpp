/*
 * Runs one set of file operations against both the real and the in-memory file system, then checks
 * what a simulated crash, an injected fault and a file size limit do to written data. The crash
 * tests write through MemFileEnv, call Crash() and compare what is left, so which syncs come
 * before the crash decides each expected value. The fault tests put a FaultFileEnv over a
 * MemFileEnv and look at the result in the one underneath. The last two tests cover the names of
 * temporary files and the clean-up of those whose process has ended, for which they need process
 * numbers of a dead, a running and their own process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

// The terminating zero is left out, so the sizes compared below are those of the visible text.
std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

// The same contract from the real and the in-memory file system.
void ExerciseFile(FileEnv& env, const std::string& dir) {
  env.MakeDirectories(dir + "/sub");
  const std::string path = dir + "/sub/F";
  EXPECT_FALSE(env.Exists(path));
  EXPECT_THROW(env.Open(path, OpenMode::kReadOnly), RunTimeError);
  {
    auto f = env.Open(path, OpenMode::kReadWriteCreate);
    EXPECT_EQ(f->Size(), 0u);
    const auto data = Bytes("hello");
    // Writing past the end of an empty file leaves a gap: bytes 0 to 2 read as zero and the size
    // becomes 3 + 5 = 8.
    f->WriteAt(3, data.data(), data.size());
    EXPECT_EQ(f->Size(), 8u);
    uint8_t buf[16] = {};
    EXPECT_EQ(f->ReadAt(0, buf, sizeof buf), 8u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf) + 3, 5), "hello");
    // Reading wholly past the end yields 0 bytes and is no error.
    EXPECT_EQ(f->ReadAt(100, buf, 4), 0u);
    f->Sync();
    f->Truncate(4);
    EXPECT_EQ(f->Size(), 4u);
  }
  EXPECT_TRUE(env.Exists(path));
  const auto names = env.ListDirectory(dir + "/sub");
  // ASSERT rather than EXPECT, as names[0] below would read out of range in an empty list.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "F");
  env.Rename(path, dir + "/sub/G");
  EXPECT_FALSE(env.Exists(path));
  env.Remove(dir + "/sub/G");
  EXPECT_FALSE(env.Exists(dir + "/sub/G"));
  EXPECT_THROW(env.Remove(dir + "/sub/G"), RunTimeError);
}

TEST(FileEnv, PosixAndMemoryKeepTheSameContract) {
  TestDir dir;
  ExerciseFile(PosixEnv(), dir.path());
  MemFileEnv mem;
  ExerciseFile(mem, "/x");
}

TEST(FileEnv, CrashLosesOnlyUnsyncedWrites) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  auto f = env.Open("/d/F", OpenMode::kReadWriteCreate);
  f->WriteAt(0, Bytes("AAAA").data(), 4);
  f->Sync();
  // Without this the crash would take the entry F itself, although its data are synced.
  env.SyncDirectory("/d/F");
  // Unsynced, this makes the live file AABBBB; the crash must bring back the synced AAAA, in
  // length as well as in content.
  f->WriteAt(2, Bytes("BBBB").data(), 4);
  env.Crash();
  EXPECT_EQ(env.Contents("/d/F"), Bytes("AAAA"));
}

// Entries created, renamed or deleted since the last directory sync are
// lost with the crash, whatever their data.
TEST(FileEnv, CrashLosesUnsyncedDirectoryEntries) {
  MemFileEnv env;
  env.MakeDirectories("/d");
  env.SetContents("/d/OLD", Bytes("old"));
  auto fresh = env.Open("/d/NEW", OpenMode::kReadWriteCreate);
  fresh->WriteAt(0, Bytes("new").data(), 3);
  // This syncs the data but not the directory, so the crash undoes both the creation of NEW and
  // its renaming over OLD.
  fresh->Sync();
  fresh.reset();
  env.Rename("/d/NEW", "/d/OLD");
  env.Crash();
  EXPECT_EQ(env.Contents("/d/OLD"), Bytes("old"));
  EXPECT_FALSE(env.Exists("/d/NEW"));

  auto again = env.Open("/d/NEW", OpenMode::kReadWriteCreate);
  again->WriteAt(0, Bytes("new").data(), 3);
  again->Sync();
  again.reset();
  env.Rename("/d/NEW", "/d/OLD");
  env.SyncDirectory("/d/OLD");
  // The rename was synced just before but this removal is not, so the crash brings OLD back with
  // the new contents.
  env.Remove("/d/OLD");
  env.Crash();
  EXPECT_EQ(env.Contents("/d/OLD"), Bytes("new"));
  EXPECT_THROW(env.CreateExclusive("/d/OLD"), RunTimeError);
}

// A write past the file size limit (ulimit -f) is a full disk for the
// program, not SIGXFSZ ending it on the spot.
[[noreturn]] void WritePastALimitOf4096(const std::string& path) {
  FileEnv& env = PosixEnv();
  struct rlimit limit {};
  // The limit cannot be raised again, so this must run in a process of its own; EXPECT_EXIT
  // provides the child.
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::vector<uint8_t> bytes(8192, 'x');
  int number = 0;
  try {
    env.Open(path, OpenMode::kReadWriteCreate)->WriteAt(0, bytes.data(), bytes.size());
  } catch (const RunTimeError& e) {
    number = e.number();
  }
  // A write that does not throw leaves number at 0 and so exits with 1, which fails the test.
  _exit(number == kErrDiskFull ? 0 : 1);
}

TEST(FileEnvDeathTest, WritePastTheFileSizeLimitIsDiskFull) {
  TestDir dir;
  EXPECT_EXIT(WritePastALimitOf4096(dir / "BIG.DAT"), testing::ExitedWithCode(0), "");
}

TEST(FileEnv, FaultAtTheNthOperation) {
  MemFileEnv mem;
  mem.MakeDirectories("/d");
  FaultFileEnv env(mem);
  auto f = env.Open("/d/F", OpenMode::kReadWriteCreate);
  // Opening is not counted, so the write of AB is operation 1 and that of CD is operation 2.
  env.FailAt(2, kErrDiskFull);
  f->WriteAt(0, Bytes("AB").data(), 2);
  try {
    f->WriteAt(2, Bytes("CD").data(), 2);
    FAIL() << "the second write must fail";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDiskFull);
  }
  EXPECT_EQ(mem.Contents("/d/F"), Bytes("AB"));

  // A crash in the middle of a write tears it, and nothing runs after it.
  env.CrashAt(4, 1);
  // The failed write counted as operation 2, so this sync is 3 and the next write is 4, which
  // stores just the X. The sync also makes AB durable for the last check.
  f->Sync();
  EXPECT_THROW(f->WriteAt(2, Bytes("XYZ").data(), 3), SimulatedCrash);
  // Called on the env underneath, as the wrapper refuses every operation after its crash. It keeps
  // the entry F through mem.Crash() but does not sync the X.
  mem.SyncDirectory("/d/F");
  EXPECT_EQ(mem.Contents("/d/F"), Bytes("ABX"));
  EXPECT_THROW(f->WriteAt(0, Bytes("Q").data(), 1), SimulatedCrash);
  mem.Crash();
  EXPECT_EQ(mem.Contents("/d/F"), Bytes("AB"));
}

// The number of a process that has ended (a child that exited and was
// waited for).
long EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Waiting has to come first: an ended child that nobody waited for still answers to its number,
  // and ProcessEnded would take it for running.
  return child;
}

TEST(FileUtil, TemporaryNamesAreTheOnesAReplaceMakes) {
  const struct {
    const char* name;
    bool temporary;
    long pid;
  } cases[] = {
      {"CRT0387.GL1.4242-0badcafe.new", true, 4242},
      {"QM.SYS.7-00000000.new", true, 7},
      {"CRT0387.GL1", false, 0},
      {"S12.SES.new", false, 0},
      {"CRT0387.GL1.4242-0BADCAFE.new", false, 0},  // the random part is lower-case hex
      {"CRT0387.GL1.42x2-0badcafe.new", false, 0},
      {"CRT0387.GL1.-0badcafe.new", false, 0},
      {".4242-0badcafe.new", false, 0},
      {"CRT0387.GL1.4242-0badcaf.new", false, 0},
  };
  for (const auto& c : cases) {
    long pid = 0;
    EXPECT_EQ(IsTemporaryFileName(c.name, &pid), c.temporary) << c.name;
    // The number is compared for temporary names alone, since a refused name leaves pid unset.
    if (c.temporary) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
  // What WriteFileAtomically leaves while it works is such a name.
  MemFileEnv env;
  env.MakeDirectories("/d");
  FaultFileEnv faults(env);
  faults.CrashAt(2);  // the sync of the temporary file
  const std::vector<uint8_t> bytes(10, 'x');
  // The write is operation 1 and the sync operation 2. SimulatedCrash is no RunTimeError, so the
  // clean-up in WriteFileAtomically does not run and the temporary file stays, as it would after a
  // kill.
  EXPECT_THROW(WriteFileAtomically(faults, "/d/F", bytes), SimulatedCrash);
  const std::vector<std::string> left = env.ListDirectory("/d");
  ASSERT_EQ(left.size(), 1u);
  long pid = 0;
  EXPECT_TRUE(IsTemporaryFileName(left[0], &pid)) << left[0];
  EXPECT_EQ(pid, static_cast<long>(::getpid()));
}

TEST(FileUtil, OnlyTheTemporariesOfEndedProcessesAreRemoved) {
  MemFileEnv env;
  const std::string ended = std::to_string(EndedProcess());
  const std::string own = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());  // still runs
  for (const std::string& name : {"CRT0387.GL1." + ended + "-0badcafe.new", "CRT0387.GL1." + own + "-00000001.new",
                                  "CRT.GL9." + parent + "-00000002.new", std::string("CRT0387.GL1")})
    env.SetContents("/d/" + name, {1});
  // Of the four files one goes: the parent still runs, the own process is never counted as ended,
  // and CRT0387.GL1 is no temporary name.
  EXPECT_EQ(RemoveEndedTemporaryFiles(env, "/d"), 1);
  EXPECT_FALSE(env.Exists("/d/CRT0387.GL1." + ended + "-0badcafe.new"));
  EXPECT_TRUE(env.Exists("/d/CRT0387.GL1." + own + "-00000001.new"));
  EXPECT_TRUE(env.Exists("/d/CRT.GL9." + parent + "-00000002.new"));
  EXPECT_TRUE(env.Exists("/d/CRT0387.GL1"));
}

}  // namespace
}  // namespace qm
