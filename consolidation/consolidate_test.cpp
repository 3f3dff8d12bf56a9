// Replacing the consolidated ledger: a crash or an error at any operation
// leaves the previous ledger or the whole new one.
#include "consolidation/consolidate.h"

#include <gtest/gtest.h>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

constexpr const char* kTarget = "/h/C/QM/DATA/C550387.GL1";
constexpr const char* kTemporary = "/h/C/QM/DATA/C550387.TMP";

const std::vector<uint8_t> kOld(3 * 128, 'o');
const std::vector<uint8_t> kNew(5 * 128, 'n');

long OperationsOfAReplace() {
  MemFileEnv env;
  env.SetContents(kTarget, kOld);
  FaultFileEnv counter(env);
  ReplaceFileDurably(counter, kTemporary, kTarget, kNew);
  EXPECT_EQ(env.Contents(kTarget), kNew);
  EXPECT_FALSE(env.Exists(kTemporary));
  return counter.operations();
}

TEST(ReplaceFileDurablyTest, ACrashAnywhereLeavesTheOldLedgerOrTheNewOne) {
  const long operations = OperationsOfAReplace();
  ASSERT_GE(operations, 3);  // at least the write, the sync and the rename
  for (long n = 1; n <= operations; ++n) {
    for (const size_t torn : {size_t{0}, size_t{200}}) {
      MemFileEnv env;
      env.SetContents(kTarget, kOld);
      // A temporary file left by an earlier crash, longer than the new one.
      env.SetContents(kTemporary, std::vector<uint8_t>(9 * 128, 't'));
      FaultFileEnv faulty(env);
      faulty.CrashAt(n, torn);
      EXPECT_THROW(ReplaceFileDurably(faulty, kTemporary, kTarget, kNew), SimulatedCrash);
      env.Crash();
      const std::vector<uint8_t> after = env.Contents(kTarget);
      EXPECT_TRUE(after == kOld || after == kNew)
          << "crash at operation " << n << ", torn " << torn << ": a ledger of " << after.size() << " bytes";
      // Done again after the crash, the replacement is whole.
      ReplaceFileDurably(env, kTemporary, kTarget, kNew);
      EXPECT_EQ(env.Contents(kTarget), kNew);
    }
  }
}

TEST(ReplaceFileDurablyTest, AnErrorAnywhereLeavesTheOldLedgerAndNoTemporaryFile) {
  const long operations = OperationsOfAReplace();
  for (long n = 1; n <= operations; ++n) {
    MemFileEnv env;
    env.SetContents(kTarget, kOld);
    FaultFileEnv faulty(env);
    faulty.FailAt(n, kErrDiskFull);
    try {
      ReplaceFileDurably(faulty, kTemporary, kTarget, kNew);
      ADD_FAILURE() << "no error at operation " << n;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), kErrDiskFull);
    }
    EXPECT_EQ(env.Contents(kTarget), kOld) << "error at operation " << n;
    EXPECT_FALSE(env.Exists(kTemporary)) << "error at operation " << n;
  }
}

}  // namespace
}  // namespace qm
