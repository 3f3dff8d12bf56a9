#include "records/record_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/lock_protocol.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"

#include <filesystem>

namespace qm {
namespace {

// The same directory by its DOS name and by its host path: with "/h" as the root of the drive map,
// drive C: is the directory /h/C.
constexpr const char* kPath = "C:\\QM\\DATA\\";
constexpr const char* kHost = "/h/C/QM/DATA/";

// Each test gets its own instance, so files made by one test are not there in the next.
class RecordFilesTest : public ::testing::Test {
 protected:
  // env_ has to stay declared before drives_: members are built in declaration order, and drives_
  // is given env_ here.
  RecordFilesTest() : drives_(env_, "/h") { env_.MakeDirectories("/h/C/QM/DATA"); }

  // A file of `count` records of `length` bytes, record k filled with 'A'+k-1,
  // followed by an end marker record when `marker`, then `extra` bytes.
  void MakeFile(const std::string& name, int length, int count, bool marker, int extra = 0) {
    // Builds the image in file order. Length 60, count 10, a marker and 30 extra bytes give 600 +
    // 60 + 30 = 690 bytes.
    std::vector<uint8_t> bytes;
    for (int k = 1; k <= count; ++k) bytes.insert(bytes.end(), length, static_cast<uint8_t>('A' + k - 1));
    if (marker) {
      bytes.push_back(253);
      bytes.push_back(253);
      // Pads the marker to a full record, so `length` must be at least 2.
      bytes.insert(bytes.end(), length - 2, 0);
    }
    bytes.insert(bytes.end(), extra, 'z');
    env_.SetContents(kHost + name, bytes);
  }

  // Reads env_ directly, so it shows what is stored rather than any record buffer, and does not
  // use up an operation of a fault environment laid over env_.
  std::vector<uint8_t> Disk(const std::string& name) { return env_.Contents(kHost + name); }

  MemFileEnv env_;
  DriveMap drives_;
};

TEST_F(RecordFilesTest, CountsRecordsInUse) {
  struct Case {
    const char* what;
    int length, count;
    bool marker;
    int extra, expected;
  } cases[] = {
      {"short records end with a marker", 60, 10, true, 0, 10},
      {"a partial record after the marker", 60, 10, true, 30, 10},
      {"long records have no marker", 128, 7, false, 0, 7},
      {"a partial long record is left out", 128, 7, false, 100, 7},
      {"a short-record file without its marker", 60, 4, false, 0, 4},
      {"only the marker", 60, 0, true, 0, 0},
      {"a marker among garbage records", 40, 6, true, 80, 6},
      {"one record and a torn marker", 60, 1, false, 1, 1},
  };
  for (const Case& c : cases) {
    MakeFile("F", c.length, c.count, c.marker, c.extra);
    RecordFiles files(drives_, 0);
    files.OpenDataFile(1, c.length, kPath, "F", LockMode::kShared);
    EXPECT_EQ(files.RecordCount(1), c.expected) << c.what;
    EXPECT_EQ(files.LastRecord(1), 0);
  }
}

// Byte 253 is the CP437 "²" and may begin any text: only two of them end
// the records in use.
TEST_F(RecordFilesTest, OneMarkerByteIsData) {
  MakeFile("F", 60, 3, true);
  std::vector<uint8_t> bytes = Disk("F");
  bytes[60] = 253;  // record 2 begins "\xFD" "B"
  env_.SetContents(kHost + std::string("F"), bytes);
  RecordFiles files(drives_, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  EXPECT_EQ(files.RecordCount(1), 3);
  files.Buffer(1)[0] = 253;
  files.Buffer(1)[1] = 'x';
  files.WriteRecord(1, 4);
  EXPECT_EQ(files.RecordCount(1), 4);
  const std::vector<uint8_t> after = Disk("F");
  ASSERT_EQ(after.size(), 5u * 60);
  EXPECT_EQ(after[3 * 60 + 1], 'x');
  EXPECT_EQ(after[4 * 60], 253);
  EXPECT_EQ(after[4 * 60 + 1], 253);
}

TEST_F(RecordFilesTest, OpeningAMissingFileCreatesItEmpty) {
  RecordFiles files(drives_, 0);
  files.OpenDataFile(3, 60, kPath, "NEW.GL6", LockMode::kShared);
  EXPECT_EQ(files.RecordCount(3), 0);
  EXPECT_TRUE(env_.Exists(std::string(kHost) + "NEW.GL6"));
  EXPECT_TRUE(files.FileExists(kPath, "new.gl6"));
  files.DeleteDataFile(3, kPath, "NEW.GL6");
  EXPECT_FALSE(files.IsOpen(3));
  try {
    files.CheckFileExists(kPath, "NEW.GL6");
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
}

// Names in other letters are found through the listing the run keeps; a
// file another workstation made in other letters since it was read is found
// when the work needs it (opened to be read, checked for).
TEST_F(RecordFilesTest, AFileMadeElsewhereInOtherLettersIsFoundWhenNeeded) {
  RecordFiles files(drives_, 0);
  EXPECT_FALSE(files.FileExists(kPath, "CAB.GL6"));
  MakeFile("cab.gl6", 60, 2, true);
  files.OpenDataFile(1, 60, kPath, "CAB.GL6", LockMode::kNone, OpenMode::kReadOnly);
  EXPECT_EQ(files.RecordCount(1), 2);
  MakeFile("cab.gl7", 256, 1, false);
  EXPECT_NO_THROW(files.CheckFileExists(kPath, "CAB.GL7"));
}

TEST_F(RecordFilesTest, AppendingMovesTheEndMarker) {
  MakeFile("F", 60, 2, true);
  RecordFiles files(drives_, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  std::memset(files.Buffer(1), 'X', 60);
  files.WriteRecord(1, 3);
  EXPECT_EQ(files.RecordCount(1), 3);
  EXPECT_EQ(files.HighestWritten(1), 3);
  std::vector<uint8_t> expected(120, 0);
  std::fill(expected.begin(), expected.begin() + 60, 'A');
  std::fill(expected.begin() + 60, expected.end(), 'B');
  expected.insert(expected.end(), 60, 'X');
  expected.push_back(253);
  expected.push_back(253);
  expected.insert(expected.end(), 58, 0);
  EXPECT_EQ(Disk("F"), expected);
  // The buffer still holds the record, not the marker.
  EXPECT_EQ(files.Buffer(1)[0], 'X');

  // Rewriting a record in use leaves the marker where it is.
  files.ReadRecord(1, 1);
  files.Buffer(1)[0] = 'a';
  files.WriteRecord(1, 1);
  EXPECT_EQ(Disk("F").size(), 240u);
  EXPECT_EQ(Disk("F")[0], 'a');
}

TEST_F(RecordFilesTest, LongRecordsGetNoMarker) {
  RecordFiles files(drives_, 0);
  files.OpenDataFile(1, 128, kPath, "L", LockMode::kShared);
  std::memset(files.Buffer(1), 253, 128);  // may begin with 253, 253: no marker in these files
  files.WriteRecord(1, 1);
  files.WriteRecord(1, 2);
  EXPECT_EQ(Disk("L").size(), 256u);
  EXPECT_EQ(files.RecordCount(1), 2);
}

TEST_F(RecordFilesTest, AppendingARecordThatLooksLikeTheMarkerIsRefused) {
  MakeFile("F", 60, 1, true);
  const auto before = Disk("F");
  RecordFiles files(drives_, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  files.Buffer(1)[0] = 253;
  files.Buffer(1)[1] = 253;
  try {
    files.WriteRecord(1, 2);
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrEndMarker);
    EXPECT_EQ(e.file(), "C:\\QM\\DATA\\F");
  }
  EXPECT_EQ(Disk("F"), before);
  EXPECT_EQ(files.RecordCount(1), 1);
}

TEST_F(RecordFilesTest, ReadsPastTheEndAreZeroAndBadNumbersAreErrors) {
  MakeFile("F", 60, 1, true);
  RecordFiles files(drives_, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  files.ReadRecord(1, 5);
  for (int k = 0; k < 60; ++k) ASSERT_EQ(files.Buffer(1)[k], 0);
  EXPECT_EQ(files.LastRecord(1), 5);
  EXPECT_THROW(files.ReadRecord(1, 0), RunTimeError);
  EXPECT_THROW(files.ReadRecord(2, 1), RunTimeError);   // not open
  EXPECT_THROW(files.ReadRecord(15, 1), RunTimeError);  // no such number
}

TEST_F(RecordFilesTest, AFailedWriteIsAnErrorNeverSuccess) {
  MakeFile("F", 60, 1, true);
  const auto before = Disk("F");
  FaultFileEnv faulty(env_);
  DriveMap drives(faulty, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  faulty.FailAt(faulty.operations() + 1, kErrDiskFull);
  std::memset(files.Buffer(1), 'Q', 60);
  try {
    files.WriteRecord(1, 2);
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDiskFull);
  }
  EXPECT_EQ(Disk("F"), before);
  EXPECT_EQ(files.RecordCount(1), 1);
}

TEST_F(RecordFilesTest, TheErrorTrapRetriesOrSkipsTheFailingOperation) {
  MakeFile("F", 60, 1, true);
  FaultFileEnv faulty(env_);
  DriveMap drives(faulty, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, 60, kPath, "F", LockMode::kShared);
  struct Answer : ErrorTrap {
    ErrorChoice choice;
    std::vector<std::string> statements;
    ErrorChoice Handle(const RunTimeError&, std::string_view statement) override {
      statements.emplace_back(statement);
      return choice;
    }
  } trap;
  files.SetErrorTrap(&trap);

  // Retry: the same write again, which now succeeds.
  trap.choice = ErrorChoice::kRetry;
  faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
  std::memset(files.Buffer(1), 'R', 60);
  files.WriteRecord(1, 1);
  EXPECT_EQ(Disk("F")[0], 'R');
  ASSERT_EQ(trap.statements.size(), 1u);
  EXPECT_EQ(trap.statements[0], "writing record 1 of file 1 (C:\\QM\\DATA\\F)");

  // Skip: the record stays as it was and the work goes on.
  trap.choice = ErrorChoice::kSkip;
  faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
  std::memset(files.Buffer(1), 'S', 60);
  files.WriteRecord(1, 1);
  EXPECT_EQ(Disk("F")[0], 'R');

  trap.choice = ErrorChoice::kAbandon;
  faulty.FailAt(faulty.operations() + 1, kErrDiskFull);
  EXPECT_THROW(files.WriteRecord(1, 2), AbandonWork);
  EXPECT_EQ(files.RecordCount(1), 1);
}

// A full disk at the directory sync after a delete or a rename: retry
// repeats the sync, not the step before it (whose file is gone by then).
TEST_F(RecordFilesTest, RetryAfterAFailingDirectorySyncRepeatsTheSyncAlone) {
  struct Retry : ErrorTrap {
    std::vector<int> numbers;
    ErrorChoice Handle(const RunTimeError& e, std::string_view) override {
      numbers.push_back(e.number());
      return numbers.size() < 5 ? ErrorChoice::kRetry : ErrorChoice::kAbandon;
    }
  };
  const struct {
    const char* what;
    void (*step)(RecordFiles&);
    const char* gone;
    const char* there;
  } cases[] = {
      {"delete", [](RecordFiles& files) { files.DeleteDataFile(0, kPath, "A"); }, "A", nullptr},
      {"rename", [](RecordFiles& files) { files.ChangeFileName(kPath, "A", "B"); }, "A", "B"},
  };
  for (const auto& c : cases) {
    MakeFile("A", 60, 1, true);
    if (env_.Exists(std::string(kHost) + "B")) env_.Remove(std::string(kHost) + "B");
    FaultFileEnv faulty(env_);
    DriveMap drives(faulty, "/h");
    RecordFiles files(drives, 0);
    Retry trap;
    files.SetErrorTrap(&trap);
    // Operation 1 is the delete or the rename, operation 2 its sync.
    faulty.FailAt(2, kErrDiskFull, 2);
    c.step(files);
    EXPECT_EQ(trap.numbers, (std::vector<int>{kErrDiskFull, kErrDiskFull})) << c.what;
    EXPECT_FALSE(env_.Exists(std::string(kHost) + c.gone)) << c.what;
    if (c.there != nullptr) {
      EXPECT_TRUE(env_.Exists(std::string(kHost) + c.there)) << c.what;
    }
    // The sync went through in the end: the change survives a power cut.
    env_.Crash();
    EXPECT_FALSE(env_.Exists(std::string(kHost) + c.gone)) << c.what;
    if (c.there != nullptr) {
      EXPECT_TRUE(env_.Exists(std::string(kHost) + c.there)) << c.what;
    }
  }
}

TEST_F(RecordFilesTest, RenameRefusesToReplaceAnotherFile) {
  MakeFile("A", 60, 1, true);
  MakeFile("B", 60, 2, true);
  RecordFiles files(drives_, 0);
  EXPECT_THROW(files.ChangeFileName(kPath, "A", "B"), RunTimeError);
  // The source name is matched in any case, while the refused rename before it left A in place.
  files.ChangeFileName(kPath, "a", "C");
  EXPECT_TRUE(files.FileExists(kPath, "C"));
  EXPECT_FALSE(files.FileExists(kPath, "A"));
}

// Single-user reads come from the file's mapping; what another handle writes
// (inside the file or past its known end) is still what the next read gets.
TEST(RecordFilesMapping, ReadsSeeEveryWriteToTheFile) {
  TestDir home;
  std::filesystem::create_directories(home / "C/D");
  DriveMap drives(PosixEnv(), home.path());
  RecordFiles one(drives, 0);
  RecordFiles two(drives, 0);
  one.OpenDataFile(1, 128, "C:\\D\\", "L.GL1", LockMode::kShared);
  std::memset(one.Buffer(1), 'A', 128);
  one.WriteRecord(1, 1);
  two.OpenDataFile(1, 128, "C:\\D\\", "L.GL1", LockMode::kShared);
  std::memset(two.Buffer(1), 'B', 128);
  two.WriteRecord(1, 1);
  two.WriteRecord(1, 2);
  one.ReadRecord(1, 1);
  EXPECT_EQ(one.Buffer(1)[0], 'B');
  one.ReadRecord(1, 2);
  EXPECT_EQ(one.Buffer(1)[127], 'B');
  one.ReadRecord(1, 3);
  EXPECT_EQ(one.Buffer(1)[0], 0);
}

// Records let go of after reading read the same again, written records
// included; ranges past the file, partial pages and bad ranges are harmless.
TEST(RecordFilesMapping, ForgottenRecordsReadTheSame) {
  TestDir home;
  std::filesystem::create_directories(home / "C/D");
  DriveMap drives(PosixEnv(), home.path());
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, 60, "C:\\D\\", "B.GL6", LockMode::kShared);
  for (int r = 1; r <= 1000; ++r) {
    std::memset(files.Buffer(1), 'a' + r % 26, 60);
    files.WriteRecord(1, r);
  }
  for (int r = 1; r <= 1000; ++r) files.ReadRecord(1, r);
  files.ForgetRecords(1, 1, 700);
  files.ForgetRecords(1, 900, 5000);
  files.ForgetRecords(1, 0, -3);
  std::memset(files.Buffer(1), 'Z', 60);
  files.WriteRecord(1, 500);
  for (int r = 1; r <= 1000; ++r) {
    files.ReadRecord(1, r);
    ASSERT_EQ(files.Buffer(1)[0], r == 500 ? 'Z' : 'a' + r % 26) << r;
    ASSERT_EQ(files.Buffer(1)[59], r == 500 ? 'Z' : 'a' + r % 26) << r;
  }
}

// Two workstations sharing one data directory.
class SharedFilesTest : public RecordFilesTest {
 protected:
  // Both share modes are above 0, so both objects take real locks. The base class is built first,
  // so drives_ exists before either is given it.
  SharedFilesTest() : one_(drives_, 1), two_(drives_, 2) { MakeFile("J", 40, 2, true); }
  // Needs J open as file 1 of two_, and r one past the records in use for an append.
  void AppendFromTwo(int r) {
    std::memset(two_.Buffer(1), 'N', 40);
    two_.WriteRecord(1, r);
  }
  RecordFiles one_, two_;
};

TEST_F(SharedFilesTest, CountsFollowOtherWorkstationsBelowMode5) {
  one_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared);
  two_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared);
  AppendFromTwo(3);
  EXPECT_EQ(one_.RecordCount(1), 2);  // not read since
  one_.ReadRecord(1, 1);
  EXPECT_EQ(one_.RecordCount(1), 3);
  // An append after a stale count goes after the other workstation's record.
  one_.ReadRecord(1, 1);
  AppendFromTwo(4);
  std::memset(one_.Buffer(1), 'O', 40);
  one_.WriteRecord(1, one_.RecordCount(1) + 1);
  EXPECT_EQ(one_.RecordCount(1), 5);
  EXPECT_EQ(Disk("J")[3 * 40], 'N');
  EXPECT_EQ(Disk("J")[4 * 40], 'O');
}

TEST_F(SharedFilesTest, NoRefreshInMode5OrForTheNoRefreshFile) {
  one_.OpenDataFile(1, 40, kPath, "J", LockMode::kAppend);
  one_.OpenDataFile(2, 40, kPath, "J", LockMode::kShared);
  one_.SetNoRefreshFile(2);
  two_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared);
  AppendFromTwo(3);
  one_.ReadRecord(1, 1);
  one_.ReadRecord(2, 1);
  EXPECT_EQ(one_.RecordCount(1), 2);
  EXPECT_EQ(one_.RecordCount(2), 2);
  // Locking the file takes the current count.
  one_.LockDataFile(1, LockMode::kPosting);
  EXPECT_EQ(one_.RecordCount(1), 3);
  EXPECT_EQ(one_.HeldLockMode(1), LockMode::kPosting);
}

// Records the error numbers it is asked about. The limit ends a lock request that would otherwise
// be repeated for as long as it is refused.
class CountingTrap : public ErrorTrap {
 public:
  explicit CountingTrap(ErrorChoice answer, int abandonAfter = 1 << 30)
      : answer_(answer), abandonAfter_(abandonAfter) {}
  ErrorChoice Handle(const RunTimeError& error, std::string_view) override {
    numbers.push_back(error.number());
    // The current call is already counted, so a limit of 3 answers twice as told and abandons on
    // the third.
    return static_cast<int>(numbers.size()) >= abandonAfter_ ? ErrorChoice::kAbandon : answer_;
  }
  std::vector<int> numbers;

 private:
  ErrorChoice answer_;
  int abandonAfter_;
};

TEST_F(SharedFilesTest, RefusedLocksGoToTheErrorTrap) {
  one_.OpenDataFile(1, 40, kPath, "J", LockMode::kAlone);
  try {
    two_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared);
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrFileLocked);
  }
  EXPECT_FALSE(two_.IsOpen(1));

  CountingTrap trap(ErrorChoice::kSkip, 3);
  two_.SetErrorTrap(&trap);
  EXPECT_THROW(two_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared), AbandonWork);
  EXPECT_EQ(trap.numbers, (std::vector<int>{kErrFileLocked, kErrFileLocked, kErrFileLocked}));

  // Once the holder lets go, the repeated request is granted.
  one_.LockDataFile(1, LockMode::kPosting);
  CountingTrap retry(ErrorChoice::kRetry);
  two_.SetErrorTrap(&retry);
  two_.OpenDataFile(1, 40, kPath, "J", LockMode::kShared);
  EXPECT_TRUE(retry.numbers.empty());
  one_.CloseDataFile(0);
  two_.LockDataFile(1, LockMode::kDeleting);
  EXPECT_EQ(two_.HeldLockMode(1), LockMode::kDeleting);
}

// A file held alone is read a large piece at a time; what this handle
// writes is read back, and once the file is shared again what another
// workstation wrote is.
TEST_F(SharedFilesTest, AFileHeldAloneReadsAheadAndSeesItsOwnWrites) {
  MakeFile("B", 40, 50, true);
  one_.OpenDataFile(1, 40, kPath, "B", LockMode::kAlone);
  one_.ReadRecord(1, 1);
  std::memset(one_.Buffer(1), 'M', 40);
  one_.WriteRecord(1, 30);
  std::vector<uint8_t> run(3 * 40, 'R');
  one_.WriteRecords(1, 31, 3, run.data());
  one_.ReadRecord(1, 30);
  EXPECT_EQ(one_.Buffer(1)[39], 'M');
  one_.ReadRecord(1, 33);
  EXPECT_EQ(one_.Buffer(1)[0], 'R');
  one_.LockDataFile(1, LockMode::kShared);
  two_.OpenDataFile(1, 40, kPath, "B", LockMode::kShared);
  two_.LockRecord(1, 20);
  std::memset(two_.Buffer(1), 'T', 40);
  two_.WriteRecord(1, 20);
  two_.UnlockRecord(1);
  one_.ReadRecord(1, 20);
  EXPECT_EQ(one_.Buffer(1)[0], 'T');
  int seen = 0;
  one_.ScanRecords(1, 1, one_.RecordCount(1), [&](int r, const uint8_t* record) {
    seen += r == 20 && record[0] == 'T' ? 1 : 0;
    seen += r == 31 && record[0] == 'R' ? 1 : 0;
    return r < 40;
  });
  EXPECT_EQ(seen, 2);
}

// A span of records is one lock: another workstation is refused every
// record in it and none outside, and gets them all once it is let go of.
TEST_F(SharedFilesTest, ARecordSpanIsHeldWholeAndLetGoWhole) {
  MakeFile("L", 40, 12, true);
  two_.SetLockPatience(std::chrono::milliseconds(0));
  one_.OpenDataFile(1, 40, kPath, "L", LockMode::kPosting);
  two_.OpenDataFile(1, 40, kPath, "L", LockMode::kPosting);
  one_.LockRecord(1, 6);  // the one LockRecord holds stays held
  ASSERT_TRUE(one_.KeepRecordSpan(1, 4, 9, false));
  for (int r = 4; r <= 9; ++r) EXPECT_THROW(two_.LockRecord(1, r), RunTimeError) << r;
  EXPECT_FALSE(two_.KeepRecordSpan(1, 9, 11, false));
  two_.LockRecord(1, 3);
  two_.LockRecord(1, 10);
  two_.UnlockRecord(1);
  one_.ReleaseKeptRecords(1);
  for (const int r : {4, 5, 7, 8, 9}) {
    two_.LockRecord(1, r);
    two_.UnlockRecord(1);
  }
  EXPECT_THROW(two_.LockRecord(1, 6), RunTimeError);
}

TEST_F(SharedFilesTest, RecordLocksKeepUpdatesApart) {
  one_.OpenDataFile(1, 40, kPath, "J", LockMode::kPosting);
  two_.OpenDataFile(1, 40, kPath, "J", LockMode::kPosting);
  one_.ReadRecord(1, 2);
  one_.LockRecord(1, 2);
  EXPECT_THROW(two_.LockRecord(1, 2), RunTimeError);
  two_.LockRecord(1, 1);
  std::memset(two_.Buffer(1), 'W', 40);
  two_.WriteRecord(1, 1);
  EXPECT_THROW(one_.LockRecord(1, 1), RunTimeError);
  two_.UnlockRecord(1);
  // The locked record is read again, so the other workstation's change is seen.
  one_.ReadRecord(1, 2);
  one_.LockRecord(1, 1);
  EXPECT_EQ(one_.Buffer(1)[0], 'W');
  // A file holds one record lock at a time: locking record 1 let go of 2.
  two_.LockRecord(1, 2);
  EXPECT_EQ(two_.LastRecord(1), 2);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Two workstations as two processes on real files, with a session
// directory for the lock-holder notes.
class WorkstationsTest : public ::testing::Test {
 protected:
  WorkstationsTest() : drives_(PosixEnv(), dir_.path()) {
    std::filesystem::create_directories(dir_ / "C/QM/DATA");
    std::filesystem::create_directories(dir_ / "SESSIONS");
    ::setenv("QM_SESSION", (dir_ / "SESSIONS/S1.SES").c_str(), 1);
    EXPECT_EQ(::pipe(ready_), 0);
    EXPECT_EQ(::pipe(release_), 0);
  }
  ~WorkstationsTest() override { ::unsetenv("QM_SESSION"); }

  // Workstation 3 holds CRT.GL6 alone while posting, until Release() (or
  // for `holdMs` milliseconds when positive).
  void StartHolder(int holdMs) {
    holder_ = ::fork();
    if (holder_ != 0) {
      char c = 0;
      ASSERT_EQ(::read(ready_[0], &c, 1), 1);
      return;
    }
    RecordFiles files(drives_, 3);
    files.SetActivity("posting the batch of RT");
    files.OpenDataFile(1, 60, kPath, "CRT.GL6", LockMode::kAlone);
    char c = 'r';
    if (::write(ready_[1], &c, 1) != 1) _exit(2);
    if (holdMs > 0) {
      ::usleep(static_cast<useconds_t>(holdMs) * 1000);
    } else if (::read(release_[0], &c, 1) != 1) {
      _exit(3);
    }
    files.CloseDataFile(0);
    _exit(0);
  }
  void Release() {
    char c = 'x';
    ASSERT_EQ(::write(release_[1], &c, 1), 1);
    int status = 0;
    ::waitpid(holder_, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  int Notes() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "SESSIONS"))
      n += entry.path().extension() == ".LCK" ? 1 : 0;
    return n;
  }

  TestDir dir_;
  DriveMap drives_;
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t holder_ = -1;
};

TEST_F(WorkstationsTest, ARefusedFileLockNamesItsHolder) {
  StartHolder(0);
  EXPECT_EQ(Notes(), 1);
  RecordFiles two(drives_, 2);
  two.SetLockPatience(std::chrono::milliseconds(0));
  std::string detail;
  try {
    two.OpenDataFile(1, 60, kPath, "CRT.GL6", LockMode::kShared);
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrFileLocked);
    detail = e.detail();
  }
  Release();
  const std::string program = program_invocation_short_name;
  EXPECT_EQ(detail.substr(0, detail.size() - 6),
            "in use at workstation 3 (" + program + ", posting the batch of RT, since ")
      << detail;
  EXPECT_EQ(Notes(), 0);  // let go with its lock
  two.OpenDataFile(1, 60, kPath, "CRT.GL6", LockMode::kShared);
}

// A lock another workstation holds only for a moment is waited out: the
// error trap is never asked.
TEST_F(WorkstationsTest, ALockHeldForAMomentIsWaitedOut) {
  StartHolder(100);
  CountingTrap trap(ErrorChoice::kAbandon);
  RecordFiles two(drives_, 2);
  two.SetErrorTrap(&trap);
  EXPECT_NO_THROW(two.OpenDataFile(1, 60, kPath, "CRT.GL6", LockMode::kShared));
  EXPECT_TRUE(trap.numbers.empty());
  int status = 0;
  ::waitpid(holder_, &status, 0);
}

}  // namespace
}  // namespace qm
