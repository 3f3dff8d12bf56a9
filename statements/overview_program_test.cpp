// The overview of the clients on the demo installation: QLG414's through
// the scripted terminal (every client of the register, or a typed list),
// and gltool's as a PDF beside the statements as CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "formats/ledger_file.h"
#include "formats/ledger_test_util.h"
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
  // The menu counts from 1 and the vector from 0, so the third option gives "3<ENTER>".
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
    // The same date goes to the demo data and to the programs run on it, so both work on period
    // 0326.
    install_.SetEnv("QM_DATE", "03/15/26");
    const std::string command = kBin + "/gltool demo '" + install_.home() + "' --date 03/15/26 --force >/dev/null";
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // The year's net income of a client as its ledger holds it: the
  // income-statement accounts' balances, negated.
  double YearNetIncome(const std::string& designation) {
    return YearNetIncomeOf(Installation::Slurp(install_.Path("C/QM/DATA/C" + designation + "0326.GL1")));
  }

  // The printed line of a client ("RT  Harbor Street ...", after the
  // page's margin; the PDF's text has one blank between).
  static std::string LineOf(const std::string& printed, const std::string& designation) {
    for (const std::string& line : SplitLines(printed)) {
      const size_t start = line.find_first_not_of(' ');
      // The blank is part of the comparison, so a designation matches only as a whole word: for "
      // RT  Harbor" the three characters "RT " are compared from position 2.
      if (start != std::string::npos && line.compare(start, designation.size() + 1, designation + " ") == 0)
        return line;
    }
    return "";
  }

  std::string Run(const std::string& command, int* code) {
    const std::string out = install_.Path("gltool.out");
    // Standard output is redirected first and standard error joined to it, so both reach the file.
    // Each call overwrites that file; earlier output survives only in the string returned.
    const int status =
        std::system(("QM_DATE=03/15/26 QM_HOME='" + install_.home() + "' " + command + " >'" + out + "' 2>&1").c_str());
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return Installation::Slurp(out);
  }

  Installation install_;
};

// Sets up three different verdicts in one report: RT stays good, PP does not foot and MF has no
// ledger. That is why the total is 3 clients with 1 ok.
TEST_F(OverviewProgramTest, EveryClientOfTheRegisterWithItsVerdictAndTheTotal) {
  // The law practice's report file holds its cash alone; the manufacturer
  // has no ledger for the month.
  ReportLineRecord cash = ReportLineRecord::Blank(1, 1, kLineFsRange);
  cash.SetText(report_fields::kData, "1");
  // Opening the stream truncates the file, so this record becomes the whole report file. The
  // temporary stream closes at the end of the statement, which puts the bytes on disk before the
  // program runs.
  std::ofstream(install_.Path("C/QM/DATA/CPP.GL5"), std::ios::binary)
      .write(reinterpret_cast<const char*>(cash.bytes.data()), static_cast<std::streamsize>(cash.bytes.size()));
  const double retailIncome = YearNetIncome("RT");
  // The run depends on this file being gone, so a failed removal stops the test.
  ASSERT_EQ(std::remove(install_.Path("C/QM/DATA/CMF0326.GL1").c_str()), 0);

  // The "1" picks All Clients, the first of the overview's two choices.
  const ProgramRun run = install_.Run("QM", {"QLG414"}, kOverview + "1<ENTER>P<ENTER>" + kReturnToMenu);
  ASSERT_TRUE(run.Shows("Print Overview of Clients")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("All Clients")) << run.AllScreens();
  const std::string& printed = run.printed;
  EXPECT_NE(printed.find("Overview of Clients"), std::string::npos) << printed;
  EXPECT_NE(printed.find("For the period ended March 31, 2026 (03/26), run 03/15/26"), std::string::npos) << printed;
  const std::string retail = LineOf(printed, "RT");
  EXPECT_NE(retail.find("  ok"), std::string::npos) << printed;
  std::string income = FormatPicture("##,###,###.##", retailIncome);
  // The picture pads on the left; the padding is cut so that the amount can be searched for with
  // one blank on either side. Those blanks keep 1,234.56 from matching inside 11,234.56.
  income = income.substr(income.find_first_not_of(' '));
  EXPECT_NE(retail.find(" " + income + " "), std::string::npos) << income << "\n" << retail;
  EXPECT_NE(LineOf(printed, "PP").find("does not foot: "), std::string::npos) << printed;
  EXPECT_NE(LineOf(printed, "PP").find(" accounts on no line"), std::string::npos) << printed;
  EXPECT_NE(LineOf(printed, "MF").find("no ledger for 0326"), std::string::npos) << printed;
  EXPECT_NE(printed.find("3 clients, 1 ok"), std::string::npos) << printed;
}

TEST_F(OverviewProgramTest, SelectedClientsTypedOneByOneAndTheClientChosenBeforeStays) {
  // The law practice's standard statements first: it stays the client.
  const std::string keys = "3<ENTER>PP<ENTER><ENTER>Y<ENTER>P<ENTER>" + kOverview +
                           "2<ENTER>"
                           "MF<ENTER>"
                           "QQ<ENTER><ENTER>"  // no such client
                           "RT<ENTER><F2><ENTER>"
                           "P<ENTER>" +
                           kReturnToMenu;
  const ProgramRun run = install_.Run("QM", {"QLG414"}, keys);
  EXPECT_TRUE(run.Shows("What is the COMPANY number ?")) << run.AllScreens();
  EXPECT_TRUE(run.Shows(">> QQ is not a client of the register")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("  2) RT")) << run.AllScreens();
  const std::string manufacturer = LineOf(run.printed, "MF");
  const std::string retail = LineOf(run.printed, "RT");
  // An empty line would be found at position 0 and make the order check below meaningless, so both
  // lines must exist first.
  ASSERT_FALSE(manufacturer.empty()) << run.printed;
  ASSERT_FALSE(retail.empty()) << run.printed;
  EXPECT_LT(run.printed.find(manufacturer), run.printed.find(retail)) << "in the order typed";
  // PP is the current client but was not typed, so it must not slip into the overview.
  EXPECT_TRUE(LineOf(run.printed, "PP").empty()) << run.printed;
  EXPECT_NE(run.printed.find("2 clients, 2 ok"), std::string::npos) << run.printed;
  std::string menu;  // the program's menu once the overview is printed
  // Each match replaces the one before, which leaves the last such screen.
  for (const std::string& screen : run.screens)
    if (screen.find("Print Overview of Clients") != std::string::npos) menu = screen;
  // The report sets the company line to "All Clients" while it prints; the earlier client's name
  // must be back afterwards.
  EXPECT_NE(menu.find("Whitfield & Crane"), std::string::npos) << menu;
}

TEST_F(OverviewProgramTest, GltoolWritesEachStatementAsCsvAndTheOverviewPastADamagedLedger) {
  const double retailIncome = YearNetIncome("RT");
  const std::string ledger = install_.Path("C/QM/DATA/CMF0326.GL1");
  // Nine bytes less leave the file ending inside a record, so the ledger exists but fails its
  // check.
  std::filesystem::resize_file(ledger, std::filesystem::file_size(ledger) - 9);
  const std::string dir = install_.Path("out");
  int code = 0;
  const std::string out = Run(
      kBin + "/gltool statements --all --period 0326 --csv '" + dir + "' --overview '" + dir + "/overview.pdf'", &code);
  // One damaged ledger makes the exit code 1 even though the other clients' files are written.
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("client MF: CMF0326.GL1 is damaged"), std::string::npos) << out;
  std::set<std::string> written;
  // The directory is listed in no fixed order; the set sorts the names. Comparing the whole set
  // also proves that MF left no file behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written.insert(entry.path().filename());
  EXPECT_EQ(written,
            (std::set<std::string>{"PP-0326-balance-sheet.csv", "PP-0326-income-statement.csv",
                                   "RT-0326-balance-sheet.csv", "RT-0326-income-statement.csv", "overview.pdf"}))
      << out;
  // The retailer's net income as its ledger holds it, a plain number.
  const std::string csv = Installation::Slurp(dir + "/RT-0326-income-statement.csv");
  char plain[32];
  // Two decimals and no thousands separators, with a comma on each side so that only a complete
  // CSV field matches.
  std::snprintf(plain, sizeof plain, ",%.2f,", retailIncome);
  bool found = false;
  for (const std::string& row : SplitLines(csv))
    found |= row.rfind("NET INCOME", 0) == 0 && row.find(plain) != std::string::npos;
  EXPECT_TRUE(found) << plain << "\n" << csv;

  // The -layout switch keeps the columns of a row on one text line, which LineOf relies on.
  const std::string overview = Run("pdftotext -layout '" + dir + "/overview.pdf' -", &code);
  ASSERT_EQ(code, 0) << overview;
  EXPECT_NE(overview.find("For the period ended March 31, 2026 (03/26), run 03/15/26"), std::string::npos) << overview;
  EXPECT_NE(LineOf(overview, "RT").find(" ok"), std::string::npos) << overview;
  EXPECT_NE(LineOf(overview, "MF").find("CMF0326.GL1 is damaged"), std::string::npos) << overview;
  // Each test has a fresh installation, so PP's report file is whole again here and only MF fails:
  // 2 ok, against 1 in the first test.
  EXPECT_NE(overview.find("3 clients, 2 ok"), std::string::npos) << overview;
  // The size is in points, 72 to the inch: 11 by 8.5 inches.
  EXPECT_NE(Run("pdfinfo '" + dir + "/overview.pdf'", &code).find("792 x 612"), std::string::npos) << "landscape";

  // Somewhere to write them is required.
  EXPECT_EQ((Run(kBin + "/gltool statements --all --period 0326", &code), code), 2);
}

}  // namespace
}  // namespace qm
