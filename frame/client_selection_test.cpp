// Choosing the client and the period through QLGTEST's "Change
// Client/System Date", on a fixture installation.
#include "frame/client_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/client_control.h"
#include "formats/ledger_test_util.h"
#include "frame/program_harness.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/scripted_terminal.h"
#include "records/picture.h"

namespace qm {
namespace {

// Replaces a file that exists, which lets a test write a client's ledger again with other
// balances. The stream is a temporary, so it is closed, and the bytes written out, when the
// statement ends.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Installs a register of three clients and ledgers for two of them, then drives the real program
// by keystrokes. The three cover the main outcomes: AB balances, XY is off by 1.00 and so brings
// up the warning, and ZZ has no ledger and leads to the date/client dialog.
class ClientSelectionTest : public ::testing::Test {
 protected:
  ClientSelectionTest() : install_(QM_BIN_DIR) {
    std::vector<uint8_t> control;
    auto add = [&](const std::string& designation, const std::string& name) {
      ClientRecord c = ClientRecord::Blank();
      c.SetDesignation(designation);
      c.Set(client_fields::kClientName, name);
      // ReadRegister starts at record 2, so a record with a blank designation has to come first.
      // Without it AB would sit in record 1 and be missing from the list.
      if (control.empty()) {
        ClientRecord placeholder = c;
        placeholder.SetDesignation("  ");
        control.insert(control.end(), placeholder.bytes.begin(), placeholder.bytes.end());
      }
      control.insert(control.end(), c.bytes.begin(), c.bytes.end());
    };
    add("AB", "Acme Supply");
    add("XY", "Xylo Ltd");
    add("ZZ", "No Ledger Yet");
    WriteBytes(install_.Path("C/QM/CONTROL.GL0"), control);
    Ledger("AB", "Acme Supply", {100.25, -100.25});
    Ledger("XY", "Xylo Ltd", {10, -9});
  }

  // With no balances the file still holds its header, so SelectClient counts a record and takes it
  // for a ledger. That is different from a client with no file, whose count is 0.
  void Ledger(const std::string& designation, const std::string& company, const std::vector<double>& balances,
              const std::string& period = "0387") {
    std::vector<TestAccount> accounts;
    int number = 1000;
    for (const double b : balances) accounts.push_back({std::to_string(number++), "", b});
    WriteBytes(install_.Path("C/QM/DATA/C" + designation + period + ".GL1"),
               LedgerBytes(MakeHeader(company), accounts, 2));
  }

  ProgramRun Choose(const std::string& keys) { return install_.Run("QM", {"QLGTEST"}, "8<ENTER>" + keys); }

  Installation install_;
};

// DataFileName only reads the designations, period and prefix of the frame, so a frame over an
// in-memory environment will do and no program is run. Of the period "0387" the ledger and journal
// take all four digits, the yearly files "87" and the others none.
TEST(DataFileNames, EveryKindOfFile) {
  // The names of every kind of file for designation AB, period 0387.
  MemFileEnv env;
  DriveMap drives(env, "/h");
  Session session = Session::Create("/h/S");
  ScriptedTerminal terminal({}, TerminalState{}, "");
  Library lib(session, env, terminal);
  ProgramDefinition program;
  Frame f(lib, drives, program);
  f.Designation = "AB";
  f.PayrollDesignation = "AB";
  f.CurrentPeriod = "0387";
  struct Row {
    DataFile kind;
    const char* name;
    int slot;
  } rows[] = {
      {DataFile::kLedger, "CAB0387.GL1", 1},
      {DataFile::kJournal, "CAB0387.GL2", 2},
      {DataFile::kBatch, "CAB.GL6", 2},
      {DataFile::kClientControl, "CONTROL.GL0", 0},
      {DataFile::kPayrollCodes, "CAB.PR0", 5},
      {DataFile::kPayrollControl, "CAB.PR4", 4},
      {DataFile::kEmployees, "CAB87.PR1", 1},
      {DataFile::kEarningsHistory, "CAB87.PR2", 2},
      {DataFile::kDeductionHistory, "CAB87.PR5", 5},
      {DataFile::kVendors, "CAB87.AP1", 1},
  };
  for (const Row& row : rows) {
    const DataFileLocation where = DataFileName(f, row.kind);
    EXPECT_EQ(where.name, row.name);
    EXPECT_EQ(where.slot, row.slot) << row.name;
  }
  // Only Designation changes; PayrollDesignation is still "AB". The ledger must follow the first
  // and the vendor file the second.
  f.Designation = "ABC";
  EXPECT_EQ(DataFileName(f, DataFile::kLedger).name, "CABC0387.GL1");
  EXPECT_EQ(DataFileName(f, DataFile::kVendors).name, "CAB87.AP1");

  for (const char* bad : {"", "A.", "A/", "A\\", ":", "*", "A B", "ABCD", "A?"})
    EXPECT_FALSE(IsValidDesignation(bad)) << bad;
  // The length is given because a plain literal would end at the zero byte and test "A", which is
  // valid.
  EXPECT_FALSE(IsValidDesignation(std::string("A\0", 2)));
  EXPECT_FALSE(IsValidDesignation("A\x01"));
  for (const char* good : {"A", "AB", "01", "ABC", "@"}) EXPECT_TRUE(IsValidDesignation(good)) << good;
}

TEST_F(ClientSelectionTest, FromTheListOrByTyping) {
  const ProgramRun listed = Choose("<DOWN><ENTER>");
  EXPECT_TRUE(listed.Shows("AB    Acme Supply")) << (listed.screens.size() > 1 ? listed.screens[1] : "");
  EXPECT_TRUE(listed.Shows("XY    Xylo Ltd"));
  // AB's two accounts are records 2 and 3 after the header, hence L=3. The second "AB" is the
  // payroll designation, which equals the first for designations of one or two characters.
  EXPECT_NE(listed.LastScreen().find("Client AB / AB / Acme Supply / L=3 / sum 0 / period 0387"), std::string::npos)
      << listed.LastScreen();

  // Typed in lower case; the chart is off by 1.00: the warning, short form.
  const ProgramRun typed = Choose("xy<ENTER><ENTER>");
  EXPECT_TRUE(typed.Shows("is not in balance.  Please check before proceeding."));
  EXPECT_TRUE(typed.Shows("The balance is  " + FormatPicture("$$###.##- ", 1.0))) << typed.AllScreens();
  EXPECT_NE(typed.LastScreen().find("Client XY / XY / Xylo Ltd"), std::string::npos) << typed.LastScreen();
}

// The list offers a default: the configuration's default designation until
// a client is chosen, then the session's client.  ENTER alone takes it and
// the arrows move from it.
TEST_F(ClientSelectionTest, TheListOffersTheDefaultDesignationThenTheSessionsClient) {
  ConfigFile config = ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\");
  config.SetDefaultDesignation("XY");
  config.WriteAtomically(PosixEnv(), install_.Path("QM.SYS"));
  // XY is offered at first, so ENTER alone takes it and UP moves to AB above it. In the third case
  // AB is typed, and when the list comes up again ENTER takes AB: the session's client goes before
  // the configured XY.
  struct Case {
    const char* keys;
    const char* chosen;
  };
  // XY's chart is off by 1.00: its warning takes an ENTER.
  for (const Case& c :
       {Case{"<ENTER><ENTER>", "Client XY / XY / Xylo Ltd"}, Case{"<UP><ENTER>", "Client AB / AB / Acme Supply"},
        Case{"ab<ENTER><ENTER>8<ENTER><ENTER>", "Client AB / AB / Acme Supply"}}) {
    const ProgramRun run = Choose(c.keys);
    EXPECT_NE(run.LastScreen().find(c.chosen), std::string::npos) << c.keys << run.AllScreens();
  }
  // "??" asks every time: nothing is offered, and ENTER alone only rings.
  config.SetDefaultDesignation("??");
  config.WriteAtomically(PosixEnv(), install_.Path("QM.SYS"));
  const ProgramRun none = Choose("<ENTER><DOWN><ENTER>");
  EXPECT_NE(none.LastScreen().find("Client AB / AB / Acme Supply"), std::string::npos) << none.AllScreens();
}

// A CP437 letter would put a byte of no UTF-8 name on disk: it is refused.
TEST_F(ClientSelectionTest, ADesignationWithALetterOutsideAsciiIsRefused) {
  // The two bytes are one letter in UTF-8. It is tried alone and after a valid "A", so checking
  // the first character only would not be enough.
  const ProgramRun run = Choose("\xc3\x84<ENTER>A\xc3\x84<ENTER><ESC>");
  EXPECT_TRUE(run.Shows(">>> Invalid entry - please try again <<<")) << run.AllScreens();
  for (const auto& entry : std::filesystem::directory_iterator(install_.Path("C/QM/DATA"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "CAB0387.GL1" || name == "CXY0387.GL1") << name;
  }
}

TEST_F(ClientSelectionTest, BadDesignationsAreRefusedBeforeAnyFileIsOpened) {
  // ESC is handled before the designation is taken, so the run ends at the menu without a ledger
  // being opened.
  const ProgramRun run = Choose("A.<ENTER>A/<ENTER><ESC>");
  EXPECT_TRUE(run.Shows(">>> Invalid entry - please try again <<<")) << run.AllScreens();
  EXPECT_NE(run.LastScreen().find("Your choice :"), std::string::npos);
  // Nothing but the fixture's two ledgers in the data directory.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(install_.Path("C/QM/DATA"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(ClientSelectionTest, AMissingLedgerLeavesNoEmptyFileBehind) {
  // The second ENTER answers the dialog without a new date. AskDateOrClient then clears the
  // session's designation, and the list comes back for AB.
  const ProgramRun run = Choose("ZZ<ENTER><ENTER>AB<ENTER>");
  EXPECT_TRUE(run.Shows("Client ZZ has no general ledger file for the period 03/87."));
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CZZ0387.GL1")));
  EXPECT_NE(run.LastScreen().find("Client AB / AB"), std::string::npos) << run.LastScreen();

  // A new date in the dialog moves to that period's ledger.
  Ledger("ZZ", "Late Starter", {}, "0487");
  // The new date changes the period to 0487 but does not choose the client, so ZZ has to be typed
  // again. Its ledger holds only a header, hence L=1.
  const ProgramRun moved = Choose("ZZ<ENTER>04/01/87<ENTER>ZZ<ENTER>");
  EXPECT_NE(moved.LastScreen().find("Client ZZ / ZZ / Late Starter / L=1 / sum 0 / period 0487"), std::string::npos)
      << moved.LastScreen();
  EXPECT_FALSE(std::filesystem::exists(install_.Path("C/QM/DATA/CZZ0387.GL1")));
}

// A designation the register does not hold is named as such, not as a
// client without a ledger; an entity's designation (50-99) is not.
TEST_F(ClientSelectionTest, ADesignationNotInTheRegisterSaysSo) {
  // Neither NB nor 55 is in the register, but NotInRegister exempts 50 to 99, so the two get
  // different messages. The ENTER after each answers its dialog.
  const ProgramRun run = Choose("NB<ENTER><ENTER>55<ENTER><ENTER>AB<ENTER>");
  EXPECT_TRUE(run.Shows("There is no client NB in the client register.")) << run.AllScreens();
  EXPECT_FALSE(run.Shows("Client NB has no general ledger file"));
  EXPECT_TRUE(run.Shows("Client 55 has no general ledger file for the period 03/87."));
  EXPECT_NE(run.LastScreen().find("Client AB / AB"), std::string::npos) << run.LastScreen();
}

TEST_F(ClientSelectionTest, LongDesignationsAskForThePayrollDesignation) {
  Ledger("ABC", "Three Letters", {});
  // The empty reply and "XYZ" are both refused, being 0 and 3 characters long, and each refusal
  // waits for an ENTER of its own. "P1" is then taken for payroll while the ledger stays that of
  // ABC.
  const ProgramRun run = Choose("ABC<ENTER><ENTER><ENTER>XYZ<ENTER><ENTER>P1<ENTER>");
  EXPECT_TRUE(run.Shows("What is the file designation for accounts payable and payroll ?"));
  EXPECT_TRUE(run.Shows(">>> Must be 1 or 2 characters. <<<"));
  EXPECT_NE(run.LastScreen().find("Client ABC / P1 / Three Letters"), std::string::npos) << run.LastScreen();
}

TEST_F(ClientSelectionTest, TheBalanceWarningAndItsTwoFormats) {
  // The amount shows through the short picture up to 4000 and the long one
  // above; below 0.005 there is no warning at all.
  struct Case {
    // The whole balance of the only account, so it is also the ledger's sum. Both limits are
    // strict comparisons: 0.005 itself warns, and 4000.00 still takes the short picture where
    // 4000.01 takes the long one.
    double off;
    const char* picture;  // nullptr for no warning
  } cases[] = {
      {0.004, nullptr},
      {-0.004, nullptr},
      {0.005, "$$###.##- "},
      {-0.005, "$$###.##- "},
      {-4000.00, "$$###.##- "},
      {-4000.01, "$$#####,###.##-   "},
      {12345.67, "$$#####,###.##-   "},
  };
  for (const Case& c : cases) {
    Ledger("AB", "Acme Supply", {c.off});
    const ProgramRun run = Choose("AB<ENTER><ENTER>");
    if (c.picture == nullptr) {
      EXPECT_FALSE(run.Shows("is not in balance")) << c.off;
    } else {
      // Both pictures end in blanks. They are cut off so that the match rests on the amount and
      // its trailing minus sign, not on blanks at the end of a screen row.
      const std::string amount = FormatPicture(c.picture, c.off);
      EXPECT_TRUE(run.Shows("The balance is  " + amount.substr(0, amount.find_last_not_of(' ') + 1)))
          << c.off << "\n"
          << run.AllScreens();
    }
  }
}

}  // namespace
}  // namespace qm
