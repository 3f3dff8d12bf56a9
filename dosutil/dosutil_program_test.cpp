// QLG4DOS run through QM, as a person runs it: the commands it queues are
// carried out once the program has ended, and the suite starts again.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/program_harness.h"

namespace qm {
namespace {

TEST(DosUtilitiesRun, AQueuedChkdskRunsAfterTheProgramAndTheMenuFollows) {
  Installation inst(QM_BIN_DIR);
  std::filesystem::create_directories(inst.Path("C/QM/DATA"));
  const ProgramRun run = inst.Run("QM", {"QLG4DOS"}, "1<ENTER>5<ENTER>4<ENTER>c<ENTER><ENTER>");
  // The batch's lines go to standard output; PAUSE takes the last ENTER.
  EXPECT_NE(run.output.find("> CHKDSK C:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Drive C: is the directory " + inst.Path("C")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Press any key to continue . . ."), std::string::npos) << run.output;
  // "LOADER" starts the suite again with the menu program.
  EXPECT_NE(run.LastScreen().find("QLG4 4.00"), std::string::npos) << run.LastScreen();
}

}  // namespace
}  // namespace qm
