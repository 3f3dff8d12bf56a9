// The page of charts in the statements' PDFs, on the demo installation
// with some of the retailer's earlier months on disk: written by gltool
// statements (and left out with --no-charts) and by QLG414 printing the
// standard statements to a PDF, read back with poppler-utils.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/ledger_file.h"
#include "frame/program_harness.h"
#include "qmlib/pdfcairo/pdf_module.h"
#include "statements/statements_program.h"

namespace qm {
namespace {

const std::string kBin = QM_BIN_DIR;

constexpr const char* kMonthsTitle = "Income and Expenses by Month";
constexpr const char* kBudgetsTitle = "Budget and Actual, Year to Date";

bool HavePoppler() {
  return std::system(
             "command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1 && "
             "command -v pdfinfo >/dev/null 2>&1") == 0;
}

class StatementChartsProgramTest : public ::testing::Test {
 protected:
  StatementChartsProgramTest() : install_(kBin) {
    install_.SetEnv("QM_DATE", "03/15/26");
    const std::string command = kBin + "/gltool demo '" + install_.home() + "' --date 03/15/26 --force >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // The fiscal year began in July 2025.  The retailer and the law
    // practice have a February ledger, the retailer's January ledger is cut
    // short, the months before have none, and nothing is posted in March
    // yet; the manufacturer has only March.
    const std::string data = install_.Path("C/QM/DATA/");
    const std::string march = Installation::Slurp(data + "CRT0326.GL1");
    std::ofstream(data + "CRT0126.GL1", std::ios::binary) << march.substr(0, march.size() - 11);
    for (const char* client : {"RT", "PP"})
      std::ofstream(data + "C" + client + "0226.GL1", std::ios::binary)
          << MonthBefore(Installation::Slurp(data + "C" + client + "0326.GL1"));
  }

  // A month before `ledger`: its chart, each income-statement account
  // moved by an eighth of its year to date, the main cash account taking
  // the other side.
  static std::string MonthBefore(std::string ledger) {
    const auto bytes = [&] { return reinterpret_cast<const uint8_t*>(ledger.data()); };
    const LedgerHeader header = LedgerHeader::From(bytes());
    double moved = 0;
    size_t cash = 0;
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= ledger.size(); at += kLedgerRecordLength) {
      AccountRecord a = AccountRecord::From(bytes() + at);
      if (!a.InUse()) continue;
      if (a.AccountNumber() == header.MainCashAccount()) cash = at;
      if (a.IsBalanceSheet(header.FirstIncomeStatementLine())) continue;
      a.SetPeriodActivity(std::round(a.Balance() / 8));
      moved += a.PeriodActivity();
      ledger.replace(at, kLedgerRecordLength, reinterpret_cast<const char*>(a.bytes.data()), kLedgerRecordLength);
    }
    EXPECT_NE(cash, 0u);
    AccountRecord c = AccountRecord::From(bytes() + cash);
    c.SetPeriodActivity(-moved);
    ledger.replace(cash, kLedgerRecordLength, reinterpret_cast<const char*>(c.bytes.data()), kLedgerRecordLength);
    return ledger;
  }

  std::string Run(const std::string& command) {
    const std::string out = install_.Path("command.out");
    const int status = std::system(("QM_HOME='" + install_.home() + "' " + command + " >'" + out + "' 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return Installation::Slurp(out);
  }
  int Pages(const std::string& pdf) {
    std::istringstream in(Run("pdfinfo '" + pdf + "'"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    return -1;
  }
  std::string Text(const std::string& pdf, int page) {
    const std::string p = std::to_string(page);
    return Run("pdftotext -layout -f " + p + " -l " + p + " '" + pdf + "' -");
  }
  // The pixels of a page at 72 dpi in the colour `c`, give or take the
  // rasteriser's rounding.
  int PixelsOf(const std::string& pdf, int page, const QmPdfColour& c) {
    const std::string p = std::to_string(page);
    Run("pdftoppm -r 72 -singlefile -f " + p + " -l " + p + " '" + pdf + "' '" + install_.Path("page") + "'");
    const std::string ppm = Installation::Slurp(install_.Path("page.ppm"));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    int n = 0;
    const auto near = [](char got, unsigned char want) {
      return std::abs(static_cast<unsigned char>(got) - static_cast<int>(want)) <= 2;
    };
    for (size_t at = static_cast<size_t>(in.tellg()) + 1; at + 2 < ppm.size(); at += 3)
      if (near(ppm[at], c.red) && near(ppm[at + 1], c.green) && near(ppm[at + 2], c.blue)) ++n;
    return n;
  }

  Installation install_;
};

TEST_F(StatementChartsProgramTest, GltoolStatementsEndWithThePageOfChartsUnlessAskedNotTo) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
  const std::string with = install_.Path("with"), without = install_.Path("without");
  Run(kBin + "/gltool statements --all --period 0326 --pdf '" + with + "'");
  Run(kBin + "/gltool statements --all --period 0326 --no-charts --pdf '" + without + "'");
  const std::string rt = with + "/RT-0326.pdf", rtBare = without + "/RT-0326.pdf";
  ASSERT_TRUE(std::filesystem::exists(rt) && std::filesystem::exists(rtBare));

  const int bare = Pages(rtBare), all = Pages(rt);
  for (int p = 1; p <= bare; ++p) {
    const std::string page = Text(rtBare, p);
    EXPECT_EQ(page.find(kMonthsTitle), std::string::npos) << p;
    EXPECT_EQ(page.find(kBudgetsTitle), std::string::npos) << p;
  }
  // The statements' pages as they were, then the charts (the pairs that
  // do not fit running on to pages of their own).
  ASSERT_GT(all, bare);
  for (int p = 1; p <= bare; ++p) EXPECT_EQ(Text(rt, p), Text(rtBare, p)) << p;
  const std::string first = Text(rt, bare + 1);
  for (const char* label : {kMonthsTitle, "Income", "Expenses", "Net Income", "Jul 2025", "Feb 2026", "Mar 2026",
                            "$0.00", "No bar for July 2025: CRT0725.GL1, no ledger", "No bar for January 2026:",
                            kBudgetsTitle, "Budget", "Actual", "Variance", "Harbor Street Hardware"})
    EXPECT_NE(first.find(label), std::string::npos) << label << "\n" << first;
  // February's and March's bars, in both fills.
  for (const QmPdfColour& fill : kQmPdfBarColours) EXPECT_GT(PixelsOf(rt, bare + 1, fill), 30);
  for (const QmPdfColour& fill : kQmPdfPairColours) EXPECT_GT(PixelsOf(rt, bare + 1, fill), 30);
  EXPECT_EQ(PixelsOf(rt, 1, kQmPdfBarColours[0]), 0);

  // The law practice keeps no budgets: its months alone.
  const std::string pp = with + "/PP-0326.pdf";
  const int ppPages = Pages(pp);
  ASSERT_EQ(ppPages, Pages(without + "/PP-0326.pdf") + 1);
  const std::string ppCharts = Text(pp, ppPages);
  EXPECT_NE(ppCharts.find(kMonthsTitle), std::string::npos) << ppCharts;
  EXPECT_EQ(ppCharts.find(kBudgetsTitle), std::string::npos) << ppCharts;
  EXPECT_EQ(PixelsOf(pp, ppPages, kQmPdfPairColours[1]), 0);
  // The manufacturer has neither: no page.
  EXPECT_EQ(Pages(with + "/MF-0326.pdf"), Pages(without + "/MF-0326.pdf"));
}

TEST_F(StatementChartsProgramTest, Qlg414PrintingTheStandardStatementsToAPdfAddsThePage) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
  const std::string pdf = install_.Path("printed.pdf");
  install_.SetEnv("QM_PRINT", pdf);
  const std::string leave = std::to_string(StatementsProgram().options.size());
  const ProgramRun run = install_.Run("QM", {"QLG414"}, "3<ENTER>RT<ENTER><ENTER>N<ENTER>P<ENTER>" + leave + "<ENTER>");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << run.AllScreens();
  const int pages = Pages(pdf);
  std::string charts;
  for (int p = 1; p <= pages; ++p) {
    const std::string page = Text(pdf, p);
    if (page.find(kMonthsTitle) == std::string::npos) continue;
    charts = page;
    EXPECT_GT(PixelsOf(pdf, p, kQmPdfBarColours[0]), 30);
    break;
  }
  ASSERT_FALSE(charts.empty()) << run.AllScreens();
  for (const char* label : {"Mar 2026", "No bar for July 2025: CRT0725.GL1, no ledger", kBudgetsTitle})
    EXPECT_NE(charts.find(label), std::string::npos) << label << "\n" << charts;
  // Printed as text, the statements take no page of charts.
  install_.SetEnv("QM_PRINT", install_.Path("printed.txt"));
  const ProgramRun text =
      install_.Run("QM", {"QLG414"}, "3<ENTER>RT<ENTER><ENTER>N<ENTER>P<ENTER>" + leave + "<ENTER>");
  EXPECT_NE(text.printed.find("STATEMENT OF INCOME"), std::string::npos) << text.AllScreens();
  EXPECT_EQ(text.printed.find(kMonthsTitle), std::string::npos);
}

}  // namespace
}  // namespace qm
