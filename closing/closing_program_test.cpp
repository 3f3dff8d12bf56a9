// QLG423 as a person runs it, through QM, the menu program and the scripted
// terminal, on the demo installation: the retailer's closing entries are
// set up already; posting them changes the ledger and the journal, and the
// annual entry waits for the year-end.
#include <gtest/gtest.h>

#include "formats/closing_file.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "frame/program_harness.h"

namespace qm {
namespace {

// Gives each test its own freshly built demo installation, then lets it run programs and read the
// raw data files they leave behind.
class ClosingProgramTest : public ::testing::Test {
 protected:
  ClosingProgramTest() : install_(QM_BIN_DIR) {
    // The fixed date decides both the month in the ledger's file name, 0387, and which annual
    // entries are due.
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Data(const std::string& name) const { return Installation::Slurp(install_.Path("C/QM/DATA/" + name)); }
  // A view into the string, not a copy: the string must outlive the pointer.
  static const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
  double Balance(const std::string& ledger, const std::string& number) const {
    // Records are 128 bytes and the first is the header, so accounts start at byte 128. The bound
    // keeps a partial record at the end from being read.
    for (size_t at = 128; at + 128 <= ledger.size(); at += 128) {
      const AccountRecord a = AccountRecord::From(Bytes(ledger) + at);
      // Stored numbers are ten characters wide, so "2100" must be padded before it can match.
      if (a.InUse() && a.AccountNumber() == PadText(number, 10)) return a.Balance();
    }
    ADD_FAILURE() << "no account " << number;
    return 0;
  }
  // The number the menu program gives QLG423 (it lists what is installed).
  std::string MenuNumber() {
    // With no input the run just shows the menu, whose last screen is searched.
    const ProgramRun menu = install_.Run("QM", {}, "");
    for (const std::string& row : SplitLines(menu.LastScreen())) {
      const size_t at = row.find(".  QLG423");
      // Takes what stands between the leading blanks and the dot: a row "  7.  QLG423" would give
      // "7".
      if (at != std::string::npos) return row.substr(row.find_first_not_of(' '), at - row.find_first_not_of(' '));
    }
    ADD_FAILURE() << menu.AllScreens();
    return "";
  }
  Installation install_;
};

TEST_F(ClosingProgramTest, PostingTheDemoClosingEntriesFromTheMenu) {
  // The demo ledger may already hold balances, so the checks below compare differences against
  // this copy.
  const std::string before = Data("CRT0387.GL1");
  // From the menu program; option 4 for RT.
  const ProgramRun run = install_.Run("QM", {}, MenuNumber() + "<ENTER>4<ENTER>RT<ENTER><ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  EXPECT_TRUE(run.Shows("Recurring closing entries and auto-reversing entries")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Post Closing Entries to G/L"));
  EXPECT_TRUE(run.Shows("Closing Entry 1 posted."));
  EXPECT_TRUE(run.Shows("Closing Entry 2 posted."));
  EXPECT_FALSE(run.Shows("Closing Entry 3 posted."));  // annual: December

  const std::string ledger = Data("CRT0387.GL1");
  EXPECT_NEAR(Balance(ledger, "6800") - Balance(before, "6800"), 960, 1e-6);
  EXPECT_NEAR(Balance(ledger, "2100") - Balance(before, "2100"), -3280, 1e-6);
  EXPECT_NEAR(Balance(ledger, "6000"), Balance(before, "6000"), 1e-6);
  // The accounts must still cancel out after posting. The tolerance of half a cent allows for
  // floating-point remainders.
  double sum = 0;
  for (size_t at = 128; at + 128 <= ledger.size(); at += 128) {
    const AccountRecord a = AccountRecord::From(Bytes(ledger) + at);
    if (a.InUse()) sum += a.Balance();
  }
  EXPECT_NEAR(sum, 0, 0.005);
  // The header record keeps the last posting date in the eight bytes from offset 44.
  EXPECT_EQ(ledger.substr(44, 8), "03/15/87");

  const std::string journal = Data("CRT0387.GL2");
  ASSERT_EQ(journal.size(), 256u);
  const std::vector<std::string> entries = EntriesOf(Bytes(journal));
  ASSERT_EQ(entries.size(), 2u);
  // The description follows two leading bytes and is 24 characters wide, the "C/E 1:  " prefix
  // included.
  EXPECT_EQ(entries[0].substr(2, 24), "C/E 1:  Truck/lease depr");
  // The first byte counts the account and amount pairs, so the second entry posted four lines.
  EXPECT_EQ(entries[1][0], 4);

  const std::string closing = Data("CRT.GL7");
  // Record r starts at byte (r - 1) * 256, so offsets 2, 4 and 6 times 256 are records 3, 5 and 7,
  // the closing records of entries 1, 2 and 3. The last is still waiting for its year-end.
  EXPECT_EQ(ClosingEntry::From(Bytes(closing) + 2 * 256).NotYetPosted(), 0);
  EXPECT_EQ(ClosingEntry::From(Bytes(closing) + 4 * 256).NotYetPosted(), 0);
  EXPECT_EQ(ClosingEntry::From(Bytes(closing) + 6 * 256).NotYetPosted(), 1);
  // A run that reaches its end leaves no intent log behind.
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CRT.GLQ")));
}

// Adding, then the report: what the person typed is what is printed.
TEST_F(ClosingProgramTest, AddingAnEntryAndPrintingIt) {
  const ProgramRun run = install_.Run(
      "QM", {"QLG423"},
      "2<ENTER>PP<ENTER>1<ENTER>4<ENTER>Y<ENTER><ENTER>Accrued rent<ENTER>520<ENTER>150000<ENTER>211<ENTER><F2>"
      "<ENTER><ENTER><ENTER>3<ENTER>4<ENTER>4<ENTER>P<ENTER>");
  EXPECT_EQ(run.exitCode, 98) << run.output;
  const std::string closing = Data("CPP.GL7");
  // Entry 4 has its closing record at 2 * 4 + 1 = 9, which makes the file nine records long and
  // puts the entry at offset 8 * 256.
  ASSERT_EQ(closing.size(), 9u * 256);
  const ClosingEntry e = ClosingEntry::From(Bytes(closing) + 8 * 256);
  EXPECT_EQ(e.Description(), "C/E 4:  Accrued rent    ");
  EXPECT_EQ(e.EntryType(), 'R');
  // The script types 150000 without a decimal point, and it is stored as 1500.00.
  EXPECT_DOUBLE_EQ(e.LineAmount(1), 1500);
  // No amount is typed for the second line, yet the stored entry balances.
  EXPECT_DOUBLE_EQ(e.LineAmount(2), -1500);
  EXPECT_NE(run.printed.find("! ** C/E 4:  Accrued rent     ** !"), std::string::npos) << run.printed;
  EXPECT_NE(run.printed.find("Auto-reversing Closing Entry"), std::string::npos);
  // The script gives only the account number 520, so this name cannot come from the typed text.
  EXPECT_NE(run.printed.find("Office Rent"), std::string::npos);
}

}  // namespace
}  // namespace qm
