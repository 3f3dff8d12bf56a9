// QLG422 as a person runs it, through QM and the scripted terminal, on the
// demo installation: posting the retailer's batch, and a second workstation
// that finds the batch locked by the first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

// The rows of a screen.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  rows.resize(25);
  return rows;
}

// Every screen report of QLG422 for the retailer, read screen by screen:
// each full screen waits with the headings at the top, and the screens
// together show every line of the report once, in order.
TEST_F(BatchProgramTest, ScreenReportsOfTheDemoClientReadScreenByScreen) {
  const std::string ledger = Data("CRT0387.GL1");
  std::vector<std::string> accounts;
  for (size_t at = 128; at + 128 <= ledger.size(); at += 128) {
    const AccountRecord a = AccountRecord::From(reinterpret_cast<const uint8_t*>(ledger.data()) + at);
    if (a.Status() > 0) {
      std::string number = a.AccountNumber();
      number.erase(number.find_last_not_of(' ') + 1);
      accounts.push_back(number);
    }
  }
  const int batchLines = static_cast<int>(Data("CRT.GL6").size() / 60) - 1;  // less the end marker
  ASSERT_GT(accounts.size(), 40u);
  ASSERT_GT(batchLines, 19);
  constexpr int kRows = 19;  // rows 5 to 23 below the headings
  // A pause before each line that finds the screen full.
  const auto pauses = [](int lines) { return (lines - 1) / kRows; };
  const auto enters = [&pauses](int lines) {
    std::string keys;
    for (int k = 0; k < pauses(lines); ++k) keys += "<ENTER>";
    return keys;
  };
  struct Case {
    std::string name, keys, heading, endPrompt;
    std::vector<std::string> items;  // the first word of each line, in order
  };
  std::vector<std::string> lineNumbers;
  for (int k = 1; k <= batchLines; ++k) lineNumbers.push_back(std::to_string(k));
  const int tbLines = static_cast<int>(accounts.size()) + 6;
  const int listingLines = batchLines + 3;
  const std::vector<Case> cases = {
      {"Y-T-D trial balance", "3<ENTER>RT<ENTER><ENTER>" + enters(tbLines) + "<ENTER><ESC>",
       " Account #           Account Name", "Press ENTER to return to the SubMenu :", accounts},
      {"Period trial balance", "3<ENTER>RT<ENTER>1<ENTER>" + enters(tbLines) + "<ENTER><ESC>",
       " Account #           Account Name", "Press ENTER to return to the SubMenu :", accounts},
      {"batch listing", "5<ENTER>RT<ENTER>N<ENTER>N<ENTER><ENTER>" + enters(listingLines) + "<ENTER>",
       " Line    Date       Description", "Press ENTER to return to the menu :", lineNumbers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = install_.Run("QM", {"QLG422"}, c.keys);
    std::vector<std::string> shown;
    int paused = 0;
    bool ended = false;
    for (const std::string& screen : run.screens) {
      const std::vector<std::string> rows = Rows(screen);
      const bool pause = rows[24].rfind("Press ENTER to continue, F3 to stop", 0) == 0;
      int endRow = -1;
      for (int r = 5; r < 25; ++r)
        if (rows[static_cast<size_t>(r)].rfind(c.endPrompt, 0) == 0) endRow = r;
      if (!pause && endRow < 0) continue;
      EXPECT_EQ(rows[3].rfind(c.heading, 0), 0u) << screen;
      paused += pause;
      ended = ended || endRow >= 0;
      for (int r = 5; r < (pause ? 24 : endRow); ++r) {
        std::istringstream words(rows[static_cast<size_t>(r)]);
        std::string first;
        if (words >> first) shown.push_back(first);
      }
    }
    EXPECT_TRUE(ended) << run.AllScreens();
    EXPECT_EQ(paused, pauses(c.name == "batch listing" ? listingLines : tbLines));
    // Account numbers (or line numbers) in order, with the rules and totals
    // between and after them.
    std::vector<std::string> items;
    for (const std::string& w : shown)
      if (std::find(c.items.begin(), c.items.end(), w) != c.items.end()) items.push_back(w);
    EXPECT_EQ(items, c.items) << run.AllScreens();
  }
}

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

// A damaged data file is named in the error dialog (file, record, what is
// wrong) before any work starts on it; abandoning goes back to the menu and
// the file stays as it was.
TEST_F(BatchProgramTest, DamagedFilesAreNamedBeforeAnyWork) {
  const struct Case {
    const char* name;
    const char* file;
    std::function<void(std::string&)> damage;
    const char* keys;
    std::vector<std::string> shown;
  } cases[] = {
      {"ledger 5 bytes short",
       "C/QM/DATA/CRT0387.GL1",
       [](std::string& b) { b.resize(b.size() - 5); },
       "3<ENTER>RT<ENTER>A",
       {"File: C:\\QM\\DATA\\CRT0387.GL1", "CRT0387.GL1 - record 83: the file ends 5"}},
      {"control file 3 bytes short",
       "C/QM/CONTROL.GL0",
       [](std::string& b) { b.resize(b.size() - 3); },
       "3<ENTER>A",
       {"File: C:\\QM\\CONTROL.GL0", "CONTROL.GL0 - record 4: the file ends 3"}},
      {"0xFF bytes as a batch amount",
       "C/QM/DATA/CRT.GL6",
       [](std::string& b) { b.replace(6 * 60 + 47, 8, std::string(8, '\xFF')); },
       "4<ENTER>RT<ENTER>A",
       {"File: C:\\QM\\DATA\\CRT.GL6", "CRT.GL6 - record 7: batch line 7: the",
        "amount 0xFFFFFFFFFFFFFFFF is not an amount"}},
  };
  for (const Case& c : cases) {
    std::string bytes = Installation::Slurp(install_.Path(c.file));
    const std::string before = bytes;
    c.damage(bytes);
    std::ofstream(install_.Path(c.file), std::ios::binary | std::ios::trunc) << bytes;
    const ProgramRun run = install_.Run("QM", {"QLG422"}, c.keys);
    EXPECT_TRUE(run.Shows("Error 203: Data file damaged")) << c.name << run.AllScreens();
    for (const std::string& text : c.shown) EXPECT_TRUE(run.Shows(text)) << c.name << ": " << text << run.AllScreens();
    EXPECT_FALSE(run.Shows("The General Ledger has been updated.")) << c.name;
    EXPECT_EQ(Installation::Slurp(install_.Path(c.file)), bytes) << c.name;
    std::ofstream(install_.Path(c.file), std::ios::binary | std::ios::trunc) << before;
  }
}

// A batch whose lines do not balance is posted only when the user says so;
// ENTER leaves it unposted.
TEST_F(BatchProgramTest, AnUnbalancedBatchAsksBeforePosting) {
  std::string batch = Data("CRT.GL6");
  ASSERT_GE(batch.size(), 120u);
  BatchLine first = BatchLine::From(reinterpret_cast<const uint8_t*>(batch.data()));
  first.SetAmount(first.Amount() + 100);
  first.To(reinterpret_cast<uint8_t*>(batch.data()));
  {
    std::ofstream out(install_.Path("C/QM/DATA/CRT.GL6"), std::ios::binary | std::ios::trunc);
    out << batch;
  }
  const ProgramRun declined = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER><ENTER>");
  EXPECT_TRUE(declined.Shows("The lines to be posted do not balance: they sum to $100.00.")) << declined.AllScreens();
  EXPECT_TRUE(declined.Shows("Do you want to post the batch anyway (Y/N, ENTER = N) ?"));
  EXPECT_NE(declined.LastScreen().find("Your choice :"), std::string::npos) << declined.LastScreen();
  EXPECT_EQ(Data("CRT.GL6"), batch);
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CRT0387.GL2")));

  const ProgramRun posted = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER>Y<ENTER>N<ENTER><ENTER><ENTER>N<ENTER>");
  EXPECT_TRUE(posted.Shows("The General Ledger has been updated.")) << posted.AllScreens();
  EXPECT_FALSE(Data("CRT0387.GL2").empty());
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
    close(ready[0]);
    close(release[1]);
    try {
      DriveMap drives(PosixEnv(), install_.home());
      RecordFiles files(drives, 1);
      files.OpenDataFile(kBatchFile, kBatchRecordLength, "C:\\QM\\DATA\\", "CRT.GL6", LockMode::kAlone);
      char c = 'r';
      if (write(ready[1], &c, 1) != 1) _exit(2);
      if (read(release[0], &c, 1) != 1) _exit(3);
    } catch (...) {
      _exit(4);
    }
    _exit(0);
  }
  // Only the holder keeps the ends it writes and reads: a holder that dies
  // before it is ready ends the wait below instead of hanging the test.
  close(ready[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1) << "the holder ended before it held the batch";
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
