// QLG412 as a person runs it, through QM and the scripted terminal, on the
// demo installation: the menu program offers it; an account is added to the
// retailer's chart and another one looked up in the account inquiry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formats/ledger_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// The retailer chosen, then 1040 "Cash - Register Fund" added on F/S line 1
// with S/D code S, back at the program's menu.
constexpr const char* kAddCashRegisterFund =
    "2<ENTER>RT<ENTER>"
    "1<ENTER>1040<ENTER>Cash - Register Fund<ENTER>1<ENTER>s<ENTER><ENTER>"
    "<ENTER><ESC>";

class ChartMaintenanceProgramTest : public ::testing::Test {
 protected:
  ChartMaintenanceProgramTest() : install_(QM_BIN_DIR) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // The retailer's accounts, by number, as the ledger holds them now.
  std::vector<AccountRecord> Accounts() const {
    const std::string bytes = Installation::Slurp(install_.Path("C/QM/DATA/CRT0387.GL1"));
    std::vector<AccountRecord> out;
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= bytes.size(); at += kLedgerRecordLength) {
      const AccountRecord account = AccountRecord::From(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
      if (account.InUse()) out.push_back(account);
    }
    return out;
  }
  Installation install_;
};

TEST_F(ChartMaintenanceProgramTest, TheMenuProgramOffersIt) {
  const ProgramRun run = install_.Run("QM", {}, "");
  EXPECT_TRUE(run.Shows("QLG412   Chart of accounts maintenance, F/S line names, account inquiry")) << run.AllScreens();
}

TEST_F(ChartMaintenanceProgramTest, AddAnAccountAndInquireIntoAnother) {
  const std::vector<AccountRecord> before = Accounts();
  const ProgramRun run = install_.Run("QM", {"QLG412"},
                                      std::string(kAddCashRegisterFund) +
                                          // the inquiry into the operating account, left with ENTER
                                          "4<ENTER>1010<ENTER><ENTER><ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  const std::vector<AccountRecord> after = Accounts();
  ASSERT_EQ(after.size(), before.size() + 1) << run.AllScreens();
  bool added = false;
  for (size_t k = 0; k < after.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(after[k - 1].AccountNumber(), after[k].AccountNumber()) << "sorted";
    }
    if (after[k].AccountNumber() != "1040      ") continue;
    added = true;
    EXPECT_EQ(after[k].AccountName(), PadText("Cash - Register Fund", 30));
    EXPECT_EQ(after[k].FsLine(), 1);
    EXPECT_EQ(after[k].Balance(), 0);
  }
  EXPECT_TRUE(added) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Account Inquiry")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Cash - Operating Account")) << run.AllScreens();
}

TEST_F(ChartMaintenanceProgramTest, ChangesReportNamesThePeriodOnceAndCountsOneChange) {
  const ProgramRun run = install_.Run("QM", {"QLG412"},
                                      std::string(kAddCashRegisterFund) +
                                          // the changes report on the printer
                                          "5<ENTER>P<ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  int periodLines = 0;
  bool counted = false;
  for (const std::string& line : SplitLines(run.printed)) {
    if (line.find("Period 03/87") != std::string::npos) ++periodLines;
    if (line.find("End of Listing") != std::string::npos) {
      counted = true;
      EXPECT_EQ(line, " End of Listing: 1 change");
    }
  }
  // The page header names the period; the headings do not again.
  EXPECT_EQ(periodLines, 1) << run.printed;
  EXPECT_TRUE(counted) << run.printed;
}

}  // namespace
}  // namespace qm
