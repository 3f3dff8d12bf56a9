// Printed reports: the printer question, spool file names, destinations
// (spool, PDF, a print queue through a stand-in lp) and what the screen says.
#include "qmlib/services/report_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "qmlib/services/library.h"
#include "qmlib/services/print_service.h"

namespace qm {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable for the life of the object.
struct ScopedEnv {
  std::string name;
  std::string old;
  bool had;
  ScopedEnv(const std::string& n, const std::string& value) : name(n) {
    const char* v = std::getenv(n.c_str());
    had = v != nullptr;
    if (had) old = v;
    ::setenv(n.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had)
      ::setenv(name.c_str(), old.c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

struct OutputRig {
  TestDir dir;
  MemFileEnv env;
  Session session = Session::Create("/h/S");
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Library> lib;
  std::unique_ptr<ReportOutput> out;
  ScopedEnv noFixedFile{"QM_PRINT", ""};
  ScopedEnv noPrinter{"QM_PRINTER", ""};

  explicit OutputRig(const std::string& keys, FileEnv* files = nullptr) {
    session.SetItem(20, 0, "0", 0);
    terminal = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{}, dir / "screens");
    lib = std::make_unique<Library>(session, env, *terminal);
    out = std::make_unique<ReportOutput>(*lib, files != nullptr ? *files : env, "/h");
    ::unsetenv("QM_PRINT");
    ::unsetenv("QM_PRINTER");
  }
  // A report of `lines` lines; returns the width Begin gave (negative for
  // the screen).
  int Report(int choice, const std::string& title, int lines = 2, const std::string& designation = "RT") {
    int key = 0;
    const int width = out->Begin(title, 60, choice, &key);
    out->SetOrigin(designation, "1226", "");
    std::vector<std::string> headings = {"Account  Amount"};
    out->SetHeadings(title, headings, "Harbor Street Hardware");
    out->StartFirstPage();
    for (int k = 1; k <= lines; ++k) {
      out->Line("line " + std::to_string(k));
      out->Count(1, &key);
    }
    out->End(0, &key);
    return width;
  }
  size_t keysRead() const { return terminal->State().keyPosition; }
};

// The end of a report on the screen asks as the other screen prompts do,
// with one colon ("::" is the windows' prompt).
TEST(ScreenReports, EndWithTheScreenPromptsWords) {
  OutputRig rig("<ENTER>");
  rig.Report(kToScreen, "Shown", 2);
  const std::string screens = Slurp(rig.dir / "screens");
  EXPECT_NE(screens.find("End of report.  Press ENTER to continue :"), std::string::npos) << screens;
  EXPECT_EQ(screens.find("continue ::"), std::string::npos) << screens;
}

TEST(PrinterQuestion, AskedOnlyWhenTheProgramHasNotAskedAndDefaultsToTheLastAnswer) {
  // The program's own answer: no question, no key read.
  {
    OutputRig rig("<ENTER>");
    EXPECT_GT(rig.Report(kToPrinter, "Printed"), 0);
    EXPECT_LT(rig.Report(kToScreen, "Shown", 2), 0);
    EXPECT_EQ(rig.keysRead(), 1u);  // only the ENTER at the end of the screen report
  }
  // Asked: ENTER is the screen at first, then whatever was answered last.
  {
    OutputRig rig("<ENTER><ENTER>P<ENTER><ENTER>S<ENTER><ENTER><ENTER><ENTER>");
    EXPECT_LT(rig.Report(kAskDestination, "One"), 0);  // ENTER: screen (+ ENTER at its end)
    EXPECT_GT(rig.Report(kAskDestination, "Two"), 0);  // P
    EXPECT_EQ(Slurp(rig.dir / "screens").find("P or ENTER = printer, S = screen"), std::string::npos);
    EXPECT_GT(rig.Report(kAskDestination, "Three"), 0);  // ENTER: the printer, as last time
    EXPECT_LT(rig.Report(kAskDestination, "Four"), 0);   // S (+ ENTER at its end)
    EXPECT_LT(rig.Report(kAskDestination, "Five"), 0);   // ENTER: the screen again
    EXPECT_EQ(rig.keysRead(), 10u);
    // The question after a "P" offers the printer as its default.
    EXPECT_NE(Slurp(rig.dir / "screens").find("P or ENTER = printer, S = screen"), std::string::npos);
  }
  // Each report ends by asking the program to ask again next time.
  OutputRig rig("");
  int key = 0;
  rig.out->Begin("T", 60, kToPrinter, &key);
  rig.out->StartFirstPage();
  EXPECT_EQ(rig.out->End(0, &key), kAskDestination);
}

// F3 stops the report on the screen, and only that one: a report printed
// after it runs to its last line.
TEST(PrinterQuestion, AReportStoppedOnTheScreenStopsNoPrintedReportAfterIt) {
  OutputRig rig("<F3><ENTER>");
  const auto keysOf = [&](int choice, int lines) {
    std::vector<int> keys;
    int key = 0;
    rig.out->Begin("T", 60, choice, &key);
    rig.out->SetOrigin("RT", "1226", "");
    const std::vector<std::string> headings = {"Account  Amount"};
    rig.out->SetHeadings("T", headings, "Harbor Street Hardware");
    rig.out->StartFirstPage();
    for (int k = 1; k <= lines; ++k) {
      rig.out->Line("line " + std::to_string(k));
      rig.out->Count(1, &key);
      keys.push_back(key);
    }
    rig.out->End(0, &key);
    return keys;
  };
  const std::vector<int> shown = keysOf(kToScreen, 40);
  EXPECT_EQ(shown.back(), key_codes::kEscape);  // stopped at the first full screen
  const std::vector<int> printed = keysOf(kToPrinter, 40);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), key_codes::kEscape), 0);
}

TEST(SpoolNames, DateTimeClientPeriodAndTheWholeTitle) {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 22, t.tm_hour = 17, t.tm_min = 44, t.tm_sec = 44, t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  EXPECT_EQ(SpoolStem(when, "RT", "1226", "Y-T-D Trial Balance"), "20261222-174444-RT-1226-Y-T-D-Trial-Balance");
  EXPECT_EQ(SpoolStem(when, "PP", "1226", "Batch Transactions Listing"),
            "20261222-174444-PP-1226-Batch-Transactions-Listing");
  EXPECT_EQ(SpoolStem(when, "", "", "Client Listing / Report (all)"), "20261222-174444-Client-Listing-Report-all");
  EXPECT_EQ(SpoolStem(when, "", "", "***"), "20261222-174444-Report");
}

// Two clients, two reports each, as fast as they can go: four files, each
// named by its client and title, none overwritten.
TEST(SpoolNames, NeverCollideAndTheScreenSaysWhereEachWent) {
  OutputRig rig("");
  std::vector<std::string> notices;
  for (const char* client : {"RT", "PP"})
    for (const char* title : {"Y-T-D Trial Balance", "Y-T-D Trial Balance"}) {
      rig.Report(kToPrinter, title, 2, client);
      notices.push_back(rig.out->lastNotice());
      EXPECT_EQ(notices.back(), "Report printed to " + rig.out->printPath().substr(3));
    }
  const std::vector<std::string> files = rig.env.ListDirectory("/h/PRINT");
  ASSERT_EQ(files.size(), 4u);
  int rt = 0, pp = 0;
  for (const std::string& name : files) {
    EXPECT_NE(name.find("-1226-Y-T-D-Trial-Balance"), std::string::npos) << name;
    rt += name.find("-RT-") != std::string::npos;
    pp += name.find("-PP-") != std::string::npos;
    const std::vector<uint8_t> bytes = rig.env.Contents("/h/PRINT/" + name);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Period 12/26"), std::string::npos) << text;
    EXPECT_NE(text.find("line 2\n\f"), std::string::npos) << text;
  }
  EXPECT_EQ(rt, 2);
  EXPECT_EQ(pp, 2);
}

// Workstations printing the same client and title in the same second each
// get a file of their own: the name is taken by creating the file.
TEST(SpoolNames, WorkstationsAtTheSameMomentNeverShareAFile) {
  TestDir dir;
  for (int attempt = 0; attempt < 20; ++attempt) {
    constexpr int kWriters = 8;
    std::vector<std::string> paths(kWriters);
    std::vector<std::thread> writers;
    const std::string spool = dir / ("PRINT" + std::to_string(attempt));
    for (int k = 0; k < kWriters; ++k)
      writers.emplace_back(
          [&, k] { paths[static_cast<size_t>(k)] = NewSpoolFile(PosixEnv(), spool, "RT-0387", ".txt"); });
    for (std::thread& w : writers) w.join();
    std::sort(paths.begin(), paths.end());
    ASSERT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "two writers were given one file";
    ASSERT_EQ(PosixEnv().ListDirectory(spool).size(), static_cast<size_t>(kWriters));
  }
}

TEST(PrintDestinations, EnvironmentThenThePrintersFileThenTheSpool) {
  MemFileEnv env;
  ScopedEnv none("QM_PRINTER", "");
  ::unsetenv("QM_PRINTER");
  EXPECT_EQ(ChoosePrintDestination(env, "/h", "LPT1").kind, PrintDestination::kSpool);
  env.MakeDirectories("/h");
  const std::string map = "# printers\nlpt1 = pdf\nLPT2=lp:Office_Laser\nPRN=lp:bad name\n";
  env.Open("/h/PRINTERS", OpenMode::kReadWriteCreate)
      ->WriteAt(0, reinterpret_cast<const uint8_t*>(map.data()), map.size());
  EXPECT_EQ(ChoosePrintDestination(env, "/h", "LPT1").kind, PrintDestination::kPdf);
  const PrintDestination queue = ChoosePrintDestination(env, "/h", "LPT2");
  EXPECT_EQ(queue.kind, PrintDestination::kQueue);
  EXPECT_EQ(queue.queue, "Office_Laser");
  // A queue name that no print service takes is no destination.
  EXPECT_EQ(ChoosePrintDestination(env, "/h", "PRN").kind, PrintDestination::kSpool);
  ::setenv("QM_PRINTER", "lp:front-desk", 1);
  EXPECT_EQ(ChoosePrintDestination(env, "/h", "LPT1").queue, "front-desk");
  ::setenv("QM_PRINTER", "spool", 1);
  EXPECT_EQ(ChoosePrintDestination(env, "/h", "LPT1").kind, PrintDestination::kSpool);
  for (const char* bad : {"lp:", "lp:a b", "lp:x/y", "laser"}) {
    PrintDestination d;
    EXPECT_FALSE(ParsePrintDestination(bad, &d)) << bad;
  }
}

TEST(PrintDestinations, PdfPerReportReplacesItsText) {
  OutputRig rig("");
  ScopedEnv pdf("QM_PRINTER", "pdf");
  rig.Report(kToPrinter, "Chart of Accounts", 3);
  const std::vector<std::string> files = rig.env.ListDirectory("/h/PRINT");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("-RT-1226-Chart-of-Accounts.pdf"), std::string::npos) << files[0];
  const std::vector<uint8_t> bytes = rig.env.Contents("/h/PRINT/" + files[0]);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
  EXPECT_EQ(rig.out->lastNotice(), "Report printed to PRINT/" + files[0]);
}

// A page of charts follows the pages a printed report had ended when it
// was added, in the PDF the report becomes; the run's one PDF keeps each
// report's charts in place and drops an abandoned report's.  Read back
// with pdftotext, page by page.
TEST(PrintDestinations, ChartPagesStandWhereTheReportPutThem) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  OutputRig rig("");
  rig.env.MakeDirectories("/h");
  ScopedEnv collect("QM_PRINT", "/h/run.pdf");
  const auto chart = [](const std::string& name) {
    PdfChartPage page;
    page.heading = {name};
    page.columns.emplace();
    page.columns->title = name + " chart";
    page.columns->categories = {"Mar 2026"};
    page.columns->drawn = {true};
    page.columns->bars = {{"Income", {5}}};
    return page;
  };
  const auto report = [&](const std::string& title, bool abandon) {
    int key = 0;
    rig.out->Begin(title, 60, kToPrinter, &key);
    rig.out->SetHeadings(title, {}, "Harbor Street Hardware");
    rig.out->BeginPlain(title, 60);
    EXPECT_FALSE(rig.out->toScreen());
    rig.out->Line(title + " page one");
    rig.out->EjectPage(1);
    rig.out->AddChartPage(chart(title));
    rig.out->Line(title + " page two");
    rig.out->EjectPage(1);
    if (abandon)
      rig.out->Abandon();
    else
      rig.out->End(0, &key);
  };
  report("First", false);
  report("Dropped", true);
  report("Second", false);
  const std::vector<uint8_t> bytes = rig.env.Contents("/h/run.pdf");
  std::ofstream(rig.dir / "run.pdf", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(std::system(("pdftotext -layout '" + (rig.dir / "run.pdf") + "' '" + (rig.dir / "run.txt") + "'").c_str()),
            0);
  std::vector<std::string> pages(1);
  for (const char c : Slurp(rig.dir / "run.txt")) {
    if (c == '\f')
      pages.emplace_back();
    else
      pages.back() += c;
  }
  while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  const std::vector<std::string> expected = {"First page one",   "First chart",      "First page two",
                                             "Dropped page one", "Dropped page two", "Second page one",
                                             "Second chart",     "Second page two"};
  ASSERT_EQ(pages.size(), expected.size()) << Slurp(rig.dir / "run.txt");
  for (size_t k = 0; k < pages.size(); ++k) EXPECT_NE(pages[k].find(expected[k]), std::string::npos) << k;
  // A report printed as text takes no page of charts.
  ScopedEnv spool("QM_PRINT", "/h/plain.txt");
  int key = 0;
  rig.out->Begin("Text", 60, kToPrinter, &key);
  rig.out->BeginPlain("Text", 60);
  EXPECT_FALSE(rig.out->makesPdf());
}

// A print abandoned on a full disk leaves nothing behind in PRINT/: not
// the PDF reserved for it, nor its text, nor an empty text file.
TEST(PrintDestinations, AnAbandonedPrintOnAFullDiskLeavesNoFile) {
  for (const char* printer : {"pdf", "spool"}) {
    OutputRig rig("");
    ScopedEnv chosen("QM_PRINTER", printer);
    FaultFileEnv faults(rig.env);
    rig.out = std::make_unique<ReportOutput>(*rig.lib, faults, "/h");
    faults.FailAt(1, kErrDiskFull, 1 << 20);
    EXPECT_THROW(rig.Report(kToPrinter, "Chart of Accounts", 3), RunTimeError) << printer;
    EXPECT_FALSE(rig.env.ListDirectory("/h/PRINT").empty()) << printer << ": the report had its files";
    // Still full for the last page's write; a delete needs no room.
    faults.FailAt(faults.operations() + 1, kErrDiskFull, 1);
    rig.out->Abandon();
    EXPECT_EQ(rig.env.ListDirectory("/h/PRINT"), std::vector<std::string>{}) << printer;
  }
  // What was printed before the work was abandoned stays in its text file.
  OutputRig rig("");
  ScopedEnv spool("QM_PRINTER", "spool");
  int key = 0;
  rig.out->Begin("Kept", 60, kToPrinter, &key);
  rig.out->SetHeadings("Kept", {}, "Harbor Street Hardware");
  rig.out->StartFirstPage();
  rig.out->Line("line 1");
  rig.out->EjectPage(0);
  rig.out->Abandon();
  ASSERT_EQ(rig.env.ListDirectory("/h/PRINT").size(), 1u);
}

// A stand-in lp on the PATH records its arguments and its input, and fails
// when a file says so.
struct FakeLp {
  TestDir dir;
  ScopedEnv path;
  explicit FakeLp(bool fail = false) : path("PATH", dir.path() + ":" + std::string(std::getenv("PATH"))) {
    std::ofstream script(dir / "lp");
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
           << dir.path() << "/args'\n"
           << "cat > '" << dir.path() << "/input'\n"
           << "if [ -e '" << dir.path()
           << "/fail' ]; then echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n"
           << "echo 'request id is office-7 (1 file(s))'\n";
    script.close();
    ::chmod((dir / "lp").c_str(), 0755);
    if (fail) std::ofstream(dir / "fail") << "";
  }
};

TEST(PrintDestinations, APrintQueueGetsTheReportThroughLp) {
  FakeLp lp;
  OutputRig rig("");
  ::setenv("QM_PRINTER", "lp:office", 1);
  rig.Report(kToPrinter, "Y-T-D Trial Balance", 3);
  EXPECT_EQ(Slurp(lp.dir / "args"), "-d\noffice\n-t\nY-T-D Trial Balance\n");
  const std::string input = Slurp(lp.dir / "input");
  EXPECT_NE(input.find("line 3\n\f"), std::string::npos) << input;
  EXPECT_EQ(input.find("line 1"), input.rfind("line 1"));
  EXPECT_EQ(rig.out->lastNotice(), "Report sent to printer queue office (request id is office-7 (1 file(s)))");
  // A copy stays in the spool.
  EXPECT_EQ(rig.env.ListDirectory("/h/PRINT").size(), 1u);
}

// A report wider than 80 columns (a twelve-month statement, 200) goes
// landscape, small enough across and down to fit the paper.
TEST(PrintDestinations, AWideReportGoesToTheQueueLandscapeAndFitted) {
  FakeLp lp;
  struct Case {
    size_t width;
    int lines;
    const char* options;  // after "-d office -t Wide"
  };
  const Case cases[] = {
      {80, 60, ""},
      {132, 60, "-o\nlandscape\n-o\ncpi=14\n-o\nlpi=8\n"},
      {200, 40, "-o\nlandscape\n-o\ncpi=20\n-o\nlpi=6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::string text;
    for (int k = 0; k < c.lines; ++k)
      text += std::string(c.width - 3, '-') + "\xc3\xa9 " + std::to_string(k % 10) + "\n";
    SendToPrintQueue("office", "Wide", text + "\f" + "short\n");
    EXPECT_EQ(Slurp(lp.dir / "args"), std::string("-d\noffice\n-t\nWide\n") + c.options);
  }
}

TEST(PrintDestinations, AFailingQueueIsAnErrorNamingItAndRetryingSendsOnce) {
  FakeLp lp(/*fail=*/true);
  OutputRig rig("");
  ::setenv("QM_PRINTER", "lp:office", 1);
  int key = 0;
  rig.out->Begin("Listing", 60, kToPrinter, &key);
  rig.out->SetOrigin("RT", "1226", "");
  rig.out->StartFirstPage();
  rig.out->Line("the only line");
  try {
    rig.out->End(0, &key);
    FAIL() << "a failing lp was taken for success";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.file(), "printer queue office");
    EXPECT_NE(e.detail().find("does not exist"), std::string::npos) << e.detail();
  }
  // The report is in the spool meanwhile; once the queue takes it, retrying
  // sends it once, whole.
  const std::vector<std::string> files = rig.env.ListDirectory("/h/PRINT");
  ASSERT_EQ(files.size(), 1u);
  std::remove((lp.dir / "fail").c_str());
  rig.out->End(0, &key);
  const std::string input = Slurp(lp.dir / "input");
  EXPECT_EQ(input.find("the only line"), input.rfind("the only line"));
  EXPECT_NE(input.find("the only line"), std::string::npos);
  EXPECT_NE(rig.out->lastNotice().find("printer queue office"), std::string::npos);
}

TEST(PrintDestinations, NoPrintServiceIsAnErrorSayingSo) {
  TestDir empty;
  ScopedEnv path("PATH", empty.path());
  try {
    SendToPrintQueue("office", "T", "text\n");
    FAIL() << "no lp, yet sent";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.file(), "printer queue office");
    EXPECT_NE(e.detail().find("not installed"), std::string::npos) << e.detail();
  }
}

}  // namespace
}  // namespace qm
