// QLG425 as a person runs it, through QM and the scripted terminal, on the
// demo installation: both demo statements imported into the retailer's
// batch, the first imported again (its rows shown as duplicates, nothing
// added), a statement with two equal genuine rows (both kept), and the
// batch posted with QLG422: every row's amount reaches the ledger and the
// journal once.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "bankimport/bank_profile.h"
#include "bankimport/file_slots.h"
#include "bankimport/row_fingerprint.h"
#include "bankimport/statement_rows.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

class BankImportProgramTest : public ::testing::Test {
 protected:
  BankImportProgramTest() : install_(QM_BIN_DIR) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Data(const std::string& name) const { return Installation::Slurp(install_.Path("C/QM/DATA/" + name)); }
  std::vector<StatementRow> Rows(const std::string& file, const std::string& profile) const {
    const ProfilesRead profiles = ParseBankProfiles(Installation::Slurp(install_.Path("C/QM/BANKPROF.TXT")));
    const BankProfile* p = FindProfile(profiles.profiles, profile);
    EXPECT_NE(p, nullptr) << profile;
    const StatementRead read = ReadStatement(Installation::Slurp(install_.Path("C/QM/" + file)), *p);
    EXPECT_TRUE(read.ok()) << read.error;
    return read.rows;
  }
  // The keys of one import from QLG425's menu: the profile, the file, the
  // preview's choices, the answer to "Write these lines to the batch ?".
  static std::string Import(int profile, const std::string& file, const std::string& choices) {
    return "2<ENTER>" + std::to_string(profile) + "<ENTER>C:\\QM\\" + file + "<ENTER>" + choices;
  }
  double Balance(const std::string& account) const {
    const std::string ledger = Data("CRT0387.GL1");
    for (size_t at = 128; at + 128 <= ledger.size(); at += 128) {
      const AccountRecord a = AccountRecord::From(reinterpret_cast<const uint8_t*>(ledger.data()) + at);
      if (a.InUse() && TrimBlanks(a.AccountNumber()) == account) return a.Balance();
    }
    ADD_FAILURE() << "no account " << account;
    return 0;
  }
  Installation install_;
};

// Offered after the programs users already know by their numbers, which
// stay what they were (QLG414 is 8, QLG4DOS 12).
TEST_F(BankImportProgramTest, TheMenuProgramOffersItAfterTheOthers) {
  const ProgramRun run = install_.Run("QM", {}, "");
  EXPECT_TRUE(run.Shows(" 1.  QLG422")) << run.AllScreens();
  EXPECT_TRUE(run.Shows(" 8.  QLG414")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("12.  QLG4DOS")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("13.  QLG425   Bank statement import into the batch")) << run.AllScreens();
}

TEST_F(BankImportProgramTest, ImportReimportTwinRowsAndPost) {
  {
    std::ofstream twins(install_.Path("C/QM/TWINS.CSV"));
    twins << "Date,Description,Amount,Reference\n"
             "03/25/1987,HARDWARE WHOLESALE,-19.99,\n"
             "03/25/1987,HARDWARE WHOLESALE,-19.99,\n";
  }
  const size_t linesBefore = Data("CRT.GL6").size() / 60 - 1;
  // The demo's own batch posts to the cash accounts too.
  double cashBefore = Balance("1010"), savingsBefore = Balance("1030");
  const std::string demoBatch = Data("CRT.GL6");
  for (size_t at = 0; at + 60 < demoBatch.size(); at += 60) {
    const BatchLine line = BatchLine::From(reinterpret_cast<const uint8_t*>(demoBatch.data()) + at);
    if (line.LineAccount() == "1010      ") cashBefore += line.Amount();
    if (line.LineAccount() == "1030      ") savingsBefore += line.Amount();
  }
  const ProgramRun run =
      install_.Run("QM", {"QLG425"},
                   "2<ENTER>RT<ENTER>1<ENTER>C:\\QM\\RT-USBNK.CSV<ENTER>1<ENTER>Y<ENTER><ENTER>" +
                       Import(2, "RT-EUBNK.CSV", "1<ENTER>Y<ENTER><ENTER>") +
                       // The first statement again: every row a duplicate; left out, nothing is added.
                       Import(1, "RT-USBNK.CSV", "3<ENTER>1<ENTER>Y<ENTER><ENTER>") +
                       Import(1, "TWINS.CSV", "1<ENTER>Y<ENTER><ENTER>"));
  EXPECT_EQ(run.exitCode, 98) << run.output;
  EXPECT_TRUE(run.Shows("24 lines were added to the batch, lines 36 to 59.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("8 lines were added to the batch, lines 60 to 67."));
  EXPECT_TRUE(run.Shows("Marks: D a duplicate of an earlier import (12)"));
  EXPECT_TRUE(run.Shows("No lines were added to the batch."));
  EXPECT_TRUE(run.Shows("4 lines were added to the batch, lines 68 to 71."));
  const std::vector<StatementRow> us = Rows("RT-USBNK.CSV", "First Federal (US)");
  const std::vector<StatementRow> eu = Rows("RT-EUBNK.CSV", "Banque Europa (EU)");
  const std::vector<StatementRow> twins = Rows("TWINS.CSV", "First Federal (US)");
  EXPECT_EQ(Data("CRT.GL6").size() / 60 - 1, linesBefore + 2 * (us.size() + eu.size() + twins.size()));

  const ProgramRun posted = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER>Y<ENTER>N<ENTER>");
  EXPECT_TRUE(posted.Shows("There were no rejected transactions.")) << posted.AllScreens();

  // Each row's cash pair is in the journal as often as the files hold the
  // row (the two 7-ELEVEN rows and the two wholesale rows twice), and the
  // cash accounts moved by the rows' sums.
  DriveMap drives(PosixEnv(), install_.home());
  RecordFiles files(drives, 0);
  files.OpenDataFile(kJournalFile, kJournalRecordLength, "C:\\QM\\DATA\\", "CRT0387.GL2", LockMode::kShared);
  const std::map<std::string, int> cash = JournalCashKeys(files, kJournalFile, "1010");
  const std::map<std::string, int> savings = JournalCashKeys(files, kJournalFile, "1030");
  files.CloseDataFile(0);
  std::map<std::string, int> expectCash, expectSavings;
  int64_t cashSum = 0, savingsSum = 0;
  for (const auto* rows : {&us, &twins})
    for (const StatementRow& r : *rows) {
      ++expectCash[JournalKey(JournalEntry::CompactDate(r.date.BatchText()), BatchDescription(r), r.cents)];
      cashSum += r.cents;
    }
  for (const StatementRow& r : eu) {
    ++expectSavings[JournalKey(JournalEntry::CompactDate(r.date.BatchText()), BatchDescription(r), r.cents)];
    savingsSum += r.cents;
  }
  for (const auto& [key, n] : expectCash) EXPECT_EQ(cash.count(key) ? cash.at(key) : 0, n) << key;
  for (const auto& [key, n] : expectSavings) EXPECT_EQ(savings.count(key) ? savings.at(key) : 0, n) << key;
  EXPECT_EQ(expectCash.at(JournalKey("032087", "7-ELEVEN 2231", -799)), 2);
  EXPECT_EQ(expectCash.at(JournalKey("032587", "HARDWARE WHOLESALE", -1999)), 2);
  EXPECT_NEAR(Balance("1010") - cashBefore, static_cast<double>(cashSum) / 100, 0.001);
  EXPECT_NEAR(Balance("1030") - savingsBefore, static_cast<double>(savingsSum) / 100, 0.001);
}

}  // namespace
}  // namespace qm
