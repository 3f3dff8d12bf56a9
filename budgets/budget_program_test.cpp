// QLG417 as a person runs it, through QM and the scripted terminal, on the
// demo installation: the menu program offers it; a budget is deleted, set up
// again, changed and replicated, and printed.
#include <gtest/gtest.h>

#include "formats/budget_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

class BudgetProgramTest : public ::testing::Test {
 protected:
  BudgetProgramTest() : install_(QM_BIN_DIR) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::vector<BudgetRecord> Budgets() const {
    const std::string bytes = Installation::Slurp(install_.Path("C/QM/DATA/CRT.GL9"));
    std::vector<BudgetRecord> out;
    for (size_t at = 0; at + kBudgetRecordLength <= bytes.size(); at += kBudgetRecordLength)
      out.push_back(BudgetRecord::From(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return out;
  }
  Installation install_;
};

TEST_F(BudgetProgramTest, TheMenuProgramOffersIt) {
  const ProgramRun run = install_.Run("QM", {}, "");
  EXPECT_TRUE(run.Shows("QLG417   Budgets and budget reports")) << run.AllScreens();
}

TEST_F(BudgetProgramTest, DeleteSetUpChangeAndPrintABudget) {
  const std::vector<BudgetRecord> before = Budgets();
  const ProgramRun run = install_.Run("QM", {"QLG417"},
                                      "2<ENTER>RT<ENTER>"
                                      // delete the advertising budget, then set it up again: 500.00 in January
                                      "3<ENTER>6300<ENTER>Y<ENTER><ENTER>"
                                      "1<ENTER>6300<ENTER>50000<ENTER><F2><ENTER><ENTER>"
                                      // change: February 600.00, replicated into March to December
                                      "<ENTER>6300<ENTER>2<ENTER>60000<ENTER><F2><ENTER><ENTER><ESC>"
                                      // the maintenance report of the 6000s, on the printer (the demo prints
                                      // one column in from the margin)
                                      "3<ENTER>6000<ENTER>6999<ENTER>P<ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  const std::vector<BudgetRecord> after = Budgets();
  ASSERT_EQ(after.size(), before.size() + 1) << "a deletion leaves a marker; the new budget one more record";
  EXPECT_TRUE(after.back().IsDeletionMarker());
  BudgetRecord advertising;
  for (const BudgetRecord& b : after)
    if (b.BudgetAccount() == "6300      ") advertising = b;
  EXPECT_EQ(advertising.BudgetName(), PadText("Advertising", 30));
  EXPECT_EQ(advertising.MonthBudget(1), 500);
  for (int m = 2; m <= 12; ++m) EXPECT_EQ(advertising.MonthBudget(m), 600) << m;
  for (size_t k = 1; k < after.size(); ++k)
    EXPECT_LT(after[k - 1].BudgetAccount(), after[k].BudgetAccount()) << "sorted";

  EXPECT_NE(run.printed.find("Budget Maintenance Report"), std::string::npos) << run.printed;
  EXPECT_NE(run.printed.find(" 6300      \n  Advertising"), std::string::npos) << run.printed;
  EXPECT_NE(run.printed.find("*** TOTALS :"), std::string::npos);
  EXPECT_EQ(run.printed.find("5000      "), std::string::npos) << "outside the range";
}

}  // namespace
}  // namespace qm
