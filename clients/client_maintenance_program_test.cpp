// QLG411's client register through QM with scripted keys: adding, changing
// and deleting clients, and the printed listing and report, on fixture
// installations.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "clients/clients_test_util.h"

namespace qm {
namespace {

namespace cf = client_fields;

constexpr int kRecord = kClientRecordLength;

// Every field of a client set, so that a field shown, printed or written in
// the wrong place shows up.
ClientRecord FullClient(const std::string& designation) {
  ClientRecord c = Client(designation, "Client " + designation);
  c.Set(cf::kContact, "Contact " + designation);
  c.Set(cf::kPhone, "555-0100");
  c.Set(cf::kAddress, "1 Main Street");
  c.Set(cf::kCityStateZip, "Springfield, IL 62701");
  c.Set(cf::kFiscalYearEnd, "12/31");
  c.Set(cf::kLastGlEntry, "03/01/87");
  c.Set(cf::kLastPrEntry, "02/28/87");
  c.Set(cf::kLinkedFile1, "SWIFT1");
  c.Set(cf::kLinkedFile2, "SWIFT2");
  c.Set(cf::kLinkedFile3, "SWIFT3");
  c.Set(cf::kNotes1, "First note");
  c.Set(cf::kNotes2, "Second note");
  c.Set(cf::kAffiliates, "Sister Co");
  c.Set(cf::kStatusField1, "S1");
  c.Set(cf::kStatusField2, "S2");
  c.Set(cf::kStatusField3, "S3");
  c.Set(cf::kStatusField4, "S4");
  return c;
}

// A ledger of `records` records: the header and records - 1 accounts.
Bytes LedgerOf(int records) {
  std::vector<TestAccount> accounts;
  for (int k = 1; k < records; ++k) accounts.push_back({std::to_string(1000 + k), "", 0});
  return LedgerBytes(MakeHeader("Ledger"), accounts, 0);
}

void ExpectClient(const Bytes& file, int r, const ClientRecord& expected, const std::string& what) {
  ExpectSameFields(RecordOf(file, r, kRecord), BytesOf(expected.bytes), kClientRecordFormat,
                   what + ", record " + std::to_string(r));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ClientRegisterTest : public ::testing::Test {
 protected:
  ClientRegisterTest() : install_(QM_BIN_DIR) { std::filesystem::create_directories(install_.Path("C/QM/DATA")); }

  ProgramRun Run(const std::string& keys) { return RunClientProgram(install_, keys); }
  Bytes Control() const { return ReadFile(install_, kControlPath); }

  Installation install_;
};

TEST_F(ClientRegisterTest, TheFirstClientIsRecordTwoAndItsCopyRecordOne) {
  // Fields 2-7 typed, F2 at field 8 skips to the validation, ENTER accepts.
  Run("2<ENTER>1<ENTER>AB<ENTER>"
      "Acme Supply<ENTER>Jane Doe<ENTER>555-1234<ENTER>1 Main St<ENTER>Springfield<ENTER>12/31<ENTER><F2>"
      "<ENTER>");
  ClientRecord ab = Client("AB", "Acme Supply");
  ab.Set(cf::kContact, "Jane Doe");
  ab.Set(cf::kPhone, "555-1234");
  ab.Set(cf::kAddress, "1 Main St");
  ab.Set(cf::kCityStateZip, "Springfield");
  ab.Set(cf::kFiscalYearEnd, "12/31");
  ClientRecord placeholder = ab;
  placeholder.SetDesignation("  ");
  Bytes file = Control();
  ASSERT_EQ(file.size(), 2u * kRecord);
  ExpectClient(file, 1, placeholder, "first client");
  ExpectClient(file, 2, ab, "first client");

  // A designation that sorts first goes in before AB; the placeholder stays.
  Run("2<ENTER>1<ENTER>0A<ENTER><F2><ENTER>");
  file = Control();
  ASSERT_EQ(file.size(), 3u * kRecord);
  ExpectClient(file, 1, placeholder, "second client");
  ExpectClient(file, 2, Client("0A", ""), "second client");
  ExpectClient(file, 3, ab, "second client");

  // A designation on file is refused with the client's name; F1 at the
  // validation abandons a new client.
  const ProgramRun again = Run("2<ENTER>1<ENTER>AB<ENTER>0B<ENTER>Dropped<ENTER><F2><F1>");
  EXPECT_TRUE(again.Shows("This Client is already set up as : Acme Supply")) << again.AllScreens();
  EXPECT_EQ(Control(), file);
}

TEST_F(ClientRegisterTest, WithoutARegisterChangeBecomesAddAndEscapeLeavesTheAdding) {
  const ProgramRun run = Run("2<ENTER>2<ENTER><ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Cannot Change/Delete since no file exists.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Add Clients to Control File\n\n\nWhat is the Client file designation ?"));
  // ESC at the designation prompt of the adding goes back to the list of
  // operations, not to the program's menu.
  EXPECT_NE(run.LastScreen().find("What do you want to do"), std::string::npos) << run.LastScreen();
  EXPECT_TRUE(Control().empty());
  // Leaving the option with nothing added leaves no empty register behind
  // (the run above ended inside the option, when its keys ran out).
  std::filesystem::remove(install_.Path(kControlPath));
  const ProgramRun left = Run("2<ENTER>2<ENTER><ENTER><ESC><ENTER>");
  EXPECT_TRUE(left.Shows("Cannot Change/Delete since no file exists.")) << left.AllScreens();
  EXPECT_FALSE(Exists(install_, kControlPath));
}

TEST_F(ClientRegisterTest, TheDesignationPromptRefusesWhatTheRegisterCannotHold) {
  struct Case {
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"ab", "> Requires 2 uppercase characters <"},  // small letters sort above "ZZ"
      {"a1", "> Requires 2 uppercase characters <"},
      {"A", "> Requires 2 uppercase characters <"},
      {"ABC", "> Requires 2 uppercase characters <"},
      {"A:", ">>> Invalid entry - please try again <<<"},  // in range, but no file name can hold it
  };
  for (const Case& c : cases) {
    const ProgramRun run = Run(std::string("2<ENTER>1<ENTER>") + c.typed + "<ENTER>");
    EXPECT_TRUE(run.Shows(c.refusal)) << c.typed << "\n" << run.LastScreen();
    EXPECT_FALSE(run.Shows("File Designation :")) << c.typed;
    EXPECT_TRUE(Control().empty()) << c.typed;
  }
  // A digit followed by a capital is a designation.
  Run("2<ENTER>1<ENTER>1B<ENTER><F2><ENTER>");
  const Bytes file = Control();
  ASSERT_EQ(file.size(), 2u * kRecord);
  ExpectClient(file, 2, Client("1B", ""), "1B");
}

TEST_F(ClientRegisterTest, ChangingAClientEditsFieldsTwoToNineteenOnly) {
  const ClientRecord ab = FullClient("AB");
  const ClientRecord cd = FullClient("CD");
  const Bytes original = ControlBytes({ab, cd});
  ClientRecord changed = ab;
  changed.Set(cf::kContact, "New Contact");
  changed.Set(cf::kStatusField4, "LAST");
  struct Case {
    const char* name;
    std::string keys;
    const ClientRecord* expectedAb;
  } cases[] = {
      // 1 and 20 ask again: "ZZ" and "Q" are then answers to the prompt,
      // not values of a field.
      {"fields 1 and 20 refused",
       "1<ENTER>ZZ<ENTER>20<ENTER>Q<ENTER>3<ENTER>New Contact<ENTER>19<ENTER>LAST<ENTER><ENTER>", &changed},
      {"F1 abandons", "3<ENTER>Dropped<ENTER><F1>", &ab},
  };
  WriteFile(install_, DataPath("CAB0387.GL1"), LedgerOf(2));
  for (const Case& c : cases) {
    WriteFile(install_, kControlPath, original);
    Run("2<ENTER>2<ENTER>AB<ENTER>" + c.keys);
    const Bytes file = Control();
    ASSERT_EQ(file.size(), original.size()) << c.name;
    ExpectClient(file, 2, *c.expectedAb, c.name);
    ExpectClient(file, 3, cd, c.name);
  }

  // CD has no ledger for the period: the note, where F1 leaves the client
  // alone; no ledger file is created by looking.
  WriteFile(install_, kControlPath, original);
  const ProgramRun run = Run("2<ENTER>2<ENTER>CD<ENTER><F1>XY<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("This Client has no G/L file ...")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("No Matches found."));
  EXPECT_FALSE(run.Shows("File Designation : CD"));
  EXPECT_EQ(Control(), original);
  EXPECT_FALSE(Exists(install_, DataPath("CCD0387.GL1")));
}

TEST_F(ClientRegisterTest, OnANetworkTheClientBeingChangedIsLocked) {
  const Bytes original = ControlBytes({FullClient("AB"), FullClient("CD")});
  WriteFile(install_, kControlPath, original);
  WriteFile(install_, DataPath("CAB0387.GL1"), LedgerOf(2));
  install_.SetEnv("QM_USER", "1");
  {
    // Another workstation changing AB: the lock is refused, the user
    // abandons, and nothing is written.
    RecordLockHeldElsewhere other(install_, kControlPath, 2);
    const ProgramRun run = Run("2<ENTER>2<ENTER>AB<ENTER>A");
    EXPECT_TRUE(run.Shows("Error 211")) << run.AllScreens();
    EXPECT_FALSE(run.Shows("File Designation : AB"));
    EXPECT_EQ(Control(), original);
  }
  // Once it is free the change goes through.
  Run("2<ENTER>2<ENTER>AB<ENTER>2<ENTER>Renamed<ENTER><ENTER>");
  ClientRecord renamed = FullClient("AB");
  renamed.Set(cf::kClientName, "Renamed");
  ExpectClient(Control(), 2, renamed, "after the lock");
}

TEST_F(ClientRegisterTest, DeletingNeedsThreeClientsAndALedgerOfAtMostOneAccount) {
  // Two clients (three records with the placeholder): the delete leaves at
  // once, without a message and without asking a designation.
  const Bytes two = ControlBytes({FullClient("AB"), FullClient("CD")});
  WriteFile(install_, kControlPath, two);
  const ProgramRun refused = Run("2<ENTER>3<ENTER>");
  EXPECT_FALSE(refused.Shows("What is the Client file designation ?")) << refused.AllScreens();
  EXPECT_TRUE(refused.LastScreen().find("What do you want to do") != std::string::npos) << refused.LastScreen();
  EXPECT_EQ(Control(), two);

  const ClientRecord ab = FullClient("AB"), cd = FullClient("CD"), ef = FullClient("EF");
  ClientRecord deletedSlot = ef;
  deletedSlot.bytes[0] = 255;
  deletedSlot.bytes[1] = 255;
  const Bytes three = ControlBytes({ab, cd, ef});
  struct Case {
    int ledgerRecords;  // 0: no ledger file
    bool deleted;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    const std::string what = "ledger of " + std::to_string(c.ledgerRecords) + " records";
    WriteFile(install_, kControlPath, three);
    std::filesystem::remove(install_.Path(DataPath("CCD0387.GL1")));
    if (c.ledgerRecords > 0) WriteFile(install_, DataPath("CCD0387.GL1"), LedgerOf(c.ledgerRecords));
    const ProgramRun run = Run("2<ENTER>3<ENTER>CD<ENTER>Y<ENTER>");
    const Bytes file = Control();
    ASSERT_EQ(file.size(), three.size()) << what;
    if (!c.deleted) {
      EXPECT_TRUE(run.Shows(">>> Invalid entry - please try again <<<")) << what;
      EXPECT_TRUE(run.Shows("Client CD has a general ledger (CCD0387.GL1) and cannot be deleted.")) << what;
      EXPECT_FALSE(run.Shows("*** Do you want to DELETE this Client ?")) << what;
      EXPECT_EQ(file, three) << what;
      continue;
    }
    ExpectClient(file, 2, ab, what);
    ExpectClient(file, 3, ef, what);
    ExpectClient(file, 4, deletedSlot, what);
    EXPECT_EQ(Exists(install_, DataPath("CCD0387.GL1")), c.ledgerRecords > 0) << what;
  }
}

TEST_F(ClientRegisterTest, TheReportPrintsFourteenLinesAndARulePerClient) {
  ClientRecord gone = FullClient("GH");
  gone.bytes[0] = 255;
  gone.bytes[1] = 255;
  Bytes control = ControlBytes({FullClient("AB"), FullClient("CD")});
  control.insert(control.end(), gone.bytes.begin(), gone.bytes.end());
  WriteFile(install_, kControlPath, control);
  WriteFile(install_, DataPath("CAB0387.GL1"), LedgerOf(1));
  const ProgramRun run = Run("3<ENTER>1<ENTER>P<ENTER>2<ENTER><ENTER>");

  // Each line as printed: one column of left margin, then the fields of a
  // screen row at their columns.
  auto tab = [](const std::string& left, size_t column) { return PadText(left, column); };
  const std::vector<std::string> client = {
      " File Designation : AB",
      "      Client Name : Client AB",
      "          Contact : Contact AB",
      "            Phone : 555-0100",
      "          Address : 1 Main Street",
      "   City,State,Zip : Springfield, IL 62701",
      " " + tab("    Fiscal Y/E : 12/31", 32) + "Swiftbook File 1 : SWIFT1",
      " " + tab("Last G/L Entry : 03/01/87", 32) + "          File 2 : SWIFT2",
      " " + tab("Last P/R Entry : 02/28/87", 32) + "          File 3 : SWIFT3",
      "   Other notes  : First note",
      "                : Second note",
      "   (Affiliates) : Sister Co",
      " " + tab("System Status field 1 : S1", 41) + "User Status field 3 : S3",
      " " + tab("       Status field 2 : S2", 41) + "     Status field 4 : S4",
      " " + std::string(78, '='),
  };
  const std::vector<std::string> printed = Lines(run.printed);
  auto at = std::find(printed.begin(), printed.end(), client[0]);
  ASSERT_NE(at, printed.end()) << run.printed;
  const std::vector<std::string> first(at, at + std::min<std::ptrdiff_t>(15, printed.end() - at));
  EXPECT_EQ(first, client);
  // The second client follows at once; the deleted slot is not printed.
  ASSERT_GE(printed.end() - at, 30);
  EXPECT_EQ(*(at + 15), " File Designation : CD");
  EXPECT_EQ(std::count(printed.begin(), printed.end(), " " + std::string(78, '=')), 2);
  EXPECT_EQ(run.printed.find("GH"), std::string::npos);

  // The listing: a line per client, "Yes" for a ledger of the period.
  const std::string ab = " AB  " + PadText("Client AB", 40) + "  03/01/87  02/28/87    Yes";
  const std::string cd = " CD  " + PadText("Client CD", 40) + "  03/01/87  02/28/87    No";
  EXPECT_NE(std::find(printed.begin(), printed.end(), " " + ab), printed.end()) << run.printed;
  EXPECT_NE(std::find(printed.begin(), printed.end(), " " + cd), printed.end()) << run.printed;
  EXPECT_FALSE(Exists(install_, DataPath("CCD0387.GL1")));
}

// On the screen the report scrolls as a whole: each full screen shows the
// title and the lines that follow, and no row of an earlier client stays
// frozen above the next ones.
TEST_F(ClientRegisterTest, TheReportOnTheScreenShowsEachClientInTurn) {
  WriteFile(install_, kControlPath, ControlBytes({FullClient("AB"), FullClient("CD"), FullClient("EF")}));
  const ProgramRun run = Run("3<ENTER>1<ENTER>S<ENTER><ENTER><ENTER><ENTER>");
  std::vector<std::string> pages;
  for (const std::string& screen : run.screens)
    if (screen.find("Press ENTER to continue, F3 to stop") != std::string::npos) pages.push_back(screen);
  ASSERT_GE(pages.size(), 2u) << run.AllScreens();
  EXPECT_NE(pages[0].find("File Designation : AB"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[1].find("File Designation : AB"), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("Client Control Report"), std::string::npos) << pages[1];
  EXPECT_TRUE(run.Shows("File Designation : EF")) << run.AllScreens();
}

TEST_F(ClientRegisterTest, PrintingWithoutARegisterSaysSoAndLeavesNoFile) {
  const ProgramRun run = Run("3<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("No Client Control file has been set up yet.")) << run.AllScreens();
  EXPECT_FALSE(Exists(install_, kControlPath));
  EXPECT_TRUE(run.printed.empty());
}

}  // namespace
}  // namespace qm
