// A PDF read back with pdftotext (poppler-utils) says what the text report
// says, page for page.
#include "qmlib/pdf/pdf_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "qmlib/os/cp437.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The non-blank lines of each page, blanks between words collapsed: the
// text layout of pdftotext spaces columns by its own measure.
std::vector<std::vector<std::string>> Words(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  const auto flush = [&] {
    std::string words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
    if (!words.empty()) pages.back().push_back(words);
    line.clear();
  };
  for (const char c : text) {
    if (c == '\n') {
      flush();
    } else if (c == '\f') {
      flush();
      pages.emplace_back();
    } else {
      line += c;
    }
  }
  flush();
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

TEST(PdfReport, ReadsBackAsTheTextReportPageForPage) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // Two pages, a line wider than 80 columns (landscape), and characters of
  // the DOS code page that are not ASCII: accents, box drawing, symbols.
  std::string cp437 = "Caf\x82 M\x81ller \xc9\xcd\xcd\xbb \x9c 12 \xab\n";
  std::string text = "                 Harbor Street Hardware          Page 1\n\n";
  AppendCp437AsUtf8(text, cp437);
  text += "1000   Petty Cash                  $250.00\n" + std::string(100, '-') + " END\n\f";
  text += "                 Harbor Street Hardware          Page 2\n\n3000   Common Stock        $10,000.00-\n\f";
  const std::string pdf = RenderReportPdf(text, "Y-T-D Trial Balance");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  TestDir dir;
  std::ofstream(dir / "r.pdf", std::ios::binary) << pdf;
  const std::string command = "pdftotext -layout '" + (dir / "r.pdf") + "' '" + (dir / "r.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Words(Slurp(dir / "r.txt")), Words(text));
}

}  // namespace
}  // namespace qm
