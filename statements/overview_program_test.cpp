// QLG414's overview of the clients on the demo installation, through the
// scripted terminal: every client of the register, or a typed list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "formats/ledger_file.h"
#include "formats/report_file.h"
#include "frame/program_harness.h"
#include "records/picture.h"
#include "statements/statements_program.h"

namespace qm {
namespace {

const std::string kBin = QM_BIN_DIR;

// The menu's options by their texts, whatever options come before them.
std::string Option(const std::string& text) {
  const auto& options = StatementsProgram().options;
  for (size_t k = 0; k < options.size(); ++k)
    if (options[k].text == text) return std::to_string(k + 1) + "<ENTER>";
  ADD_FAILURE() << "no option " << text;
  return "";
}
const std::string kOverview = Option("Print Overview of Clients");
const std::string kReturnToMenu = Option("Return to Program Menu");

class OverviewProgramTest : public ::testing::Test {
 protected:
  OverviewProgramTest() : install_(kBin) {
    install_.SetEnv("QM_DATE", "03/15/26");
    const std::string command = kBin + "/gltool demo '" + install_.home() + "' --date 03/15/26 --force >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // The year's net income of a client as its ledger holds it: the
  // income-statement accounts' balances, negated.
  double YearNetIncome(const std::string& designation) {
    const std::string bytes = Installation::Slurp(install_.Path("C/QM/DATA/C" + designation + "0326.GL1"));
    const LedgerHeader header = LedgerHeader::From(reinterpret_cast<const uint8_t*>(bytes.data()));
    double sum = 0;
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= bytes.size(); at += kLedgerRecordLength) {
      const AccountRecord a = AccountRecord::From(reinterpret_cast<const uint8_t*>(bytes.data() + at));
      if (a.InUse() && !a.IsBalanceSheet(header.FirstIncomeStatementLine())) sum += a.Balance();
    }
    return -sum;
  }

  // The printed line of a client ("RT  Harbor Street ...", after the
  // page's margin).
  static std::string LineOf(const std::string& printed, const std::string& designation) {
    for (const std::string& line : SplitLines(printed)) {
      const size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, designation.size() + 2, designation + "  ") == 0)
        return line;
    }
    return "";
  }

  Installation install_;
};

TEST_F(OverviewProgramTest, EveryClientOfTheRegisterWithItsVerdictAndTheTotal) {
  // The law practice's report file holds its cash alone; the manufacturer
  // has no ledger for the month.
  ReportLineRecord cash = ReportLineRecord::Blank(1, 1, kLineFsRange);
  cash.SetText(report_fields::kData, "1");
  std::ofstream(install_.Path("C/QM/DATA/CPP.GL5"), std::ios::binary)
      .write(reinterpret_cast<const char*>(cash.bytes.data()), static_cast<std::streamsize>(cash.bytes.size()));
  const double retailIncome = YearNetIncome("RT");
  ASSERT_EQ(std::remove(install_.Path("C/QM/DATA/CMF0326.GL1").c_str()), 0);

  const ProgramRun run = install_.Run("QM", {"QLG414"}, kOverview + "1<ENTER>P<ENTER>" + kReturnToMenu);
  ASSERT_TRUE(run.Shows("Print Overview of Clients")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("All Clients")) << run.AllScreens();
  const std::string& printed = run.printed;
  EXPECT_NE(printed.find("Overview of Clients"), std::string::npos) << printed;
  EXPECT_NE(printed.find("For the period ended March 31, 2026 (03/26), run 03/15/26"), std::string::npos) << printed;
  const std::string retail = LineOf(printed, "RT");
  EXPECT_NE(retail.find("  ok"), std::string::npos) << printed;
  std::string income = FormatPicture("##,###,###.##", retailIncome);
  income = income.substr(income.find_first_not_of(' '));
  EXPECT_NE(retail.find(" " + income + " "), std::string::npos) << income << "\n" << retail;
  EXPECT_NE(LineOf(printed, "PP").find("does not foot: "), std::string::npos) << printed;
  EXPECT_NE(LineOf(printed, "PP").find(" accounts on no line"), std::string::npos) << printed;
  EXPECT_NE(LineOf(printed, "MF").find("no ledger for 0326"), std::string::npos) << printed;
  EXPECT_NE(printed.find("3 clients, 1 ok"), std::string::npos) << printed;
}

TEST_F(OverviewProgramTest, SelectedClientsTypedOneByOne) {
  const ProgramRun run = install_.Run("QM", {"QLG414"},
                                      kOverview +
                                          "2<ENTER>"
                                          "MF<ENTER>"
                                          "QQ<ENTER><ENTER>"  // no such client
                                          "RT<ENTER><F2><ENTER>"
                                          "P<ENTER>" +
                                          kReturnToMenu);
  EXPECT_TRUE(run.Shows("What is the COMPANY number ?")) << run.AllScreens();
  EXPECT_TRUE(run.Shows(">> QQ is not a client of the register")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("  2) RT")) << run.AllScreens();
  const std::string manufacturer = LineOf(run.printed, "MF");
  const std::string retail = LineOf(run.printed, "RT");
  ASSERT_FALSE(manufacturer.empty()) << run.printed;
  ASSERT_FALSE(retail.empty()) << run.printed;
  EXPECT_LT(run.printed.find(manufacturer), run.printed.find(retail)) << "in the order typed";
  EXPECT_TRUE(LineOf(run.printed, "PP").empty()) << run.printed;
  EXPECT_NE(run.printed.find("2 clients, 2 ok"), std::string::npos) << run.printed;
}

}  // namespace
}  // namespace qm
