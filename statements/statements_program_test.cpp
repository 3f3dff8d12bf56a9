// QLG414 and gltool statements on the demo installation: the retailer's
// custom statements printed and read on the screen with a drill-down, the
// other clients' standard statements, and every client's statements as
// PDFs read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/ledger_file.h"
#include "formats/ledger_test_util.h"
#include "formats/report_file.h"
#include "frame/program_harness.h"
#include "records/picture.h"
#include "statements/history_fixture.h"
#include "statements/statements_program.h"

namespace qm {
namespace {

// QM_BIN_DIR has to be defined by the build as a string literal; gltool is started from this
// directory.
const std::string kBin = QM_BIN_DIR;
// The menu's last option, whatever options come before it.
const std::string kReturnToMenu = std::to_string(StatementsProgram().options.size()) + "<ENTER>";

// Gives each test the demo installation to itself: GoogleTest builds a new fixture object per
// test, so a test may overwrite report, section or ledger files without affecting the next. Within
// one test the files persist from one run of a program to the next.
class StatementsProgramTest : public ::testing::Test {
 protected:
  // The program date and the demo's date must agree, because the tests expect the period 0326 and
  // its ledger CRT0326.GL1.
  StatementsProgramTest() : install_(kBin) {
    install_.SetEnv("QM_DATE", "03/15/26");
    const std::string command = kBin + "/gltool demo '" + install_.home() + "' --date 03/15/26 --force >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // The year's net income as the trial balance has it: the income-statement
  // accounts' balances, printed negated.
  double YearIncome() { return YearNetIncomeOf(Installation::Slurp(install_.Path("C/QM/DATA/CRT0326.GL1"))); }

  // Runs a shell command with QM_HOME pointing at the installation and returns what it wrote,
  // errors included, since both streams go to one file. The exit status comes back through code,
  // or -1 when the command did not end normally.
  std::string Run(const std::string& command, int* code) {
    const std::string out = install_.Path("gltool.out");
    const int status = std::system(("QM_HOME='" + install_.home() + "' " + command + " >'" + out + "' 2>&1").c_str());
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return Installation::Slurp(out);
  }

  Installation install_;
};

// An amount as the statements print it, without the leading blanks.
std::string Amount(double v) {
  // The picture pads on the left to its full width, and the padding goes so that the amount can be
  // searched for in text with other column widths: 1234.5 becomes "1,234.50".
  std::string text = FormatPicture("##,###,###.##", v);
  return text.substr(text.find_first_not_of(' '));
}

// True when some line holds the label and, at or after it, the amount. Both are plain substring
// searches, so the label need not begin the line, and a second line with the same label does no
// harm.
bool HasLine(const std::string& text, const std::string& start, const std::string& amount) {
  for (const std::string& line : SplitLines(text)) {
    const size_t at = line.find(start);
    if (at != std::string::npos && line.find(amount, at) != std::string::npos) return true;
  }
  return false;
}

// The keys choose option 2 and client RT, take the offered second pair with a bare <ENTER>, and
// send the statements to the printer with P. The net income printed is compared with one summed
// straight from the ledger file, not with a figure typed into the test.
TEST_F(StatementsProgramTest, TheRetailersStatementsPrintedBalanceAndCarryTheYearsIncome) {
  const ProgramRun run = install_.Run("QM", {"QLG414"}, "2<ENTER>RT<ENTER><ENTER>N<ENTER>P<ENTER>" + kReturnToMenu);
  ASSERT_FALSE(run.screens.empty()) << run.output;
  for (const char* option : {"Print Custom Financial Statements", "Print Standard Financial Statements"})
    EXPECT_NE(run.screens.front().find(option), std::string::npos) << option;
  const std::string& printed = run.printed;
  EXPECT_NE(printed.find("BALANCE SHEET"), std::string::npos) << printed;
  EXPECT_NE(printed.find("As of March 31, 2026"), std::string::npos);
  EXPECT_NE(printed.find("  Assets equal liabilities and equity."), std::string::npos);
  EXPECT_EQ(printed.find("OUT OF BALANCE"), std::string::npos);
  EXPECT_EQ(printed.find("Problems in the report file"), std::string::npos);
  const std::string income = Amount(YearIncome());
  // Makes sure that the demo has a real profit. An amount such as 0.00 would be found on many
  // lines and the two checks below would prove little.
  EXPECT_GT(YearIncome(), 1000);
  EXPECT_TRUE(HasLine(printed, "NET INCOME", income)) << income << "\n" << printed;
  EXPECT_TRUE(HasLine(printed, "Net Income (Loss) - Current Year", income));
  EXPECT_NE(printed.find("\f"), std::string::npos) << "pages end with a form feed";
}

// Covers the way down and back up: statement, line, account inquiry, and then out again by bare
// <ENTER> keys. A change in the number of screens shifts all the later keys, so the count of
// <ENTER> after S belongs to the length of the demo's statement.
TEST_F(StatementsProgramTest, BudgetVarianceOnTheScreenAndADrillDownIntoALineAndAnAccount) {
  // Variance to budget; five screens of statement, then line 2-5 (net
  // sales), account 4000, and back out.
  const ProgramRun run = install_.Run("QM", {"QLG414"},
                                      "2<ENTER>RT<ENTER>4<ENTER>N<ENTER>S<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER>"
                                      "2-5<ENTER>4000<ENTER><ENTER><ENTER><ENTER>" +
                                          kReturnToMenu);
  EXPECT_TRUE(run.Shows("4) Variance to Budget (amount and percent)"));
  EXPECT_TRUE(run.Shows("Page 2 Line 5: Net Sales")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Variance to Budget"));
  EXPECT_TRUE(run.Shows("Sales - Hardware"));
  // The account inquiry of 4000 came up from the line's accounts.
  bool inquiry = false;
  // The account number alone also appears in the list of the line's accounts, so a screen counts
  // as the inquiry only if it shows a balance as well.
  for (const std::string& s : run.screens)
    inquiry |= s.find("4000") != std::string::npos && s.find("Balance") != std::string::npos;
  EXPECT_TRUE(inquiry) << run.AllScreens();
  // The run must end on the QLG4 menu, which shows that the drill-down gave control back and the
  // last key reached the statements menu.
  EXPECT_NE(run.LastScreen().find("QLG4 4.00"), std::string::npos) << run.LastScreen();
}

// The rows of the screen that hold an account inquiry's postings and its
// total line, as the screen showed them.
std::vector<std::string> InquiryRows(const ProgramRun& run) {
  // Takes only the first screen with a running total. Postings are known by a date in 2026
  // followed by two blanks, the total by its wording; with no such screen the result is empty.
  for (const std::string& screen : run.screens) {
    if (screen.find("Running Total") == std::string::npos) continue;
    std::vector<std::string> rows;
    for (const std::string& row : SplitLines(screen))
      if (row.find("/26  ") != std::string::npos || row.find("Total of") != std::string::npos) rows.push_back(row);
    return rows;
  }
  return {};
}

// Posts first, then looks at account 4000 twice, once through QLG412 and once through the
// statement's drill-down, and compares the rows character by character. The three programs run on
// the same installation, so the posted entries are there for both views.
TEST_F(StatementsProgramTest, TheDrillDownShowsThePostingsTheAccountInquiryShows) {
  const ProgramRun post = install_.Run("QM", {"QLG422"}, "4<ENTER>RT<ENTER>N<ENTER><ENTER><ENTER>N<ENTER>");
  ASSERT_TRUE(post.Shows("The General Ledger has been updated.")) << post.AllScreens();
  const ProgramRun inquiry = install_.Run("QM", {"QLG412"}, "4<ENTER>RT<ENTER>4000<ENTER><ENTER><ENTER>6<ENTER>");
  const ProgramRun drill = install_.Run("QM", {"QLG414"},
                                        "2<ENTER>RT<ENTER><ENTER>N<ENTER>S<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER>"
                                        "2-5<ENTER>4000<ENTER><ENTER><ENTER><ENTER>" +
                                            kReturnToMenu);
  const std::vector<std::string> rows = InquiryRows(inquiry);
  // Three days of hardware sales, then the total line whole.
  ASSERT_EQ(rows.size(), 4u) << inquiry.AllScreens();
  EXPECT_NE(rows[0].find("Daily sales 03/02"), std::string::npos) << rows[0];
  EXPECT_NE(rows.back().find("Total of 3 postings"), std::string::npos) << rows.back();
  // The size check above matters here: without it, two runs that never reached an inquiry would
  // compare equal as two empty lists.
  EXPECT_EQ(InquiryRows(drill), rows) << drill.AllScreens();
  EXPECT_FALSE(drill.Shows("No postings to this account")) << drill.AllScreens();
}

// The custom option must say that there is nothing to print for PP and return to the menu, while
// the standard option builds its lines from the chart and prints a balance sheet that balances.
TEST_F(StatementsProgramTest, StandardStatementsForAClientWithoutAReportFile) {
  const ProgramRun custom = install_.Run("QM", {"QLG414"}, "2<ENTER>PP<ENTER><ENTER>" + kReturnToMenu);
  EXPECT_TRUE(custom.Shows("holds no lines.")) << custom.AllScreens();
  const ProgramRun run = install_.Run("QM", {"QLG414"}, "3<ENTER>PP<ENTER><ENTER>Y<ENTER>P<ENTER>" + kReturnToMenu);
  for (const char* text : {"BALANCE SHEET", "TOTAL ASSETS", "TOTAL LIABILITIES AND EQUITY", "STATEMENT OF INCOME",
                           "NET INCOME (LOSS)", "  Assets equal liabilities and equity."})
    EXPECT_NE(run.printed.find(text), std::string::npos) << text << "\n" << run.printed;
  // The check rows use this wording for accounts left out, so its absence means that the built
  // lines cover the chart.
  EXPECT_EQ(run.printed.find("on no line"), std::string::npos);
}

// Runs gltool as a user would and reads its PDFs back with pdftotext, which must be installed for
// this test. After the good run it checks the exit codes: 1 when a client's statements do not foot
// or a designation is refused, 2 when the arguments themselves are no good.
TEST_F(StatementsProgramTest, StatementPdfsForEveryClientReadBack) {
  int code = 0;
  const std::string dir = install_.Path("pdf");
  const std::string out = Run(kBin + "/gltool statements --all --period 0326 --pdf '" + dir + "'", &code);
  EXPECT_EQ(code, 0) << out;
  for (const char* client : {"RT", "PP", "MF"}) {
    const std::string pdf = dir + "/" + client + "-0326.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    int rc = 0;
    const std::string text = Run("pdftotext -layout '" + pdf + "' -", &rc);
    ASSERT_EQ(rc, 0) << text;
    EXPECT_NE(text.find("BALANCE SHEET"), std::string::npos) << client;
    EXPECT_NE(text.find("Assets equal liabilities and equity."), std::string::npos) << client << "\n" << text;
    // Only the retailer's income can be compared, because YearIncome reads the RT ledger.
    if (std::string(client) == "RT") {
      EXPECT_TRUE(HasLine(text, "NET INCOME", Amount(YearIncome()))) << text;
    }
  }

  // A report file that leaves accounts out: the run says so and fails.
  std::string report;
  // The record in the braces is const, as an initializer list's elements are, so the loop fills in
  // a copy.
  for (const ReportLineRecord& r : {ReportLineRecord::Blank(1, 1, kLineFsRange)}) {
    ReportLineRecord line = r;
    line.SetText(report_fields::kData, "1");
    line.SetText(report_fields::kDescription, "Cash only");
    report.append(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size());
  }
  // The temporary stream is closed at the end of this statement, so the report file is complete on
  // disk before gltool reads it.
  std::ofstream(install_.Path("C/QM/DATA/CPP.GL5"), std::ios::binary) << report;
  const std::string failing = Run(kBin + "/gltool statements PP RT --period 0326 --pdf '" + dir + "'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(failing.find("client PP: accounts on no line"), std::string::npos) << failing;
  // Only PP has the short report file. RT is run in the same command to show that a client in
  // order is not mentioned among the complaints.
  EXPECT_EQ(failing.find("client RT"), std::string::npos) << failing;
  // Refusals that write nothing.
  EXPECT_EQ((Run(kBin + "/gltool statements --all --period 1326 --pdf '" + dir + "'", &code), code), 2);
  // The comma makes the run finish and set code before code is compared. Here the refusal is for
  // naming no output at all; in the line above it is for month 13.
  EXPECT_EQ((Run(kBin + "/gltool statements --all", &code), code), 2);
  // A designation becomes part of file names, so one with a path in it is refused before it is
  // used as such.
  const std::string bad = Run(kBin + "/gltool statements ../x --period 0326 --pdf '" + dir + "'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(bad.find("is no client designation"), std::string::npos) << bad;
}

// The installation's section file places the standard statements' lines:
// with equity on 30-39 the law practice's long-term debt (line 30) prints
// under equity, and the balance sheet still balances.
TEST_F(StatementsProgramTest, StandardStatementsByTheInstallationsSections) {
  std::ofstream(install_.Path("C/QM/FSSECT.TXT")) << "30-39 Equity\n";
  const ProgramRun run = install_.Run("QM", {"QLG414"}, "3<ENTER>PP<ENTER><ENTER>Y<ENTER>P<ENTER>");
  const std::string& printed = run.printed;
  // The line breaks and the three blanks pick out the section's caption on a row of its own, not
  // "Total Equity" or another text containing the word.
  const size_t equity = printed.find("\n   Equity\n");
  ASSERT_NE(equity, std::string::npos) << printed;
  EXPECT_GT(printed.find("Long-Term Debt"), equity) << printed;
  EXPECT_LT(printed.find("Long-Term Debt"), printed.find("Total Equity")) << printed;
  EXPECT_TRUE(HasLine(printed, "Total Liabilities", "103,667.85")) << printed;
  EXPECT_TRUE(HasLine(printed, "TOTAL LIABILITIES AND EQUITY", "223,931.65")) << printed;
  EXPECT_NE(printed.find("  Assets equal liabilities and equity."), std::string::npos);
}

// A damaged section file is the error dialog's, naming the file and the
// line, before the standard statements ask anything.
TEST_F(StatementsProgramTest, ADamagedSectionFileIsNamedInTheErrorDialog) {
  std::ofstream(install_.Path("C/QM/FSSECT.TXT")) << "1-19 Assets\n30-39 Owners\n";
  const ProgramRun run = install_.Run("QM", {"QLG414"}, "3<ENTER>PP<ENTER>A<ENTER>");
  EXPECT_TRUE(run.Shows("Error 203: Data file damaged")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("File: C:\\QM\\FSSECT.TXT"));
  EXPECT_TRUE(run.Shows("line 2: the section"));
  // The question about the second pair belongs to the statements' own prompts; its absence shows
  // that the file is read before they begin.
  EXPECT_FALSE(run.Shows("The second pair of columns")) << run.AllScreens();
}

// The history client of its own making, without the demo: its ledgers of
// two years, its report file and the field file.
class HistoryProgramTest : public ::testing::Test {
 protected:
  // The date is a parameter so that a derived fixture can open the same client in another month.
  // The client is written straight into the data directory, and no demo is made.
  explicit HistoryProgramTest(const char* date = "03/15/86") : install_(kBin) {
    install_.SetEnv("QM_DATE", date);
    history::WriteHistoryClient(PosixEnv(), install_.Path("C/QM/DATA"));
  }

  // The row of a screen that starts with `start`, "" when none does.
  static std::string RowOf(const ProgramRun& run, const std::string& start) {
    // The row must start in the screen's first column with the text, and the first such row in the
    // order of the screens is returned. After scrolling or paging, later rows with the same start
    // are not seen.
    for (const std::string& screen : run.screens)
      for (const std::string& row : SplitLines(screen))
        if (row.rfind(start, 0) == 0) return row;
    return "";
  }

  Installation install_;
};

// Runs the same keys twice, first with last year's ledger whole and then with it cut short, so
// that any difference on the screen comes from the damage.
TEST_F(HistoryProgramTest, LastYearBesideThisYearOnTheScreenAndWhenItsLedgerIsDamaged) {
  const std::string keys =
      "2<ENTER>HX<ENTER>5<ENTER>N<ENTER>S<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER>" + kReturnToMenu;
  const ProgramRun run = install_.Run("QM", {"QLG414"}, keys);
  EXPECT_TRUE(run.Shows("5) Same month last year")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("7) Variance to Last Year (amount and percent)"));
  EXPECT_TRUE(run.Shows("March 1985"));
  // This March's sales and last March's, from CHX0385.GL1.
  const std::string sales = RowOf(run, "Sales ");
  // Months are counted from January 1985, so March 1986 is 14 and March 1985 is 2. Sales are
  // credits and are negated to match the print.
  EXPECT_NE(sales.find(Amount(-history::Activity("4000", 14))), std::string::npos) << sales;
  EXPECT_NE(sales.find(Amount(-history::Activity("4000", 2))), std::string::npos) << sales;
  const std::string assets = RowOf(run, "Cash and Receivables");
  EXPECT_NE(assets.find(Amount(history::FsLinesTotal(1, 19, 2, true))), std::string::npos) << assets;
  EXPECT_FALSE(run.Shows("CHX0385.GL1"));

  // Damaged: named with the checks, last year's column blank, the file as
  // it was.
  const std::string path = install_.Path("C/QM/DATA/CHX0385.GL1");
  std::string bytes = Installation::Slurp(path);
  // Cutting five bytes leaves the last record incomplete, which is the damage the message names.
  bytes.resize(bytes.size() - 5);
  std::ofstream(path, std::ios::binary) << bytes;
  const ProgramRun damaged = install_.Run("QM", {"QLG414"}, keys);
  EXPECT_TRUE(damaged.Shows("CHX0385.GL1: record")) << damaged.AllScreens();
  EXPECT_TRUE(damaged.Shows("print blank."));
  const std::string blank = RowOf(damaged, "Sales ");
  EXPECT_NE(blank.find(Amount(-history::Activity("4000", 14))), std::string::npos) << blank;
  // Together with the check above: this year's figure is still there, last year's is gone, not
  // shown as 0 or as a partial sum.
  EXPECT_EQ(blank.find(Amount(-history::Activity("4000", 2))), std::string::npos) << blank;
  // Cuts the row right after the four characters of "86.5", this year's percentage, and expects to
  // lose only blanks. If the percentage were missing, npos + 4 would wrap round to 3 and the
  // comparison would fail.
  EXPECT_EQ(TrimTrailingBlanks(blank), TrimTrailingBlanks(blank.substr(0, blank.find("86.5") + 4))) << blank;
  EXPECT_EQ(Installation::Slurp(path), bytes);
  EXPECT_NE(damaged.LastScreen().find("QLG4 4.00"), std::string::npos) << damaged.LastScreen();
}

// gltool statements with last year's columns and with the twelve months:
// the PDFs read back, and a damaged last-year ledger named, the run
// failing, the PDF still written.
TEST_F(HistoryProgramTest, GltoolWritesLastYearsColumnsAndTheTwelveMonths) {
  // Runs gltool for client HX and writes the PDFs to the same directory each time, so a later run
  // replaces the file of an earlier one with the same period.
  auto run = [&](const std::string& args, int* code, const std::string& period = "0386") {
    const std::string out = install_.Path("gltool.out");
    const int status = std::system(("QM_HOME='" + install_.home() + "' " + kBin + "/gltool statements HX --period " +
                                    period + " " + args + " --pdf '" + install_.Path("pdf") + "' >'" + out + "' 2>&1")
                                       .c_str());
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return Installation::Slurp(out);
  };
  auto text = [&](const std::string& pdf, const char* tool = "pdftotext -layout") {
    const std::string out = install_.Path("pdf.txt");
    // pdftotext writes to standard output only when given "-" as its target; pdfinfo writes there
    // anyway and gets no second argument.
    const std::string toStandardOutput = std::string(tool).rfind("pdftotext", 0) == 0 ? " -" : "";
    EXPECT_EQ(std::system((std::string(tool) + " '" + pdf + "'" + toStandardOutput + " >'" + out + "'").c_str()), 0)
        << pdf;
    return Installation::Slurp(out);
  };
  int code = 0;
  std::string said = run("--second year-variance", &code);
  EXPECT_EQ(code, 0) << said;
  const std::string statements = text(install_.Path("pdf/HX-0386.pdf"));
  EXPECT_NE(statements.find("Var. to 1985"), std::string::npos) << statements;
  // This year's sales less last year's, each negated from its credit balance: -a - (-b) = -a + b.
  // The balances carry the year to date, not the month alone.
  EXPECT_TRUE(HasLine(statements, "Sales",
                      Amount(-history::Balance(history::Chart()[5], 14) + history::Balance(history::Chart()[5], 2))))
      << statements;

  // The same figures as CSV: the variance between the years, and each
  // month's column of the twelve months, as plain numbers.
  const auto csvRow = [&](const std::string& file, const std::string& start) {
    // Returns the first row of the file that starts with the text, or an empty string. The comma
    // in "Sales," ends the first field, so an account with a longer name does not match.
    std::istringstream in(Installation::Slurp(install_.Path("csv/" + file)));
    for (std::string row; std::getline(in, row);)
      if (row.rfind(start, 0) == 0) return row;
    return std::string();
  };
  // The CSV figures have two decimals and no thousands separators, so Amount's printed form would
  // not be found there.
  const auto plain = [](double v) {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", v);
    return std::string(number);
  };
  said = run("--second year-variance --csv '" + install_.Path("csv") + "'", &code);
  EXPECT_EQ(code, 0) << said;
  const double variance = -history::Balance(history::Chart()[5], 14) + history::Balance(history::Chart()[5], 2);
  const std::string salesRow = csvRow("HX-0386-income-statement.csv", "Sales,");
  // The leading comma ties the match to the start of a field; otherwise the figure could be found
  // as the tail of a longer one.
  EXPECT_NE(salesRow.find("," + plain(variance)), std::string::npos) << salesRow;
  said = run("--months --csv '" + install_.Path("csv") + "'", &code);
  EXPECT_EQ(code, 0) << said;
  const std::string salesByMonth = csvRow("HX-0386-twelve-month-income-statement.csv", "Sales,");
  // Months 12 to 14 are January to March 1986, the columns up to the period 0386.
  for (int k = 12; k <= 14; ++k)
    EXPECT_NE(salesByMonth.find(plain(-history::Activity("4000", k))), std::string::npos) << k << ": " << salesByMonth;

  said = run("--months", &code);
  EXPECT_EQ(code, 0) << said;
  const std::string months = install_.Path("pdf/HX-0386-months.pdf");
  EXPECT_NE(said.find(months), std::string::npos) << said;
  const std::string twelve = text(months);
  EXPECT_NE(twelve.find("Month by Month, January 1986 to March 1986"), std::string::npos) << twelve;
  // Month 13 is February, a column in the middle, so the check does not rest on the period's own
  // ledger.
  EXPECT_TRUE(HasLine(twelve, "Net Income", Amount(-history::FsLinesTotal(50, 99, 13, false)))) << twelve;
  // Page sizes are in points, 72 to the inch: 612 x 792 is a letter page upright, and the December
  // run below has the two numbers swapped.
  EXPECT_NE(text(months, "pdfinfo").find("612 x 792"), std::string::npos) << "three months fit upright";
  // December's twelve months go landscape.
  said = run("--months", &code, "1286");
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(text(install_.Path("pdf/HX-1286-months.pdf"), "pdfinfo").find("792 x 612"), std::string::npos);
  EXPECT_TRUE(HasLine(text(install_.Path("pdf/HX-1286-months.pdf")), "Sales",
                      Amount(-history::FsLinesTotal(50, 50, 23, true))));

  const std::string path = install_.Path("C/QM/DATA/CHX0385.GL1");
  std::string bytes = Installation::Slurp(path);
  bytes.resize(bytes.size() - 9);
  std::ofstream(path, std::ios::binary) << bytes;
  // The damage costs only last year's columns. gltool names the file and ends with 1, but the PDF
  // is replaced all the same, and its note about blank columns shows that it comes from this run.
  said = run("--second last-year", &code);
  EXPECT_EQ(code, 1) << said;
  EXPECT_NE(said.find("gltool statements: client HX: CHX0385.GL1: record"), std::string::npos) << said;
  EXPECT_NE(text(install_.Path("pdf/HX-0386.pdf")).find("print blank"), std::string::npos);
  EXPECT_EQ(Installation::Slurp(path), bytes);
  // A missing month is treated like a damaged one: February's column stays blank, the message says
  // so, and the run counts as failed.
  std::remove(install_.Path("C/QM/DATA/CHX0286.GL1").c_str());
  said = run("--months", &code);
  EXPECT_EQ(code, 1) << said;
  EXPECT_NE(said.find("CHX0286.GL1: no ledger (its column is blank)"), std::string::npos) << said;
}

// The same history client opened in December, when all twelve months have a ledger and the table
// is at its widest.
class TwelveMonthProgramTest : public HistoryProgramTest {
 protected:
  TwelveMonthProgramTest() : HistoryProgramTest("12/15/86") {}
};

// December: twelve months and the year to date, wider than the screen,
// which scrolls sideways to the last of them; printed, every column on one
// line.
TEST_F(TwelveMonthProgramTest, EveryMonthOnTheScreenScrolledSidewaysAndPrinted) {
  // The first round shows the table on the screen and scrolls right twelve times; the second sends
  // it to the printer. The second round types no client, because HX is still chosen from the
  // first.
  const ProgramRun run = install_.Run(
      "QM", {"QLG414"},
      "4<ENTER>HX<ENTER>N<ENTER>S<ENTER><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT>"
      "<RIGHT><RIGHT><ENTER>4<ENTER>N<ENTER>P<ENTER>" +
          kReturnToMenu);
  EXPECT_TRUE(run.Shows("4.  Print Twelve-Month Income Statement")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Month by Month, January 1986 to December 1986"));
  const std::string first = RowOf(run, "Sales ");
  EXPECT_NE(first.find(Amount(-history::Activity("4000", 12))), std::string::npos) << first;
  // RowOf finds the row as it was before scrolling, so the year's total must not be on it yet.
  EXPECT_EQ(first.find(Amount(-history::FsLinesTotal(50, 50, 23, true))), std::string::npos) << "past the edge";
  bool yearShown = false;
  // December and the year have to stand on the same row of one screen, which proves that scrolling
  // reaches the right-hand end of the table.
  for (const std::string& screen : run.screens)
    for (const std::string& row : SplitLines(screen))
      yearShown |= row.find(Amount(-history::FsLinesTotal(50, 50, 23, true))) != std::string::npos &&
                   row.find(Amount(-history::Activity("4000", 23))) != std::string::npos;
  EXPECT_TRUE(yearShown) << "scrolled to December and the year\n" << run.AllScreens();
  // Printed: the Sales row carries all twelve months and the year.
  std::string printed;
  // The printed row may be indented, so it is trimmed before the comparison. The whole row is
  // kept, because the twelve months and the year must all be on it, not wrapped to a second line.
  for (const std::string& row : SplitLines(run.printed))
    if (TrimBlanks(row).rfind("Sales ", 0) == 0) printed = row;
  for (int k = 12; k <= 23; ++k)
    EXPECT_NE(printed.find(Amount(-history::Activity("4000", k))), std::string::npos) << k << "\n" << printed;
  EXPECT_NE(printed.find(Amount(-history::FsLinesTotal(50, 50, 23, true))), std::string::npos) << printed;
  EXPECT_NE(run.printed.find("Every account with a balance or period activity is on one line in every month."),
            std::string::npos);
}

}  // namespace
}  // namespace qm
