// The posting journal exported as a plain-text journal: read back by
// ledger-cli and hledger, every account's balance equals its period activity
// in the ledger; the beancount form passes bean-check.
#include "tools/journal_export.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

#include "batch/posting.h"
#include "batch/posting_test_fixture.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "frame/program_harness.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

struct Exported {
  std::string text;
  JournalExportResult result;
};

// Reads the ledger first because the export needs its chart. No section rules are loaded, so the
// roots come from the F/S line rule alone.
Exported Export(PostingFixture& x, JournalFormat format = JournalFormat::kLedger, std::string openingDate = "") {
  DriveMap drives(x.env, "/h");
  RecordFiles files(drives, 0);
  JournalExportOptions options;
  options.format = format;
  options.openingDate = std::move(openingDate);
  files.OpenDataFile(2, kLedgerRecordLength, "C:\\QM\\DATA\\", "CAB0387.GL1", LockMode::kShared, OpenMode::kReadOnly);
  ReadExportChart(files, 2, options);
  files.OpenDataFile(1, kJournalRecordLength, "C:\\QM\\DATA\\", "CAB0387.GL2", LockMode::kShared, OpenMode::kReadOnly);
  std::ostringstream out;
  Exported e;
  e.result = ExportJournal(files, 1, options, out);
  e.text = out.str();
  return e;
}

// Runs the program's own posting, so the journal and the ledger under test come from the same
// batch and can be checked against each other.
void Post(PostingFixture& x, const std::vector<BatchLine>& lines) {
  x.Batch(lines);
  Frame& f = x.Start(x.env, "N<ENTER>N<ENTER><ENTER>");
  UpdateLedger(f, x.context);
  f.files.CloseDataFile(0);
}

// Each pair of lines sums to zero. The optional half-cent lines are too small to get a journal
// pair, so the tests that compare an outside tool's balances with the ledger to within 1e-9 leave
// them out.
std::vector<BatchLine> BalancedLines(bool tinyLines) {
  std::vector<BatchLine> lines = {TestLine(kSourceJournal, "Rent", "6100", 100),
                                  TestLine(kSourceJournal, "Rent", "1000", -100),
                                  TestLine(kSourceCheck, " 12/Person 12", "2000", 50.25, 1001),
                                  TestLine(kSourceCheck, " 12/Person 12", "1000", -50.25, 1001)};
  if (tinyLines) {
    lines.push_back(TestLine(kSourceJournal, "Tiny", "6100", 0.005));
    lines.push_back(TestLine(kSourceJournal, "Tiny", "1000", -0.005));
  }
  return lines;
}

std::string WriteTemp(const TestDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir / name;
  FILE* out = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return path;
}

// "ACCOUNT<TAB>AMOUNT" lines of a balance report, read into a map.
std::map<std::string, double> Balances(const std::string& path) {
  std::map<std::string, double> reported;
  std::istringstream in(Installation::Slurp(path));
  // Both reads must succeed before a row is stored: the first stops at the tab, the second takes
  // the rest of the line as the amount.
  for (std::string account, amount; std::getline(in, account, '\t') && std::getline(in, amount);)
    reported[account] = std::atof(amount.c_str());
  return reported;
}

// Each account's reported balance against the ledger's period activity,
// or with the opening balances against its balance.
void ExpectPeriodActivity(PostingFixture& x, std::map<std::string, double> reported, const char* tool,
                          bool balances = false) {
  int accounts = 0;
  // These records hold the fixture's accounts that are compared.
  for (int r = 2; r <= 7; ++r) {
    const AccountRecord a = x.Account(r);
    std::string number = a.AccountNumber(), name = a.AccountName();
    // The blank padding is cut so that number and name join into the same key the export prints,
    // such as "6100 Office supplies".
    number.erase(number.find_last_not_of(' ') + 1);
    name.erase(name.find_last_not_of(' ') + 1);
    const double wanted = balances ? a.Balance() : a.PeriodActivity();
    // A missing key reads as 0, so an account the tool leaves out passes only when the ledger's
    // amount is zero as well. The map is a copy, so the keys this adds stay here.
    EXPECT_NEAR(reported[number + " " + name], wanted, 1e-9) << tool << ": " << number;
    accounts += wanted != 0 ? 1 : 0;
  }
  // Keeps the comparison from passing on nothing but zeros; BalancedLines alone moves three
  // accounts: 6100, 1000 and 2000.
  EXPECT_GE(accounts, 3);
}

// hledger's balances of a journal, as "ACCOUNT<TAB>AMOUNT" lines.
std::map<std::string, double> HledgerBalances(const TestDir& dir, const std::string& journal) {
  const std::string balances = dir / "hledger.csv";
  const std::string command = "hledger -f " + journal + " bal --flat --no-total -O csv > " + balances;
  EXPECT_EQ(std::system(command.c_str()), 0);
  // "account","balance" rows; quotes and the header row dropped.
  std::string tabbed;
  std::istringstream in(Installation::Slurp(balances));
  for (std::string line; std::getline(in, line);) {
    std::string plain;
    for (const char c : line)
      if (c != '"') plain += c;
    // Splitting at the last comma keeps commas within an account name. The row "6100 Office
    // supplies","100.00" becomes the name, a tab and 100.00, the form Balances reads.
    const size_t comma = plain.rfind(',');
    if (comma == std::string::npos || plain.rfind("account,", 0) == 0) continue;
    tabbed += plain.substr(0, comma) + "\t" + plain.substr(comma + 1) + "\n";
  }
  return Balances(WriteTemp(dir, "hledger.txt", tabbed));
}

TEST(JournalExport, BalancedTransactionsOnNamedAccounts) {
  PostingFixture x;
  Post(x, BalancedLines(true));
  const Exported e = Export(x);
  EXPECT_NE(e.text.find("1987/03/15 Rent\n    6100 Office supplies  100.00\n    1000 Cash in bank  -100.00\n"),
            std::string::npos)
      << e.text;
  // The reference 1001 shows as the code in parentheses, and the description has lost its leading
  // blank.
  EXPECT_NE(e.text.find("1987/03/15 (1001) 12/Person 12\n    2000 Accounts payable  50.25\n"), std::string::npos)
      << e.text;
  EXPECT_EQ(e.text.find("Tiny"), std::string::npos);  // below 0.008: no journal pair
  EXPECT_EQ(e.text.find("Unbalanced"), std::string::npos);
  EXPECT_TRUE(e.result.warnings.empty());
  // The four ordinary lines make two transactions, and the tiny pair adds none.
  EXPECT_EQ(e.result.transactions, 2);
}

TEST(JournalExport, AnEntryOfMoreThanElevenPairsIsOneTransaction) {
  PostingFixture x;
  std::vector<BatchLine> lines;
  // Twelve lines of 10 against one of -120 make 13 pairs, more than one journal entry holds. No
  // part of at most 11 pairs can balance the -120, so a failure to merge would show as warnings as
  // well as in the count.
  for (int k = 0; k < 12; ++k) lines.push_back(TestLine(kSourceJournal, "Split", "6100", 10));
  lines.push_back(TestLine(kSourceJournal, "Split", "1000", -120));
  Post(x, lines);
  const Exported e = Export(x);
  EXPECT_EQ(e.result.transactions, 1) << e.text;
  EXPECT_TRUE(e.result.warnings.empty()) << e.result.warnings.front();
}

TEST(JournalExport, AnUnbalancedEntryCarriesItsDifferenceAndAWarning) {
  PostingFixture x;
  Post(x, {TestLine(kSourceJournal, "Short", "6100", 100), TestLine(kSourceJournal, "Short", "1000", -90)});
  const Exported e = Export(x);
  // The posting carries the opposite sign of the difference: 100 - 90 leaves 10.00 in the warning
  // and -10.00 on the account.
  EXPECT_NE(e.text.find("    Unbalanced  -10.00\n"), std::string::npos) << e.text;
  ASSERT_EQ(e.result.warnings.size(), 1u);
  EXPECT_NE(e.result.warnings[0].find("\"Short\" does not balance by 10.00"), std::string::npos)
      << e.result.warnings[0];
}

TEST(JournalExport, BeancountRoots) {
  JournalExportOptions o;
  o.firstIncomeStatementLine = 50;
  struct Case {
    int fsLine;
    const char* root;
  } rule[] = {{1, "Assets"},  {19, "Assets"}, {20, "Liabilities"}, {39, "Liabilities"}, {40, "Equity"},
              {49, "Equity"}, {50, "Income"}, {59, "Income"},      {60, "Expenses"},    {99, "Expenses"}};
  for (const Case& c : rule) EXPECT_EQ(BeancountRoot(c.fsLine, o), c.root) << c.fsLine;
  o.sections = ParseFsSectionRules("10-45 Liabilities\n");
  EXPECT_EQ(BeancountRoot(12, o), "Liabilities");
}

TEST(JournalExport, LedgerCliAndHledgerBalancesEqualThePeriodActivity) {
  const bool haveLedger = std::system("ledger --version >/dev/null 2>&1") == 0;
  const bool haveHledger = std::system("hledger --version >/dev/null 2>&1") == 0;
  // One installed tool is enough to run the test; each is then checked only if it is there.
  if (!haveLedger && !haveHledger) GTEST_SKIP() << "neither ledger-cli nor hledger is installed";
  PostingFixture x;
  Post(x, BalancedLines(false));
  TestDir dir;
  const std::string journal = WriteTemp(dir, "journal.ledger", Export(x).text);
  if (haveLedger) {
    const std::string balances = dir / "ledger.txt";
    // The format prints name, tab and bare quantity, so Balances can read the output directly,
    // without the conversion hledger's CSV needs.
    const std::string command =
        "ledger -f " + journal +
        " bal --flat --no-total --format '%(account)\\t%(quantity(scrub(display_total)))\\n' > " + balances;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ExpectPeriodActivity(x, Balances(balances), "ledger");
  }
  if (haveHledger) ExpectPeriodActivity(x, HledgerBalances(dir, journal), "hledger");
}

// A check's vendor line and its cash line are journal entries of their own
// (their descriptions differ) but one entry of the batch, as the check
// reads them: one balanced transaction.
TEST(JournalExport, ACheckIsOneTransactionWhateverItsLinesDescriptions) {
  PostingFixture x;
  // The two check lines share reference 2041 and merge despite their descriptions, and the first
  // line's description is the one kept. The journal lines are 100 and -100: the batch balances,
  // but as two transactions each is out by 100.00.
  Post(x, {TestLine(kSourceCheck, " 12/Person 12", "2000", 8420.16, 2041),
           TestLine(kSourceCheck, "Check 2041", "1000", -8420.16, 2041), TestLine(kSourceJournal, "Rent", "6100", 100),
           TestLine(kSourceJournal, "Accrual", "1000", -100)});
  const Exported e = Export(x);
  // The blank line at the end of the expected text proves that the transaction has no further
  // posting.
  EXPECT_NE(e.text.find("2041) 12/Person 12\n    2000 Accounts payable  8420.16\n    1000 Cash in bank  "
                        "-8420.16\n\n"),
            std::string::npos)
      << e.text;
  // Journal entries of other descriptions stay apart: that one does not
  // balance, and says so.
  ASSERT_EQ(e.result.warnings.size(), 2u) << e.text;
  EXPECT_NE(e.result.warnings[0].find("\"Rent\""), std::string::npos) << e.result.warnings[0];
  // One check and two separate journal entries.
  EXPECT_EQ(e.result.transactions, 3);
}

// Declared account types let hledger tell the balance sheet from the
// income statement; the opening balances make its balances the ledger's.
TEST(JournalExport, AccountTypesAndOpeningBalancesForHledger) {
  PostingFixture x;
  Post(x, BalancedLines(false));
  const Exported e = Export(x, JournalFormat::kLedger, "1987-03-01");
  // The position 0 ties the match to the very start of the text: declarations come first, sorted
  // by name, so account 1000 leads.
  EXPECT_EQ(e.text.rfind("account 1000 Cash in bank  ; type: A\n", 0), 0u) << e.text;
  EXPECT_NE(e.text.find("\n\n1987/03/01 Opening balances\n"), std::string::npos) << e.text;
  EXPECT_LT(e.text.find("Opening balances"), e.text.find("Rent")) << "the first transaction";
  // Also shows that the fixture's opening balances sum to zero, since the opening transaction is
  // tested for balance like the others.
  EXPECT_TRUE(e.result.warnings.empty()) << e.result.warnings.front();
  EXPECT_EQ(PeriodStartOfJournal("/x/y/cab0387.gl2"), "1987-03-01");
  // Year 27 is below 50 and so falls in the 2000s.
  EXPECT_EQ(PeriodStartOfJournal("CRT0127.GL2"), "2027-01-01");
  // In turn these have month 13, another extension, no leading C, and a character after the
  // extension; the last has an accepted length, so only the extension test rejects it.
  for (const char* other : {"CAB1387.GL2", "CAB0387.GL1", "journal.txt", "C0387.GL2x"})
    EXPECT_EQ(PeriodStartOfJournal(other), "") << other;
  // Skipping only here lets the text checks above run on machines without hledger.
  if (std::system("hledger --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "hledger is not installed";
  TestDir dir;
  const std::string journal = WriteTemp(dir, "journal.ledger", e.text);
  // With the opening transaction included, the balances must equal the ledger's full balances and
  // not just the period's activity.
  ExpectPeriodActivity(x, HledgerBalances(dir, journal), "hledger", true);
  const std::string report = dir / "bs.txt";
  ASSERT_EQ(std::system(("hledger -f " + journal + " bs --flat > " + report).c_str()), 0);
  // Nothing in the account's name says that it is an asset, so hledger has to learn it from the
  // declared type.
  EXPECT_NE(Installation::Slurp(report).find("1000 Cash in bank"), std::string::npos) << Installation::Slurp(report);
}

TEST(JournalExport, BeancountPassesBeanCheck) {
  PostingFixture x;
  // Left 10.00 out of balance on purpose, so that bean-check also sees the opening and use of
  // Equity:Unbalanced.
  Post(x, {TestLine(kSourceJournal, "Rent", "6100", 100), TestLine(kSourceJournal, "Rent", "1000", -90)});
  const Exported e = Export(x, JournalFormat::kBeancount);
  // The root follows the F/S line and not the account number, which is why 6100 comes out under
  // Assets with this fixture.
  EXPECT_NE(e.text.find("1987-03-15 open Assets:A6100-Office-supplies USD\n"), std::string::npos) << e.text;
  EXPECT_NE(e.text.find("1987-03-15 * \"Rent\"\n    Assets:A6100-Office-supplies  100.00 USD\n"), std::string::npos)
      << e.text;
  EXPECT_NE(e.text.find("    Equity:Unbalanced  -10.00 USD\n"), std::string::npos) << e.text;
  if (std::system("bean-check --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "beancount is not installed";
  TestDir dir;
  const std::string path = WriteTemp(dir, "journal.beancount", e.text);
  EXPECT_EQ(std::system(("bean-check " + path).c_str()), 0) << e.text;
}

// Without --roots the export takes the installation's section file (in the
// system path of QM_HOME); --roots still overrides it, and a damaged one
// is named with its line.
TEST(GltoolExportJournal, TheInstallationsSectionsUnlessRootsAreGiven) {
  PostingFixture x;
  Post(x, BalancedLines(false));
  TestDir dir;
  // gltool runs as a process of its own and cannot see the fixture's file environment, so the two
  // data files are copied to a real directory.
  for (const char* name : {"CAB0387.GL1", "CAB0387.GL2"})
    WriteFileAtomically(PosixEnv(), dir / name, ReadWholeFile(x.env, std::string(PostingFixture::kData) + name));
  PosixEnv().MakeDirectories(dir / "home/C/QM");
  struct Case {
    const char* installed;  // FSSECT.TXT, nullptr: none
    const char* roots;      // --roots FILE, nullptr: none
    int code;
    const char* shows;  // in the output, or in the message
  } cases[] = {
      {nullptr, nullptr, 0, "open Assets:A6100-Office-supplies USD"},
      {"1-9 Expenses\n", nullptr, 0, "open Expenses:A6100-Office-supplies USD"},
      {"1-9 Expenses\n", "1 Liabilities\n", 0, "open Liabilities:A6100-Office-supplies USD"},
      {"1-9 Expenses\n1 Expense\n", nullptr, 1, "FSSECT.TXT): line 2: "},
      {"1-9 Expenses\n1 Expense\n", "1 Liabilities\n", 0, "open Liabilities:A6100-Office-supplies USD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed ? c.installed : "-") + " / " + (c.roots ? c.roots : "-"));
    // Clears the section file of the previous case; removing a file that does not exist is not an
    // error.
    std::filesystem::remove(dir / "home/C/QM/FSSECT.TXT");
    if (c.installed != nullptr) WriteTemp(dir, "home/C/QM/FSSECT.TXT", c.installed);
    const std::string roots = c.roots == nullptr ? "" : " --roots " + WriteTemp(dir, "roots.txt", c.roots);
    // QM_HOME is set for this one command only. Standard error goes to the same file as the
    // output, so one search finds either the account line or the message.
    const std::string command = "QM_HOME=" + (dir / "home") + " " + QM_GLTOOL + " export-journal " +
                                (dir / "CAB0387.GL2") + " --format beancount" + roots + " >" + (dir / "out") + " 2>&1";
    const int status = std::system(command.c_str());
    // A process ended by a signal counts as -1, which matches no expected code.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
    const std::string out = Installation::Slurp(dir / "out");
    EXPECT_NE(out.find(c.shows), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace qm
