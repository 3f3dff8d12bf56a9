// QLG424 through QM with scripted keys: the entity file's maintenance,
// inquiry and report, and consolidating, on fixture installations (QM_DATE
// 03/15/87: period 0387).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "consolidation/entity_file.h"
#include "formats/client_control.h"
#include "formats/ledger_test_util.h"
#include "frame/program_harness.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/lock_protocol.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr const char* kEntityPath = "C/QM/CONSOL.GL4";
constexpr const char* kControlPath = "C/QM/CONTROL.GL0";
std::string Data(const std::string& name) { return "C/QM/DATA/" + name; }

// Fills places 1, 2, ... in the order given, without validating: {{"RT", 100}, {"PP", 60}} gives
// places 1 and 2 and a count of 2. Percentages out of range or repeated designations go in as they
// are, which the refusal tests rely on.
EntityRecord Entity(int number, const std::string& name, const std::vector<std::pair<std::string, int>>& members) {
  EntityRecord e = EntityRecord::New(number);
  e.SetEntityName(name);
  for (size_t k = 0; k < members.size(); ++k) e.SetMember(static_cast<int>(k) + 1, members[k].first, members[k].second);
  e.SetMemberCount(static_cast<int>(members.size()));
  return e;
}

// Writes the blank header as record 1 and then the entities in the order given. Callers must pass
// them in ascending number, since the program searches the file by halves. No free records are
// added, so the last entity is the last record.
Bytes EntityFileBytes(const std::vector<EntityRecord>& entities) {
  Bytes out(kEntityRecordLength, ' ');
  for (const EntityRecord& e : entities) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

// Record r counts from 1: with a length of 256, record 2 is bytes 256 to 511. A file too short for
// the record gives an empty result, so a comparison fails instead of reading past the end.
Bytes Record(const Bytes& file, int r, int length) {
  const auto at = static_cast<size_t>(r - 1) * static_cast<size_t>(length);
  if (file.size() < at + static_cast<size_t>(length)) return {};
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
               file.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(length)));
}

Bytes Of(const EntityRecord& e) { return Bytes(e.bytes.begin(), e.bytes.end()); }

// Gives each test an installation of its own with a data directory and a client register, but no
// entity file; a test that needs one writes it first.
class ConsolidationProgramTest : public ::testing::Test {
 protected:
  ConsolidationProgramTest() : install_(QM_BIN_DIR) {
    std::filesystem::create_directories(install_.Path("C/QM/DATA"));
    // ZZ and QQ are left out on purpose: the tests use them as members that are not in the
    // register.
    Register({"AA", "BB", "CC", "MF", "PP", "RT"});
  }

  void Write(const std::string& relative, const Bytes& bytes) {
    // Opening the stream this way replaces the whole file, so a shorter fixture leaves no tail of
    // the one before. The directory must already exist.
    std::ofstream(install_.Path(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Read(const std::string& relative) const {
    const std::string text = Installation::Slurp(install_.Path(relative));
    return Bytes(text.begin(), text.end());
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(install_.Path(relative)); }

  // The client register: the placeholder copy of the first client, then
  // the clients (in designation order).
  void Register(const std::vector<std::string>& designations) {
    Bytes out;
    // Six designations give seven records, because the first client is written twice, once as the
    // placeholder.
    for (size_t k = 0; k < designations.size(); ++k) {
      ClientRecord c = ClientRecord::Blank();
      c.SetDesignation(designations[k]);
      c.Set(client_fields::kClientName, "Client " + designations[k]);
      if (k == 0) {
        // Copied after the name is set, so the placeholder differs from the first client only in
        // its blank designation.
        ClientRecord placeholder = c;
        placeholder.SetDesignation("  ");
        out.insert(out.end(), placeholder.bytes.begin(), placeholder.bytes.end());
      }
      out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    }
    Write(kControlPath, out);
  }

  // Every script ends while the program waits for a key.
  ProgramRun Run(const std::string& keys) {
    ProgramRun run = install_.Run("QM", {"QLG424"}, keys);
    // Exit code 98 is the run stopped at a prompt with the script used up. A program that ends on
    // its own or fails gives another code. This is an EXPECT, so the caller's own checks still run
    // and help to show where the script went astray.
    EXPECT_EQ(run.exitCode, 98) << run.output << run.LastScreen();
    return run;
  }

  Installation install_;
};

// --- the entity file and its maintenance -------------------------------------

TEST_F(ConsolidationProgramTest, AddingKeepsTheEntitiesInOrderAndValidationCompactsTheMembers) {
  // The first insert has to create the file, so the test means something only if the fixture has
  // not written one.
  ASSERT_FALSE(Exists(kEntityPath));
  // 60: ACME HOLDINGS, members in places 1, 3 and 5 with place 3 at 0 %.
  // 55: a member at 150 %, accepted on the screen, removed at validation.
  // 70: F2 at once, no members.
  const ProgramRun run =
      Run("3<ENTER>1<ENTER>"
          "60<ENTER>ACME HOLDINGS<ENTER>AA<ENTER>50<ENTER><ENTER><ENTER>BB<ENTER>0<ENTER><ENTER><ENTER>"
          "CC<ENTER>25<ENTER><F2><ENTER>"
          "55<ENTER>SECOND<ENTER>AA<ENTER>150<ENTER>BB<ENTER>100<ENTER><F2><ENTER>"
          "70<ENTER><F2><ENTER>"
          "60<ENTER>");
  EXPECT_TRUE(run.Shows("% Own  : 150")) << "150 % is taken on the screen";
  // Comes from the last number in the script, 60 typed a second time after it was stored.
  EXPECT_TRUE(run.Shows("This Consolidation Entity number is already in use"));

  const Bytes file = Read(kEntityPath);
  // The header and three entities. It must be an ASSERT, because the checks below index into the
  // bytes of records 3 and 4.
  ASSERT_EQ(file.size(), 4u * kEntityRecordLength);
  // The missing file was created with a blank header record.
  EXPECT_EQ(Record(file, 1, kEntityRecordLength), Bytes(kEntityRecordLength, ' '));
  // Typed second but stored first, since 55 sorts before 60. AA at 150 % is dropped, so BB moves
  // from place 2 to place 1 and the count becomes 1.
  EXPECT_EQ(Record(file, 2, kEntityRecordLength), Of(Entity(55, "SECOND", {{"BB", 100}})));
  // Place 3 at 0 % goes and the empty place 2 closes up, so CC moves from place 5 to place 2.
  EXPECT_EQ(Record(file, 3, kEntityRecordLength), Of(Entity(60, "ACME HOLDINGS", {{"AA", 50}, {"CC", 25}})));
  EXPECT_EQ(Record(file, 4, kEntityRecordLength), Of(EntityRecord::New(70)));
  // Record 3 starts at 2 * 256 and its name at byte 2 of the record; 14 characters are the 13 of
  // the name and the "*" after it.
  EXPECT_EQ(GetText(file.data() + 2 * kEntityRecordLength + 2, 14), "ACME HOLDINGS*");
  // A name left empty stays blank; typed, it carries the "*".
  EXPECT_EQ(GetText(file.data() + 3 * kEntityRecordLength + 2, 30), std::string(30, ' '));
}

TEST_F(ConsolidationProgramTest, EntityNumbersOutsideFiftyToNinetyNineAreAskedAgain) {
  Write(kEntityPath, EntityFileBytes({}));
  // 49 and 100 lie just outside the range, 55.5 lies inside but is not whole, and 5E1 would be 50
  // if exponents were taken.
  for (const char* typed : {"49", "100", "55.5", "5E1", "ABC"}) {
    const ProgramRun run = Run(std::string("3<ENTER>1<ENTER>") + typed + "<ENTER>");
    EXPECT_TRUE(run.Shows("Must be 50 to 99")) << typed << run.LastScreen();
    EXPECT_TRUE(run.Shows("Consolidation entities are assigned file numbers from")) << typed;
    EXPECT_TRUE(run.Shows("50 to 99. Press ENTER to re-try :")) << typed;
    EXPECT_FALSE(run.Shows("ENTITY NAME")) << typed;
  }
  EXPECT_EQ(Read(kEntityPath), EntityFileBytes({}));
}

// The correction prompt takes field numbers: 1 is the name, 2j is member j's designation and 2j +
// 1 its percentage. So field 2 replaces ZZ, and field 5 is the percentage of member 2.
TEST_F(ConsolidationProgramTest, ValidationRefusesMembersNotInTheRegisterOrNamedTwice) {
  Write(kEntityPath, EntityFileBytes({}));
  // ZZ is no client: refused, then field 2 put right.  AA twice: refused,
  // then member 2 given 0 % and removed.
  const ProgramRun run =
      Run("3<ENTER>1<ENTER>"
          "50<ENTER>ONE<ENTER>ZZ<ENTER>100<ENTER><F2><ENTER><ENTER>2<ENTER>RT<ENTER><ENTER>"
          "51<ENTER>TWO<ENTER>AA<ENTER>40<ENTER>AA<ENTER>60<ENTER><F2><ENTER><ENTER>5<ENTER>0<ENTER><ENTER>"
          "52<ENTER>DROPPED<ENTER>RT<ENTER>100<ENTER><F2><F1>"
          "<ENTER>");
  EXPECT_TRUE(run.Shows("Member 1, \"ZZ\", is not a client of the register.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Member 2, \"AA\", is named twice (member 1 too)."));
  const Bytes file = Read(kEntityPath);
  ASSERT_EQ(file.size(), 3u * kEntityRecordLength) << "F1 abandons entity 52";
  // Only the designation was corrected; the 100 % typed for ZZ stays with the place and now
  // belongs to RT.
  EXPECT_EQ(Record(file, 2, kEntityRecordLength), Of(Entity(50, "ONE", {{"RT", 100}})));
  // At 0 % the second AA is removed by compaction, so it no longer counts as a repeat and the
  // entity is accepted.
  EXPECT_EQ(Record(file, 3, kEntityRecordLength), Of(Entity(51, "TWO", {{"AA", 40}})));
}

TEST_F(ConsolidationProgramTest, InquiryChangeAndDeletingTheOnlyEntity) {
  const EntityRecord original = Entity(50, "ACME", {{"RT", 100}});
  Write(kEntityPath, EntityFileBytes({original}));

  // Asks for 51 first, so the same run shows that a failed search returns to the prompt and a
  // later number is still found.
  const ProgramRun inquiry = Run("2<ENTER>51<ENTER>50<ENTER>");
  EXPECT_TRUE(inquiry.Shows(">>> No Match Found <<<")) << inquiry.AllScreens();
  EXPECT_TRUE(inquiry.Shows("Consolidation Entity NO. : 50"));
  EXPECT_TRUE(inquiry.Shows("1) ENTITY NAME : ACME*"));
  EXPECT_TRUE(inquiry.Shows(" 2) Co.#   : RT"));
  EXPECT_TRUE(inquiry.Shows("Press ENTER to review another Consolidation Entity :"));

  // Change: the name, and member 1's percentage; a negative percentage is
  // asked again.
  Run("3<ENTER>2<ENTER>50<ENTER>1<ENTER>ACME GROUP<ENTER>3<ENTER>-5<ENTER>75<ENTER><ENTER><ENTER>");
  // Field 3 is member 1's percentage. The refused -5 must leave no trace; only 75 is stored.
  const EntityRecord changed = Entity(50, "ACME GROUP", {{"RT", 75}});
  EXPECT_EQ(Read(kEntityPath), EntityFileBytes({changed}));

  // N keeps it; Y deletes it: record 2 becomes a free record, its other
  // bytes as they were.
  Run("3<ENTER>3<ENTER>50<ENTER>N<ENTER>50<ENTER>Y<ENTER>");
  // Starts from the changed record, not the original, so the comparison also proves that the new
  // name and percentage remain in the freed record. The file keeps its length: deletion does not
  // cut it.
  EntityRecord free = changed;
  free.SetEntityNumber(kFreeEntityNumber);
  EXPECT_EQ(Read(kEntityPath), EntityFileBytes({free}));
  const ProgramRun after = Run("2<ENTER>50<ENTER>");
  EXPECT_TRUE(after.Shows(">>> No Match Found <<<"));
}

TEST_F(ConsolidationProgramTest, TheReportPrintsTheRangeAskedFor) {
  Write(kEntityPath, EntityFileBytes({}));
  // A file with only its header counts as having no entities, so the option stops before asking
  // for a range.
  const ProgramRun none = Run("4<ENTER><ENTER>");
  EXPECT_TRUE(none.Shows("There are no consolidation entities set up yet,")) << none.AllScreens();
  EXPECT_TRUE(none.Shows("so this option cannot be performed."));

  Write(kEntityPath,
        EntityFileBytes({Entity(50, "FIFTY", {{"AA", 100}}), Entity(55, "FIFTY-FIVE", {{"RT", 100}, {"PP", 60}}),
                         Entity(60, "SIXTY", {{"BB", 10}})}));
  // 40 is out of range and asked again; 58 ends before 60; 60 to 55 is no
  // range and both are asked again.
  const ProgramRun run = Run("4<ENTER>60<ENTER>55<ENTER>40<ENTER>52<ENTER>58<ENTER>P<ENTER>");
  // The invalid-input signal is the library's message 6.
  EXPECT_TRUE(run.Shows(">>> Not on file - please try again <<<")) << run.AllScreens();
  const std::vector<std::string> lines = SplitLines(run.printed);
  // The title shows that the report was really printed; without it the two checks for absent names
  // would pass on empty output.
  EXPECT_NE(run.printed.find("Consolidation Entity Report"), std::string::npos) << run.printed;
  // Searched with the "*" because plain "FIFTY" also occurs in "FIFTY-FIVE", which must be
  // printed.
  EXPECT_EQ(run.printed.find("FIFTY*"), std::string::npos) << run.printed;
  EXPECT_EQ(run.printed.find("SIXTY"), std::string::npos) << run.printed;
  // Looks for the text within a single printed line, so pieces joined in one argument must stand
  // side by side on the paper.
  const auto has = [&](const std::string& line) {
    for (const std::string& l : lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(std::string(11, ' ') + "Entity # :  55")) << run.printed;
  EXPECT_TRUE(has(std::string(9, ' ') + "ENTITY NAME : FIFTY-FIVE*")) << run.printed;
  // Designations print 6 wide, RT and four blanks. The second column of this line is blank
  // although the entity has a second member, so PP is not printed beside RT.
  EXPECT_TRUE(has("Co.#   : RT    " + std::string(5, ' ') + "Co.#   :       ")) << run.printed;
  EXPECT_TRUE(has("% Own  : 100"));
  EXPECT_TRUE(has("% Own  :  60"));
}

// --- consolidating -----------------------------------------------------------------

class ConsolidatingTest : public ConsolidationProgramTest {
 protected:
  // Writes the month's ledger of one client under the name the program looks for: "RT" gives
  // CRT0387.GL1, with 0387 from the fixture's date. dateOfFirst, when given, goes into the first
  // account only.
  void Ledger(const std::string& designation, const std::string& company, const std::vector<TestAccount>& accounts,
              const std::string& dateOfFirst = "") {
    Bytes bytes = LedgerBytes(MakeHeader(company), accounts, 2);
    // The first account is record 2, so it starts one record length into the file; byte 44 of it
    // is the date read back by LastEntryDate.
    if (!dateOfFirst.empty()) PutText(bytes.data() + kLedgerRecordLength + 44, 8, dateOfFirst);
    Write(Data("C" + designation + "0387.GL1"), bytes);
  }
  // The entity's number stands where a client's designation would: C, 55, 0387.
  Bytes Consolidated() const { return Read(Data("C550387.GL1")); }
  // Returns the records after the header whatever their Status, so a check on the size also
  // notices a free record left at the end. An incomplete last record is not read.
  std::vector<AccountRecord> Accounts() const {
    const Bytes file = Consolidated();
    std::vector<AccountRecord> out;
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= file.size(); at += kLedgerRecordLength)
      out.push_back(AccountRecord::From(file.data() + at));
    return out;
  }
};

TEST_F(ConsolidatingTest, MembersScaledAndMergedByAccountAndFsLine) {
  // PP typed with a trailing space is found as PP.
  Write(kEntityPath, EntityFileBytes({Entity(55, "ACME HOLDINGS", {{"RT", 100}, {"PP ", 60}})}));
  Ledger("RT", "Retail Co", {{"1000", "Cash RT", 1500, " 1"}, {"4000", "Sales", -1000.00, "50"}}, "03/02/87");
  Ledger("PP", "Practice Co",
         {{"3000", "Capital", -300, "30"},
          {"4000", "Fees", -500.00, "50"},
          {"4000", "Fees other", 200, "51"},
          {"9000", "Other", 100, "60"}});
  // Taken before the run, to prove at the end that consolidating only reads the members.
  const Bytes ppLedger = Read(Data("CPP0387.GL1"));
  const ProgramRun run = Run("5<ENTER>55<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("*** Perform Consolidation ***")) << run.AllScreens();
  // The name is shown without its stored "*"; the line end in the text makes sure that nothing
  // follows it.
  EXPECT_TRUE(run.Shows("Entity # : 55            ACME HOLDINGS\n"));
  EXPECT_TRUE(run.Shows("--> CONSOLIDATING FOR Retail Co*"));
  EXPECT_TRUE(run.Shows("--> CONSOLIDATING FOR Practice Co*"));
  EXPECT_TRUE(run.Shows("*** Executing final consolidation process ***"));
  EXPECT_TRUE(run.Shows("*** Consolidation Complete ***"));

  // The program's factor for 60 % is the single-precision 0.6, about 0.60000002 as a double.
  // Expected values formed with the double 0.6 would not match under the exact comparisons below.
  const double sixty = static_cast<double>(0.6f);
  const std::vector<AccountRecord> accounts = Accounts();
  ASSERT_EQ(accounts.size(), 5u);
  struct Expected {
    const char* number;
    const char* fsLine;
    const char* name;
    double balance;
  } expected[] = {
      {"1000", " 1", "Cash RT", 1500},
      {"3000", "30", "Capital", -300 * sixty},
      {"4000", "50", "Sales", -1000 - 500 * sixty},
      {"4000", "51", "Fees other", 200 * sixty},
      {"9000", "60", "Other", 100 * sixty},
  };
  for (size_t k = 0; k < accounts.size(); ++k) {
    EXPECT_EQ(accounts[k].Status(), 1);
    EXPECT_EQ(accounts[k].AccountNumber(), PadText(expected[k].number, 10)) << k;
    EXPECT_EQ(accounts[k].FsLineText(), expected[k].fsLine) << k;
    EXPECT_EQ(accounts[k].AccountName(), PadText(expected[k].name, 30)) << k;
    EXPECT_EQ(accounts[k].Balance(), expected[k].balance) << k;
    EXPECT_EQ(accounts[k].UnclosedBalance(), expected[k].balance) << k;
  }
  // Worked out: -1000 + -500 * 0.60000002 is about -1300.00001. Nothing is rounded to cents, hence
  // the tolerance here beside the exact check above.
  EXPECT_NEAR(accounts[2].Balance(), -1300.00, 0.0001);
  // RT's account opened this key, so its other fields, the date among them, come along unchanged.
  EXPECT_EQ(accounts[0].LastEntryDate(), "03/02/87");
  // The header is the first member's with the entity's name.
  LedgerHeader header = MakeHeader("Retail Co");
  PutText(header.bytes.data() + 11, 30, "ACME HOLDINGS*");
  EXPECT_EQ(Record(Consolidated(), 1, kLedgerRecordLength), Bytes(header.bytes.begin(), header.bytes.end()));
  // The work file holds the keys in the order they came.
  const Bytes work = Read(Data("WORKFILE.GL5"));
  // The header and one record for each of the five keys.
  ASSERT_EQ(work.size(), 6u * kLedgerRecordLength);
  // RT brings 1000 and 4000 first, so 4000 is work record 3, and PP's 3000 comes after it as
  // record 4. The consolidated ledger has the two the other way round, in key order.
  EXPECT_EQ(GetText(work.data() + 2 * kLedgerRecordLength + 1, 4), "4000");
  EXPECT_EQ(GetText(work.data() + 3 * kLedgerRecordLength + 1, 4), "3000");
  // Members are never written; no temporary file stays.
  EXPECT_EQ(Read(Data("CPP0387.GL1")), ppLedger);
  EXPECT_FALSE(Exists(Data("C550387.TMP")));

  // Consolidating again rebuilds everything: the same bytes, also as a
  // workstation of a network, where every file is locked.
  const Bytes first = Consolidated();
  // The earlier result must not be added to: if it were, account 1000 would now hold 3000 instead
  // of 1500.
  Run("5<ENTER>55<ENTER><ENTER>");
  EXPECT_EQ(Consolidated(), first);
  EXPECT_EQ(Read(Data("WORKFILE.GL5")), work);
  // The setting stays with the installation, so the runs from here on work as a network
  // workstation.
  install_.SetEnv("QM_USER", "1");
  const ProgramRun shared = Run("5<ENTER>55<ENTER><ENTER>");
  EXPECT_TRUE(shared.Shows("*** Consolidation Complete ***")) << shared.AllScreens();
  EXPECT_EQ(Consolidated(), first);
  EXPECT_EQ(Read(Data("CPP0387.GL1")), ppLedger);
}

TEST_F(ConsolidatingTest, AMemberWithoutALedgerIsNamedAndLeftOut) {
  // The member without a ledger comes first, so the header has to be taken from the second place.
  Write(kEntityPath, EntityFileBytes({Entity(55, "ACME", {{"MF", 100}, {"RT", 50}})}));
  Ledger("RT", "Retail Co", {{"1000", "Cash", 100, " 1"}});
  const ProgramRun run = Run("5<ENTER>55<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("--> MF HAS NO LEDGER FOR THIS MONTH (CMF0387.GL1): LEFT OUT")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("*** Consolidation Complete ***"));
  // Looking for the missing ledger must not create an empty one.
  EXPECT_FALSE(Exists(Data("CMF0387.GL1")));
  const std::vector<AccountRecord> accounts = Accounts();
  ASSERT_EQ(accounts.size(), 1u);
  // 50 % is exactly 0.5 in single precision, so 100 gives exactly 50 and needs no tolerance.
  EXPECT_EQ(accounts[0].Balance(), 50);
  // The header comes from the first member that has a ledger.
  EXPECT_EQ(LedgerHeader::From(Consolidated().data()).FirstIncomeStatementLine(), 50);
}

TEST_F(ConsolidatingTest, AnEntityWithoutMembersGivesAHeaderOnly) {
  Write(kEntityPath, EntityFileBytes({Entity(55, "ACME HOLDINGS", {})}));
  Run("5<ENTER>55<ENTER><ENTER>");
  // With no member to supply a header, the file is one record of blanks with only the name place
  // filled, and no account follows.
  Bytes expected(kLedgerRecordLength, ' ');
  PutText(expected.data() + 11, 30, "ACME HOLDINGS*");
  EXPECT_EQ(Consolidated(), expected);
}

// Every case starts from the same previous ledger and must leave it byte for byte, also where the
// first member is good and the fault comes with the second.
TEST_F(ConsolidatingTest, BadMembersLeaveThePreviousConsolidatedLedger) {
  const Bytes previous = LedgerBytes(MakeHeader("Previous"), {{"1", "Old", 0, " 1"}}, 0);
  Write(Data("C550387.GL1"), previous);
  Ledger("RT", "Retail Co", {{"1000", "Cash", 100, " 1"}});
  Bytes cut = LedgerBytes(MakeHeader("Practice"), {{"1000", "Cash", 100, " 1"}}, 0);
  // Taking off 50 bytes leaves a last record that is incomplete, so the length no longer fits
  // whole records.
  cut.resize(cut.size() - 50);
  Write(Data("CPP0387.GL1"), cut);
  // Each 1e38 fits an MBF double, whose limit is about 1.7e38, but both have the same key and
  // their sum of 2e38 does not. The first is record 2 and the second record 3, which is why the
  // message names record 3.
  Ledger("MF", "Foundry", {{"1000", "Cash", 1e38, " 1"}, {"1000", "Cash again", 1e38, " 1"}});
  // A damaged member ledger is named in the error dialog as it opens;
  // skipping it (S), the consolidation refuses it in its own words.
  struct Case {
    std::vector<std::pair<std::string, int>> members;
    const char* message;
    // Set where the error dialog comes up before the refusal and the script needs one more key to
    // get past it.
    bool damaged = false;
  } cases[] = {
      {{{"RT", 100}, {"QQ", 50}}, "Member 2, \"QQ\", is not a client of the register."},
      {{{"RT", 100}, {"RT", 50}}, "Member 2, \"RT\", is named twice (member 1 too)."},
      // Refused before it is opened.
      {{{"RT", 100}, {"PP", 50}}, "The ledger of member 2, PP (CPP0387.GL1), is damaged:"},
      {{{"MF", 100}}, "account 1000 of record 3 brings an amount beyond what a ledger can hold.", true},
  };
  for (const Case& c : cases) {
    Write(kEntityPath, EntityFileBytes({Entity(55, "ACME", c.members)}));
    const ProgramRun run = Run(std::string("5<ENTER>55<ENTER><ENTER>") + (c.damaged ? "S" : ""));
    // Compared with the flag rather than just expected, so the dialog must also stay away in the
    // cases that are refused without it.
    EXPECT_EQ(run.Shows("Error 203: Data file damaged"), c.damaged) << c.message << run.AllScreens();
    EXPECT_TRUE(run.Shows(c.message)) << c.message << run.AllScreens();
    EXPECT_TRUE(run.Shows("Nothing was consolidated; the consolidated ledger is unchanged.")) << c.message;
    EXPECT_FALSE(run.Shows("*** Consolidation Complete ***")) << c.message;
    EXPECT_EQ(Consolidated(), previous) << c.message;
  }
}

// Runs the same consolidation twice, first while another holder has the ledger locked and then
// with the lock gone, so the refusal is shown to come from the lock alone.
TEST_F(ConsolidatingTest, OnANetworkAConsolidatedLedgerInUseIsNotReplaced) {
  Write(kEntityPath, EntityFileBytes({Entity(55, "ACME", {{"RT", 100}})}));
  Ledger("RT", "Retail Co", {{"1000", "Cash", 100, " 1"}});
  const Bytes previous = LedgerBytes(MakeHeader("Previous"), {{"1", "Old", 0, " 1"}}, 0);
  Write(Data("C550387.GL1"), previous);
  // Must be set before the first run: the test depends on the program working as a network
  // workstation, which locks its files.
  install_.SetEnv("QM_USER", "1");
  {
    // Another workstation reads the consolidated ledger: the lock is
    // refused, the user abandons, and the ledger stays as it was.
    const std::unique_ptr<File> reader =
        PosixEnv().Open(install_.Path(Data("C550387.GL1")), OpenMode::kReadWriteCreate);
    // A shared lock is enough to stop the replacement. It is an ASSERT because without the lock
    // the run below would meet no conflict. The lock ends when reader is closed at the end of this
    // block.
    ASSERT_EQ(ChangeFileLock(*reader, LockMode::kNone, LockMode::kShared), 0);
    // There is no ENTER between the entity number and the A, so the refusal comes before the
    // confirming prompt that the other scripts answer.
    const ProgramRun run = Run("5<ENTER>55<ENTER>A");
    EXPECT_TRUE(run.Shows("Error 210")) << run.AllScreens();
    EXPECT_FALSE(run.Shows("*** Consolidation Complete ***"));
    EXPECT_EQ(Consolidated(), previous);
  }
  const ProgramRun run = Run("5<ENTER>55<ENTER><ENTER>");
  // The abandoned run must leave no lock or half-done state behind that would stop this one.
  EXPECT_TRUE(run.Shows("*** Consolidation Complete ***")) << run.AllScreens();
  EXPECT_EQ(Accounts().size(), 1u);
}

}  // namespace
}  // namespace qm
