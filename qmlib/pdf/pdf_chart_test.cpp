// Pages of charts among a report's pages, read back with poppler-utils:
// pdfinfo counts the pages, pdftoppm rasterises a page (its bars found by
// their fills) and pdftotext reads its labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/pdf/pdf_report.h"
#include "qmlib/pdfcairo/pdf_module.h"

namespace qm {
namespace {

// A file that cannot be opened gives an empty string, which makes Pages() answer -1.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shell's exit status is 0 only when all three tools are found, so one missing tool skips the
// tests that need them.
bool HavePoppler() {
  return std::system(
             "command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1 && "
             "command -v pdfinfo >/dev/null 2>&1") == 0;
}

// Keeps one PDF in a temporary directory. Each query runs a tool on it and reads the output back,
// overwriting the output of the query before.
class ReadBack {
 public:
  // The temporary stream closes at the end of this statement, so the whole PDF is on disk before a
  // tool opens it.
  explicit ReadBack(const std::string& pdf) { std::ofstream(dir_ / "c.pdf", std::ios::binary) << pdf; }
  int Pages() {
    Run("pdfinfo '" + (dir_ / "c.pdf") + "' > '" + (dir_ / "info") + "'");
    std::istringstream in(Slurp(dir_ / "info"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    return -1;
  }
  std::string Text(int page) {
    const std::string p = std::to_string(page);
    // The same number for first and last page limits the text to that one page.
    Run("pdftotext -f " + p + " -l " + p + " -layout '" + (dir_ / "c.pdf") + "' '" + (dir_ / "c.txt") + "'");
    return Slurp(dir_ / "c.txt");
  }
  // The pixels of `page` at 72 dpi whose colour is `c` (give or take the
  // rasteriser's rounding).
  int PixelsOf(int page, const QmPdfColour& c) {
    const std::string p = std::to_string(page);
    // With -singlefile the tool adds no page number to the name, so the result is page.ppm
    // whichever page was asked for.
    Run("pdftoppm -r 72 -singlefile -f " + p + " -l " + p + " '" + (dir_ / "c.pdf") + "' '" + (dir_ / "page") + "'");
    const std::string ppm = Slurp(dir_ / "page.ppm");
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    EXPECT_EQ(magic, "P6");
    // One whitespace byte parts the header from the pixels. After "P6", "792 612" and "255" on
    // lines of their own, tellg() gives 14 and the pixels start at 15.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    int n = 0;
    for (size_t at = start; at + 2 < ppm.size(); at += 3) {
      // A plain char may be signed: without the cast a byte of 240 would read as -16 and never
      // match.
      const auto near = [](char got, unsigned char want) {
        return std::abs(static_cast<unsigned char>(got) - static_cast<int>(want)) <= 2;
      };
      if (near(ppm[at], c.red) && near(ppm[at + 1], c.green) && near(ppm[at + 2], c.blue)) ++n;
    }
    return n;
  }

 private:
  // ASSERT_EQ needs a function returning void, and a failure leaves only Run(): the calling method
  // still goes on to read its output file.
  static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
  TestDir dir_;
};

// February is not drawn but keeps a zero in each series, so the values still line up with the
// three categories. The remarks are actual less budget: 21000 - 20000 is "$1,000.00", and 2500 -
// 3000 is "$500.00-".
PdfChartPage MonthsAndBudgets(int afterPage) {
  PdfChartPage page;
  page.heading = {"Harbor Street Hardware", "Charts to March 31, 2026"};
  page.afterPage = afterPage;
  PdfColumnChart& c = page.columns.emplace();
  c.title = "Income and Expenses by Month";
  c.categories = {"Jan 2026", "Feb 2026", "Mar 2026"};
  c.drawn = {true, false, true};
  c.bars = {{"Income", {9000, 0, 12000}}, {"Expenses", {7000, 0, 8000}}};
  c.line = PdfSeries{"Net Income", {2000, 0, 4000}};
  c.ticks = {{0, "$0.00"}, {5000, "$5,000.00"}, {10000, "$10,000.00"}, {15000, "$15,000.00"}};
  c.notes = {"No bar for February 2026: CRT0226.GL1, no ledger"};
  PdfPairChart& p = page.pairs.emplace();
  p.title = "Budget and Actual, Year to Date";
  p.items = {"Sales", "Rent"};
  p.first = {"Budget", {20000, 3000}};
  p.second = {"Actual", {21000, 2500}};
  p.remarkCaption = "Variance";
  p.remarks = {"$1,000.00", "$500.00-"};
  p.ticks = {{0, "$0.00"}, {10000, "$10,000.00"}, {20000, "$20,000.00"}, {30000, "$30,000.00"}};
  return page;
}

// Each form feed ends a page, so this makes two pages, with no empty third one after the last
// feed.
constexpr const char* kTwoPages = "Page one\n\fPage two\n\f";

TEST(PdfChart, APageOfChartsDrawsItsBarsAndLabelsWhereItIsPlaced) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
  // Placed after the first report page: the report's second page follows.
  const PdfChartPage charts[] = {MonthsAndBudgets(1)};
  ReadBack pdf(RenderReportPdf(kTwoPages, "Statements", charts));
  ASSERT_EQ(pdf.Pages(), 3);
  EXPECT_NE(pdf.Text(1).find("Page one"), std::string::npos);
  EXPECT_NE(pdf.Text(3).find("Page two"), std::string::npos);
  const std::string text = pdf.Text(2);
  for (const char* label :
       {"Harbor Street Hardware", "Charts to March 31, 2026", "Income and Expenses by Month", "Income", "Expenses",
        "Net Income", "Jan 2026", "Mar 2026", "$15,000.00", "No bar for February 2026",
        "Budget and Actual, Year to Date", "Variance", "Sales", "Rent", "$1,000.00", "$500.00-", "$30,000.00"})
    EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
  // The threshold shows that bars were drawn without tying the test to their exact size.
  for (const QmPdfColour& fill : kQmPdfBarColours) EXPECT_GT(pdf.PixelsOf(2, fill), 50);
  for (const QmPdfColour& fill : kQmPdfPairColours) EXPECT_GT(pdf.PixelsOf(2, fill), 50);
  // None of the fills on a page of text.
  EXPECT_EQ(pdf.PixelsOf(1, kQmPdfBarColours[0]), 0);
}

TEST(PdfChart, PairsThatDoNotFitGoOnToPagesOfTheirOwn) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext, pdfinfo) is not installed";
  // INT_MAX puts the charts after the report's last page, so they begin at page 3.
  PdfChartPage page = MonthsAndBudgets(INT_MAX);
  PdfPairChart& p = *page.pairs;
  p.items.clear();
  p.first.values.clear();
  p.second.values.clear();
  p.remarks.clear();
  // All four lists were cleared together and grow together here, since each item needs its two
  // values and its remark.
  for (int k = 1; k <= 40; ++k) {
    p.items.push_back("Line " + std::to_string(k) + " of the statement");
    p.first.values.push_back(1000.0 * k);
    p.second.values.push_back(900.0 * k);
    // The closing "-" keeps the remarks apart: "R1" would also be found inside "R10", but "R1-" is
    // not.
    p.remarks.push_back("R" + std::to_string(k) + "-");
  }
  const PdfChartPage charts[] = {page};
  ReadBack pdf(RenderReportPdf(kTwoPages, "Statements", charts));
  const int pages = pdf.Pages();
  ASSERT_GE(pages, 4);  // two of text, the charts, and the pairs that ran over
  std::string all;
  for (int k = 3; k <= pages; ++k) all += pdf.Text(k);
  EXPECT_NE(pdf.Text(pages).find("(continued)"), std::string::npos);
  // Every pair once: each item's remark stands beside it.
  for (int k = 1; k <= 40; ++k) {
    const std::string remark = "R" + std::to_string(k) + "-";
    const size_t at = all.find(remark);
    EXPECT_NE(at, std::string::npos) << remark;
    // The search resumes one character past the first hit, so a pair repeated on a continuation
    // page is caught.
    EXPECT_EQ(all.find(remark, at + 1), std::string::npos) << remark;
  }
}

TEST(PdfChart, AChartWhoseSeriesDoNotMatchItsCategoriesIsRefused) {
  PdfChartPage page = MonthsAndBudgets(INT_MAX);
  // Leaves Expenses with two values for three categories.
  page.columns->bars[1].values.pop_back();
  const PdfChartPage charts[] = {page};
  try {
    RenderReportPdf(kTwoPages, "Statements", charts);
    FAIL() << "rendered";
  } catch (const RunTimeError& e) {
    // The error has to name the chart by its title, so the message tells which one was refused.
    EXPECT_NE(std::string(e.what()).find("Income and Expenses by Month"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qm
