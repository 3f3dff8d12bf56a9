// QLG413 through QM with scripted keys: a fixture installation, the keys of
// one listing, and the exact lines printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "chartlist/fs_line_test_file.h"
#include "formats/client_control.h"
#include "formats/ledger_test_util.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// Runs QLG413 as a whole program on a fixture installation and compares its printout line by line.
// The fixture's constructor writes the client control file; a test then adds a ledger and F/S line
// files with Write, and List types the keys of one listing. BelowPageHeader cuts the printout down
// to headings, listing and form feed. The keys depend on the data: a ledger out of order or out of
// balance brings up a dialog that needs its reply ahead of the balance question.
constexpr const char* kLedger = "C/QM/DATA/CAB0387.GL1";  // QM_DATE 03/15/87
constexpr const char* kClientLines = "C/QM/DATA/CABLN.GL3";
constexpr const char* kCommonLines = "C/QM/CLN.GL3";

// One ledger account as a test writes it down. The defaults stand for an account with no S/D code,
// no journal entry yet and a zero balance.
struct ChartAccount {
  std::string number;
  std::string name;
  std::string fsLine;
  char sdCode = ' ';
  std::string lastEntry = {};
  double balance = 0;
};

using Lines = FsLineNames;

// The printed lines below the page header (company, title and page, a
// blank line): the headings, the listing and the final form feed.
std::vector<std::string> BelowPageHeader(const std::string& printed) {
  // A printout of fewer than three lines comes back whole, so a failed run shows what it printed
  // instead of stepping past the end.
  const std::vector<std::string> lines = SplitLines(printed);
  return lines.size() < 3 ? lines : std::vector<std::string>(lines.begin() + 3, lines.end());
}

// The expected lines start with one blank more than the texts built in chart_listing.cpp: "
// Account" there is "   Account" on paper, and the account lines, the rule and the total are
// shifted in the same way.
const std::string kHeading1 =
    "   Account " + std::string(32, ' ') + " Date of  F/S                                Prt  ";
// The listing passes both column lines as one heading text with a carriage return between them; in
// the printout they are two lines.
const std::string kHeading2 =
    "      #              Account Name           Last J/E  #    Financial Statement Line     S/D      Amount";
const std::string kHeadingRule =
    " ----------  ------------------------------ -------- --- ------------------------------ --- --------------";

class ChartListProgramTest : public ::testing::Test {
 protected:
  ChartListProgramTest() : install_(QM_BIN_DIR) {
    std::filesystem::create_directories(install_.Path("C/QM/DATA"));
    ClientRecord client = ClientRecord::Blank();
    client.SetDesignation("AB");
    client.Set(client_fields::kClientName, "Acme Supply");
    ClientRecord placeholder = client;
    placeholder.SetDesignation("  ");
    std::vector<uint8_t> control(placeholder.bytes.begin(), placeholder.bytes.end());
    // Client AB is the second record of the control file, behind a copy of it with a blank
    // designation.
    control.insert(control.end(), client.bytes.begin(), client.bytes.end());
    Write("C/QM/CONTROL.GL0", control);
  }

  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps bytes that look like line ends unchanged. The stream is a temporary, so
    // the file is closed by the end of the statement and complete before a program is started on
    // it. The directory must exist already.
    std::ofstream(install_.Path(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The ledger of client AB for 03/87: the accounts in the order given,
  // then two empty slots.
  void WriteLedger(const std::vector<ChartAccount>& accounts) {
    // The header is record 1, so the first account given becomes record 2. Nothing sorts the
    // accounts, which lets a test write a ledger that is out of order.
    const LedgerHeader header = MakeHeader("Acme Supply");
    std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
    for (const ChartAccount& c : accounts) {
      // The order of the fields differs here: MakeAccount takes the balance before the F/S line.
      AccountRecord a = MakeAccount({c.number, c.name, c.balance, c.fsLine});
      a.SetSdCode(c.sdCode);
      a.SetLastEntryDate(c.lastEntry);
      bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
    }
    // The listing does not test whether a slot is in use, so these two would print as lines of
    // their own if the walk ran to the end of the file. Their absence from the expected lines
    // shows that LastAccountRecord stops it earlier.
    for (int k = 0; k < 2; ++k) {
      const AccountRecord e = AccountRecord::EmptySlot();
      bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    }
    Write(kLedger, bytes);
  }

  // Option 2 for client AB, `balances` as the reply to the balance
  // question, printed on the printer; `more` follows at the menu.
  // `damaged` answers the dialog of a damaged ledger.
  ProgramRun List(const std::string& balances, const std::string& more = "", const std::string& damaged = "") {
    // The keys follow the order of the questions: menu option, client, a reply to the damage
    // dialog if there is one, the balance question and the printer. Another dialog before the
    // balance question can be answered by putting its key at the front of `balances`.
    return install_.Run("QM", {"QLG413"}, "2<ENTER>AB<ENTER>" + damaged + balances + "<ENTER>P<ENTER>" + more);
  }

  Installation install_;
};

TEST_F(ChartListProgramTest, WithBalancesTheListingEndsWithTheTotal) {
  // The records are not in account-number order: the dialog names the
  // damage first, and skipping it the listing walks them as they stand.  The client's F/S file names line 1 twice (the
  // later name wins) and ends in fillers; it does not name line 12, which only the common file (not read, as the client
  // has a file) names.
  WriteLedger({
      {"2000", "Accounts Payable", "30", 'S', "03/10/87", -1000.50},
      {"1000", "Cash", " 1", 'D', "03/02/87", 1234.56},
      {"1200", "Accounts Receivable", "12", 'D', "02/27/87", 100.00},
      {"3000", "Retained Earnings", "  ", ' ', "", -334.06},
  });
  const std::vector<uint8_t> clientLines = FsLineFileBytes({{1, "Cash on Hand"},
                                                            {30, "Current Liabilities"},
                                                            {1, "Cash and Equivalents"},
                                                            {kFillerLineNumber, ""},
                                                            {kFillerLineNumber, ""}});
  Write(kClientLines, clientLines);
  Write(kCommonLines, FsLineFileBytes({{12, "Receivables"}}));
  // Taken before the run to show afterwards that listing a damaged ledger does not change it.
  const std::string ledgerBefore = Installation::Slurp(install_.Path(kLedger));

  // The empty balance reply counts as yes, since only N leaves the balances out. S skips the
  // damage dialog, and 3 picks the return to the program menu once the listing is done.
  const ProgramRun run = List("", "3<ENTER>", "S");

  // Without a screen the call of front() below would be undefined, so the test stops here and
  // shows the output.
  ASSERT_FALSE(run.screens.empty()) << run.output;
  EXPECT_TRUE(run.Shows("Error 203: Data file damaged")) << run.output;
  // Account 1000 is the second account written and thus record 3, as the header takes record 1.
  EXPECT_TRUE(run.Shows("CAB0387.GL1 - record 3: account \"1000\"")) << run.output;
  EXPECT_TRUE(run.Shows("out of order after \"2000\"")) << run.output;
  const std::string& menu = run.screens.front();
  EXPECT_NE(menu.find("QLG413 4.10"), std::string::npos) << menu;
  for (const char* option : {"Change Client/System Date", "Print Chart of Accounts", "Return to Program Menu"})
    EXPECT_NE(menu.find(option), std::string::npos) << option;
  EXPECT_TRUE(run.Shows("Do you want the account balance to print ?"));

  const std::vector<std::string> printed = SplitLines(run.printed);
  ASSERT_GE(printed.size(), 3u) << run.output;
  EXPECT_NE(printed[0].find("Acme Supply"), std::string::npos);
  EXPECT_NE(printed[1].find("Chart of Accounts"), std::string::npos);
  EXPECT_NE(printed[1].find("Page 1"), std::string::npos);
  // The balances cancel out: -1000.50 + 1234.56 + 100.00 - 334.06 = 0, which the money picture
  // prints as $.00. The accounts keep their record order, 2000 ahead of 1000.
  const std::vector<std::string> expected = {
      kHeading1,
      kHeading2,
      kHeadingRule,
      " 2000        Accounts Payable               03/10/87  30 Current Liabilities             S       $1,000.50-",
      " 1000        Cash                           03/02/87   1 Cash and Equivalents            D       $1,234.56 ",
      " 1200        Accounts Receivable            02/27/87  12 (No F/S Line in client file)    D         $100.00 ",
      " 3000        Retained Earnings                                                                     $334.06-",
      "                                                                                             -------------",
      "             TOTAL                                                                                    $.00 ",
      "\f",
  };
  EXPECT_EQ(BelowPageHeader(run.printed), expected);

  // Nothing written; "Return to Program Menu" hands over to the menu program.
  EXPECT_EQ(Installation::Slurp(install_.Path(kLedger)), ledgerBefore);
  EXPECT_EQ(Installation::Slurp(install_.Path(kClientLines)), std::string(clientLines.begin(), clientLines.end()));
  // The last screen belongs to the menu program QLG4, which shows that the hand-over took place
  // and not merely that the listing ended.
  EXPECT_NE(run.LastScreen().find("QLG4 4.00"), std::string::npos) << run.LastScreen();
}

TEST_F(ChartListProgramTest, WithoutBalancesTheListingEndsWithEndOfListing) {
  // The two balances cancel out, so no warning about the balance comes up and the script needs no
  // extra ENTER.
  WriteLedger({
      {"1000", "Cash", " 1", 'D', "03/02/87", 1234.56},
      {"2000", "Accounts Payable", "30", 'S', "03/10/87", -1234.56},
  });
  Write(kCommonLines, FsLineFileBytes({{1, "Cash"}}));
  // The small n has to work like N.
  const ProgramRun run = List("n");
  const std::vector<std::string> expected = {
      kHeading1,
      kHeading2,
      kHeadingRule,
      " 1000        Cash                           03/02/87   1 Cash                            D  ",
      " 2000        Accounts Payable               03/10/87  30 (No F/S Line in common file)    S  ",
      " ",
      "        End of Listing",
      "\f",
  };
  EXPECT_EQ(BelowPageHeader(run.printed), expected) << run.output;
}

TEST_F(ChartListProgramTest, TheFsLineNamesComeFromTheClientsFileOrTheCommonOne) {
  // The line up to the caption, which is 30 characters wide; the cases supply the caption padded
  // to that width.
  const std::string cash = " 1000        Cash                           03/02/87   1 ";
  const std::string receivables = " 1200        Accounts Receivable            02/27/87  12 ";
  // For both files std::nullopt means that the file does not exist, while an empty Lines writes a
  // file without records. The cases tell these apart from a file of fillers: an empty client file
  // gives way to the common one, but one holding only a filler does not.
  struct Case {
    const char* what;
    std::optional<Lines> client;
    std::optional<Lines> common;
    std::string line1;
    std::string line12;
  } cases[] = {
      {"the client's file", Lines{{1, "Cash and Equivalents"}, {12, "Receivables"}}, Lines{{12, "Common Receivables"}},
       "Cash and Equivalents          ", "Receivables                   "},
      {"the client's file, ending in fillers", Lines{{1, "Cash"}, {kFillerLineNumber, ""}, {kFillerLineNumber, ""}},
       Lines{{12, "Common Receivables"}}, "Cash                          ", "(No F/S Line in client file)  "},
      {"the client's file empty", Lines{}, Lines{{12, "Common Receivables"}}, "(No F/S Line in common file)  ",
       "Common Receivables            "},
      {"no client file", std::nullopt, Lines{{1, "Common Cash"}}, "Common Cash                   ",
       "(No F/S Line in common file)  "},
      {"no file", std::nullopt, std::nullopt, "(No F/S Line File present)    ", "(No F/S Line File present)    "},
      {"the client's file of fillers only", Lines{{kFillerLineNumber, ""}}, Lines{{1, "Common Cash"}},
       "(No F/S Line File present)    ", "(No F/S Line File present)    "},
  };
  // Zero balances keep the ledger in balance, so the same keys serve all the cases.
  WriteLedger({
      {"1000", "Cash", " 1", 'D', "03/02/87", 0},
      {"1200", "Accounts Receivable", "12", 'D', "02/27/87", 0},
  });
  for (const Case& c : cases) {
    // The cases share one installation, so the files of the case before are removed first;
    // otherwise a case without a file would read the old one.
    std::filesystem::remove(install_.Path(kClientLines));
    std::filesystem::remove(install_.Path(kCommonLines));
    if (c.client) Write(kClientLines, FsLineFileBytes(*c.client));
    if (c.common) Write(kCommonLines, FsLineFileBytes(*c.common));
    const ProgramRun run = List("N");
    const std::vector<std::string> below = BelowPageHeader(run.printed);
    // Three heading lines, two accounts, a blank line, "End of Listing" and the form feed make
    // eight. The check also protects the indexing below.
    ASSERT_EQ(below.size(), 8u) << c.what << "\n" << run.printed << run.output;
    EXPECT_EQ(below[3], cash + c.line1 + "  D  ") << c.what;
    EXPECT_EQ(below[4], receivables + c.line12 + "  D  ") << c.what;
    // A file that is missing is not created by reading it.
    EXPECT_EQ(std::filesystem::exists(install_.Path(kClientLines)), c.client.has_value()) << c.what;
    // Compared with has_value(), so it holds for both kinds of case: a file that was written is
    // still there, and a missing one has not come into being.
    EXPECT_EQ(std::filesystem::exists(install_.Path(kCommonLines)), c.common.has_value()) << c.what;
  }
}

TEST_F(ChartListProgramTest, LongChartsRepeatTheHeadingsOnEveryPageAndTotalEveryBalance) {
  // 60 accounts of 10.01: the chart is out of balance by 600.60, which the
  // client selection warns about (ENTER continues) and the total shows.
  std::vector<ChartAccount> accounts;
  for (int k = 0; k < 60; ++k)
    accounts.push_back({std::to_string(1000 + k), "Account " + std::to_string(k), " 1", 'D', "03/02/87", 10.01});
  WriteLedger(accounts);
  // The leading ENTER answers the balance warning, which appears before the question that Y
  // replies to.
  const ProgramRun run = List("<ENTER>Y");
  EXPECT_TRUE(run.Shows("is not in balance"));
  // Two pages, each with the headings and its share of the accounts.
  std::vector<std::string> pages;
  size_t start = 0;
  // Each form feed closes a page and the search goes on behind it. Text after the last form feed
  // would not become a page.
  for (size_t ff; (ff = run.printed.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(run.printed.substr(start, ff - start));
  ASSERT_EQ(pages.size(), 2u) << run.printed;
  int accountLines = 0;
  for (const std::string& page : pages) {
    int rules = 0;
    int onPage = 0;
    for (const std::string& line : SplitLines(page)) {
      rules += line == kHeadingRule ? 1 : 0;
      // The accounts are numbered 1000 to 1059, so their lines start with a blank and "10".
      // Headings, rule and total start differently and are not counted.
      onPage += line.rfind(" 10", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(rules, 1) << page;
    // Both pages must carry accounts; a second page with nothing but headings and the total would
    // fail.
    EXPECT_GT(onPage, 0) << page;
    accountLines += onPage;
  }
  EXPECT_EQ(accountLines, 60);
  // The form feed was cut off with the page, so the last line left is the total. It adds up both
  // pages: 60 * 10.01 = 600.60.
  const std::vector<std::string> printed = SplitLines(pages.back());
  ASSERT_GE(printed.size(), 1u);
  EXPECT_EQ(
      printed.back(),
      "             TOTAL                                                                                 $600.60 ");
}

}  // namespace
}  // namespace qm
