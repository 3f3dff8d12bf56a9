// QLG422 as a person runs it, through QM and the scripted terminal, on the
// demo installation: posting the retailer's batch, and a second workstation
// that finds the batch locked by the first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "formats/batch_file.h"
#include "formats/ledger_file.h"
#include "frame/program_harness.h"
#include "records/record_file.h"

namespace qm {
namespace {

class BatchProgramTest : public ::testing::Test {
 protected:
  BatchProgramTest() : install_(QM_BIN_DIR) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Data(const std::string& name) const { return Installation::Slurp(install_.Path("C/QM/DATA/" + name)); }
  Installation install_;
};

TEST_F(BatchProgramTest, PostingTheDemoBatchFromTheMenu) {
  const std::string batchBefore = Data("CRT.GL6");
  ASSERT_FALSE(batchBefore.empty());
  // Option 4 for RT: no printout, keep the batch file.
  // The listing pauses at each full screen (two of them for the demo batch).
  const ProgramRun run = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER>N<ENTER><ENTER><ENTER>N<ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  EXPECT_TRUE(run.Shows("The General Ledger has been updated.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("There were no rejected transactions."));
  const std::string batch = Data("CRT.GL6");
  ASSERT_EQ(batch.size(), batchBefore.size());
  for (size_t r = 0; r + 60 < batch.size(); r += 60) EXPECT_EQ(batch[r + 55], 'Y') << "line " << r / 60 + 1;
  EXPECT_FALSE(Data("CRT0387.GL2").empty());
  // The ledger still balances and carries the posting date.
  const std::string ledger = Data("CRT0387.GL1");
  double sum = 0;
  for (size_t at = 128; at + 128 <= ledger.size(); at += 128) {
    const AccountRecord a = AccountRecord::From(reinterpret_cast<const uint8_t*>(ledger.data()) + at);
    if (a.InUse()) sum += a.Balance();
  }
  EXPECT_NEAR(sum, 0, 0.005);
  EXPECT_EQ(ledger.substr(44, 8), "03/15/87");
}

// A second process holds the batch as entry does (lock mode 7); a
// workstation that tries to post it meanwhile gets the lock error dialog
// and, abandoning, changes nothing.
TEST_F(BatchProgramTest, ASecondWorkstationFindsTheBatchLocked) {
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    DriveMap drives(PosixEnv(), install_.home());
    RecordFiles files(drives, 1);
    files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\QM\\DATA\\", "CRT.GL6", 7);
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const std::string batchBefore = Data("CRT.GL6");
  install_.SetEnv("QM_USER", "2");
  const ProgramRun run = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER>A");
  c = 'x';
  ASSERT_EQ(write(release[1], &c, 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(run.Shows("Error 210: File is locked by another workstation")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("CRT.GL6"));
  EXPECT_NE(run.LastScreen().find("Your choice :"), std::string::npos) << run.LastScreen();
  EXPECT_EQ(Data("CRT.GL6"), batchBefore);
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CRT0387.GL2")));
}

}  // namespace
}  // namespace qm
