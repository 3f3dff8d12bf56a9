// QLG411's client master data through QM with scripted keys: each editor
// changes one field of the ledger header, or refuses and leaves it alone.
#include <gtest/gtest.h>

#include <functional>

#include "clients/clients_test_util.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

// Client AB's ledger for period 0387. The name has to agree with the designation registered in the
// fixture, or the program would open another file than the one compared.
constexpr const char* kLedger = "CAB0387.GL1";

// The header every case starts from, with values the edits can visibly move: method 1 becomes 3, a
// single page becomes two, prior balances go from on to off.
LedgerHeader FixtureHeader() {
  LedgerHeader h = MakeHeader("Acme Supply");
  h.SetMainCashAccount("1000");
  h.SetNewMonthMethod(1);
  h.SetTwoPageBalanceSheet(false);
  h.SetPriorMonthBalances(true);
  // No editor sets this field, so it has to come through every change as it is.
  h.SetIntercompanyAccount("1100");
  return h;
}

// Accounts 1000 and 1100 leave a gap for the lookup of 1050 and an end for 9999 to fall beyond;
// 1100 is a valid new cash account.
Bytes FixtureLedger() {
  return LedgerBytes(FixtureHeader(), {{"1000", "Cash", 100}, {"1100", "Due from affiliate", -100}}, 1);
}

class MasterDataTest : public ::testing::Test {
 protected:
  MasterDataTest() : install_(QM_BIN_DIR) {
    WriteFile(install_, kControlPath, ControlBytes({Client("AB", "Acme Supply")}));
  }

  // Menu entry 4 for client AB, then `keys`.
  ProgramRun Edit(const std::string& keys) {
    // Written afresh for each run, so no case builds on the result of the one before.
    WriteFile(install_, DataPath(kLedger), FixtureLedger());
    return RunClientProgram(install_, "4<ENTER>AB<ENTER>" + keys);
  }

  Installation install_;
};

// The expected header is the fixture's with the case's change applied, compared field by field
// with record 1 of the file.
TEST_F(MasterDataTest, EachEditorChangesItsFieldOrRefuses) {
  const std::string name30 = "Thirty Character Company Name.";
  // 30 is the input length of the name editor, so this name fills the field and leaves no room for
  // the closing "*".
  ASSERT_EQ(name30.size(), 30u);
  using Change = std::function<void(LedgerHeader&)>;
  // Also serves a double toggle, where two writes cancel out.
  const Change none = [](LedgerHeader&) {};
  struct Case {
    const char* name;
    // A refused account takes two more ENTERs, one to leave the message window and one to abandon;
    // a refused month asks again at once, so 0 is followed directly by 6.
    std::string keys;
    Change change;
    const char* shown;  // a text some screen shows, or nullptr
  } cases[] = {
      {"30-character name, no \"*\"", "1<ENTER>" + name30 + "<ENTER>",
       [&](LedgerHeader& h) { PutField(h.bytes.data(), lf::kCompanyName, name30); }, nullptr},
      {"shorter name ends in \"*\"", "1<ENTER>Beta Corp<ENTER>",
       [](LedgerHeader& h) { PutField(h.bytes.data(), lf::kCompanyName, "Beta Corp*"); }, nullptr},
      {"empty name abandons", "1<ENTER><ENTER>", none, "Old : Acme Supply"},
      {"cash account of the chart", "2<ENTER>1100<ENTER>", [](LedgerHeader& h) { h.SetMainCashAccount("1100"); },
       nullptr},
      {"cash account between accounts", "2<ENTER>1050<ENTER><ENTER><ENTER>", none,
       ">> This account does not exist.<<   You must first set it up"},
      {"cash account after every account", "2<ENTER>9999<ENTER><ENTER><ENTER>", none,
       ">> This account does not exist.<<"},
      {"month 13", "3<ENTER>13<ENTER><ENTER>", none, ">>> Invalid entry - please try again <<<"},
      {"month 0, then 6", "3<ENTER>0<ENTER>6<ENTER>", [](LedgerHeader& h) { h.SetFiscalYearEndMonth(6); }, "Old : 12"},
      {"method kept on N", "4<ENTER>N<ENTER>", none, "Old : Zero period balances"},
      {"method 3", "4<ENTER>Y<ENTER>3<ENTER>", [](LedgerHeader& h) { h.SetNewMonthMethod(3); }, nullptr},
      {"method list left empty", "4<ENTER>Y<ENTER><ENTER>", none, "Zero out period activity in new month (1 step)"},
      {"two pages", "5<ENTER>Y<ENTER>", [](LedgerHeader& h) { h.SetTwoPageBalanceSheet(true); },
       "Balance Sheet will print on a SINGLE PAGE."},
      {"two pages and back", "5<ENTER>Y<ENTER>5<ENTER>Y<ENTER>", none, "Balance Sheet will print on TWO PAGES."},
      {"prior balances off", "6<ENTER>Y<ENTER>", [](LedgerHeader& h) { h.SetPriorMonthBalances(false); },
       "Financial Statements WILL print Prior Month Balances."},
      {"prior balances kept", "6<ENTER>X<ENTER>", none, "Do you want to change this (Y/N) ?"},
      {"first income-statement line 5", "7<ENTER>5<ENTER>",
       [](LedgerHeader& h) { h.SetFirstIncomeStatementLine("5 "); }, "Old : 50"},
  };
  const Bytes original = FixtureLedger();
  for (const Case& c : cases) {
    const ProgramRun run = Edit(c.keys);
    LedgerHeader expected = FixtureHeader();
    c.change(expected);
    const Bytes file = ReadFile(install_, DataPath(kLedger));
    // Must hold before the std::equal below, which reads as many bytes from the original as the
    // file has after its header.
    ASSERT_EQ(file.size(), original.size()) << c.name;
    ExpectSameFields(RecordOf(file, 1, kLedgerRecordLength), BytesOf(expected.bytes), kLedgerHeaderFormat, c.name);
    EXPECT_TRUE(std::equal(file.begin() + kLedgerRecordLength, file.end(), original.begin() + kLedgerRecordLength))
        << c.name << ": the accounts changed";
    if (c.shown != nullptr) {
      EXPECT_TRUE(run.Shows(c.shown)) << c.name << "\n" << run.AllScreens();
    }
    // Every change ends at the list of entries again.
    EXPECT_NE(run.LastScreen().find("WHAT DO YOU WANT TO CHANGE"), std::string::npos) << c.name;
  }
}

// The last ENTER picks nothing from the list of entries, so ChangeMasterData returns and the name
// is looked for on the screen that follows.
TEST_F(MasterDataTest, ANewCompanyNameIsTheProgramsCompanyName) {
  const ProgramRun run = Edit("1<ENTER>Beta Corp<ENTER><ENTER>");
  // Only the top line counts.
  const std::string top = run.LastScreen().substr(0, run.LastScreen().find('\n'));
  EXPECT_NE(top.find("Beta Corp"), std::string::npos) << run.LastScreen();
}

TEST_F(MasterDataTest, OnANetworkTheHeaderIsLockedWhileItChanges) {
  install_.SetEnv("QM_USER", "1");
  WriteFile(install_, DataPath(kLedger), FixtureLedger());
  // Record 1 is the header; the lock has to outlive the run.
  RecordLockHeldElsewhere other(install_, DataPath(kLedger), 1);
  const ProgramRun run = Edit("7<ENTER>A");
  EXPECT_TRUE(run.Shows("Error 211")) << run.AllScreens();
  // ChangeEntry locks the header before it starts the editor, so a refused lock means the prompt
  // never appears.
  EXPECT_FALSE(run.Shows("First F/S Line Number on Income Statement :"));
  EXPECT_EQ(ReadFile(install_, DataPath(kLedger)), FixtureLedger());
}

}  // namespace
}  // namespace qm
