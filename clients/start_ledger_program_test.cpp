// QLG411's "Start Client Ledger Files" through QM with scripted keys: a
// chart from scratch out of the template ledger, and a chart replicated
// from another client's ledger or master ledger.
#include "clients/start_ledger.h"

#include <gtest/gtest.h>

#include "clients/clients_test_util.h"
#include "qmlib/os/file_env.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

constexpr int kRecord = kLedgerRecordLength;
constexpr const char* kWorkLedger = "C/QM/WORKFILE.GL1";
const std::string kTemplate = DataPath("STARTFIL.GL1");

// After the new ledger is made: ENTER at the note, nothing chosen in the
// master-data list.
constexpr const char* kThrough = "<ENTER><ENTER>";

// Target XY and the reply to "New file XY will be put on ...".
constexpr const char* kTargetXY = "XY<ENTER><ENTER>";

Bytes Header(const LedgerHeader& h) { return BytesOf(h.bytes); }

// Record 1 of a chart from scratch made from the template record `t`.
LedgerHeader ExpectedScratchHeader(const Bytes& t) {
  LedgerHeader h = LedgerHeader::From(t.data());
  PutField(h.bytes.data(), lf::kCompanyName, "Change Master File Data");
  PutInt16(h.bytes.data() + 106, 4);
  PutField(h.bytes.data(), lf::kFirstIncomeStatementLine, "50");
  h.bytes[92] = ' ';
  h.bytes[93] = ' ';
  PutField(h.bytes.data(), lf::kNewMonthMethod, " 2");
  h.bytes[43] = 12;
  return h;
}

// A placeholder account of that chart: the header's bytes with the account
// fields of an account "9999" to delete; bytes 76-127 as in the header.
Bytes ExpectedPlaceholder(const LedgerHeader& h) {
  Bytes a = Header(h);
  a[0] = 1;
  PutField(a.data(), lf::kAccountNumber, "9999");
  PutField(a.data(), lf::kAccountName, ">>>Delete this account<<<");
  PutField(a.data(), lf::kFsLine, "");
  a[43] = ' ';
  PutField(a.data(), lf::kLastEntryDate, "");
  std::fill(a.begin() + 52, a.begin() + 76, uint8_t{0});
  return a;
}

// The template's record 1 when there is none: blank text fields, zero bytes
// everywhere else.
Bytes BlankTemplate() {
  Bytes t(kRecord, 0);
  for (const Field* field :
       {&lf::kMainCashAccount, &lf::kCompanyName, &lf::kNewMonthMethod, &lf::kLastPostingDate,
        &lf::kTwoPageBalanceSheet, &lf::kPriorMonthBalances, &lf::kIntercompanyAccount, &lf::kFirstIncomeStatementLine})
    PutField(t.data(), *field, "");
  return t;
}

// A replicated account record: dates blank, the five amounts zero.
Bytes Cleared(Bytes record) {
  PutField(record.data(), lf::kLastEntryDate, "");
  std::fill(record.begin() + 52, record.begin() + 92, uint8_t{0});
  return record;
}

class StartLedgerTest : public ::testing::Test {
 protected:
  StartLedgerTest() : install_(QM_BIN_DIR) {
    // The clients whose ledgers the tests start are in the register.
    WriteFile(install_, kControlPath,
              ControlBytes({Client("AB", "Acme Supply"), Client("XY", "New Client"), Client("XZ", "Another")}));
  }

  ProgramRun Run(const std::string& keys) { return RunClientProgram(install_, keys); }

  void ExpectScratchChart(const std::string& relative, const Bytes& templateRecord, const std::string& what) {
    const Bytes file = ReadFile(install_, relative);
    ASSERT_EQ(file.size(), 4u * kRecord) << what;
    const LedgerHeader header = ExpectedScratchHeader(templateRecord);
    ExpectSameFields(RecordOf(file, 1, kRecord), Header(header), kLedgerHeaderFormat, what + ", header");
    for (int r = 2; r <= 4; ++r)
      ExpectSameFields(RecordOf(file, r, kRecord), ExpectedPlaceholder(header), kAccountRecordFormat,
                       what + ", record " + std::to_string(r));
  }

  // A source ledger with dated, non-zero accounts and `emptySlots` slots.
  Bytes SourceLedger(int emptySlots) {
    LedgerHeader h = MakeHeader("Acme Supply");
    h.SetMainCashAccount("1000");
    h.SetIntercompanyAccount("2000");
    h.SetLastPostingDate("03/10/87");
    Bytes bytes = LedgerBytes(h, {{"1000", "Cash", 250.75}, {"2000", "Capital", -250.75}}, emptySlots);
    for (int r = 2; r <= 3; ++r) {
      uint8_t* a = bytes.data() + (r - 1) * kRecord;
      PutField(a, lf::kLastEntryDate, "03/10/87");
      PutMbfField(a, lf::kPeriodActivity, 12.5);
      PutMbfField(a, lf::kExtraAmount1, 7);
      PutMbfField(a, lf::kExtraAmount2, -7);
      std::fill(a + 92, a + kRecord, uint8_t{'x'});
    }
    return bytes;
  }

  void ExpectReplica(const Bytes& source, const std::string& what) {
    const Bytes copy = ReadFile(install_, DataPath("CXY0387.GL1"));
    ASSERT_EQ(copy.size(), source.size()) << what;
    ExpectSameFields(RecordOf(copy, 1, kRecord), RecordOf(source, 1, kRecord), kLedgerHeaderFormat, what);
    const int n = static_cast<int>(source.size() / kRecord);
    for (int r = 2; r <= n; ++r)
      ExpectSameFields(RecordOf(copy, r, kRecord), Cleared(RecordOf(source, r, kRecord)), kAccountRecordFormat,
                       what + ", record " + std::to_string(r));
  }

  Installation install_;
};

TEST_F(StartLedgerTest, FromScratchTheTemplateSeedsAFourRecordChart) {
  Bytes custom = BlankTemplate();
  custom[0] = 7;
  PutField(custom.data(), lf::kMainCashAccount, "1010");
  PutField(custom.data(), lf::kIntercompanyAccount, "1900");
  PutMbfField(custom.data(), lf::kExtraAmount1, 1.5);  // bytes 76-83: carried into the placeholders
  std::fill(custom.begin() + 108, custom.end(), uint8_t{0xAA});
  Bytes shipped;
  {
    MemFileEnv env;
    WriteTemplateLedger(env, "/t/STARTFIL.GL1");
    std::unique_ptr<File> file = env.Open("/t/STARTFIL.GL1", OpenMode::kReadOnly);
    shipped.resize(file->Size());
    file->ReadAt(0, shipped.data(), shipped.size());
  }
  ASSERT_EQ(shipped, BlankTemplate());
  struct Case {
    const char* name;
    const Bytes* templateFile;  // nullptr: no template
    Bytes record;               // what serves as its record 1
  } cases[] = {
      {"no template", nullptr, BlankTemplate()},
      {"empty template", nullptr, BlankTemplate()},
      {"shipped template", &shipped, BlankTemplate()},
      {"template of the installation", &custom, custom},
  };
  const Bytes empty;
  cases[1].templateFile = &empty;
  for (const Case& c : cases) {
    std::filesystem::remove(install_.Path(kTemplate));
    std::filesystem::remove(install_.Path(DataPath("CXY0387.GL1")));
    if (c.templateFile != nullptr) WriteFile(install_, kTemplate, *c.templateFile);
    const ProgramRun run = Run(std::string("5<ENTER>1<ENTER>") + kTargetXY + kThrough + "<ENTER>");
    ExpectScratchChart(DataPath("CXY0387.GL1"), c.record, c.name);
    ExpectScratchChart(kWorkLedger, c.record, std::string(c.name) + ", work ledger");
    // The template is read, never written or created.
    EXPECT_EQ(Exists(install_, kTemplate), c.templateFile != nullptr) << c.name;
    if (c.templateFile != nullptr) {
      EXPECT_EQ(ReadFile(install_, kTemplate), *c.templateFile) << c.name;
    }
    EXPECT_TRUE(run.Shows("The new ledger XY has been created (file=CXY0387.GL1).")) << c.name;
    // The new client is the current one, under the name of a new chart.
    EXPECT_NE(run.LastScreen().find("Change Master File Data"), std::string::npos) << run.LastScreen();
  }
}

TEST_F(StartLedgerTest, FromScratchTwiceInARowRebuildsTheWorkLedger) {
  // A work ledger left with six records: emptied before the new chart is
  // assembled, so only four are copied.
  WriteFile(install_, kWorkLedger, LedgerBytes(MakeHeader("Old work"), {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}, 0));
  Run(std::string("5<ENTER>1<ENTER>") + kTargetXY + kThrough + "<ENTER>" + "5<ENTER>1<ENTER>xz<ENTER><ENTER>" +
      kThrough);
  ExpectScratchChart(DataPath("CXY0387.GL1"), BlankTemplate(), "first");
  ExpectScratchChart(DataPath("CXZ0387.GL1"), BlankTemplate(), "second");
  ExpectScratchChart(kWorkLedger, BlankTemplate(), "work ledger");
}

TEST_F(StartLedgerTest, ReplicatingCopiesEverySlotWithDatesAndAmountsCleared) {
  const Bytes source = SourceLedger(2);
  WriteFile(install_, DataPath("CAB0387.GL1"), source);
  const ProgramRun run = Run(std::string("5<ENTER>2<ENTER>ab<ENTER><ENTER>") + kTargetXY + kThrough);
  EXPECT_TRUE(run.Shows("Ledger to be copied : AB    (source file)")) << run.AllScreens();
  // The company name without its terminator.
  EXPECT_TRUE(run.Shows("Client : Acme Supply "));
  EXPECT_FALSE(run.Shows("Acme Supply*")) << run.AllScreens();
  // While the source is asked for, the box's introduction stays in sight
  // and the question breaks between words.
  bool asked = false;
  for (const std::string& screen : run.screens) {
    if (screen.find("Select Existing (Source) file") == std::string::npos) continue;
    asked = true;
    EXPECT_NE(screen.find("using the Chart of Accounts of an existing file."), std::string::npos) << screen;
    EXPECT_NE(screen.find("alphanumeric) for the company ::"), std::string::npos) << screen;
  }
  EXPECT_TRUE(asked) << run.AllScreens();
  ExpectReplica(source, "replica");
  EXPECT_EQ(ReadFile(install_, DataPath("CAB0387.GL1")), source);
  EXPECT_NE(run.LastScreen().find("Acme Supply"), std::string::npos) << run.LastScreen();
}

TEST_F(StartLedgerTest, AClientWithoutALedgerForThePeriodIsCopiedFromItsMasterLedger) {
  // MS has a ledger for the period holding only its header: no chart, so
  // its master ledger serves.
  const Bytes master = SourceLedger(1);
  WriteFile(install_, DataPath("CMS.GL1"), master);
  const Bytes headerOnly = BytesOf(MakeHeader("Header only").bytes);
  WriteFile(install_, DataPath("CMS0387.GL1"), headerOnly);
  // QQ has neither: refused, and nothing is left behind; F1 then drops MS
  // once before it is taken.
  const ProgramRun run =
      Run(std::string("5<ENTER>2<ENTER>QQ<ENTER><ENTER>MS<ENTER><F1>MS<ENTER><ENTER>") + kTargetXY + kThrough);
  EXPECT_TRUE(run.Shows("File CQQ.GL1 does not exist.  Please re-enter . . .")) << run.AllScreens();
  for (const char* name : {"CQQ0387.GL1", "CQQ.GL1"}) EXPECT_FALSE(Exists(install_, DataPath(name))) << name;
  EXPECT_EQ(ReadFile(install_, DataPath("CMS0387.GL1")), headerOnly);
  ExpectReplica(master, "from the master ledger");
}

TEST_F(StartLedgerTest, AnExistingTargetIsRefusedAndKept) {
  const Bytes ab = SourceLedger(0);
  WriteFile(install_, DataPath("CAB0387.GL1"), ab);
  const ProgramRun run = Run(std::string("5<ENTER>1<ENTER>AB<ENTER><ENTER>") + kTargetXY + kThrough);
  EXPECT_TRUE(run.Shows("File CAB0387.GL1 already exists.  Please re-enter . . .")) << run.AllScreens();
  EXPECT_EQ(ReadFile(install_, DataPath("CAB0387.GL1")), ab);
  ExpectScratchChart(DataPath("CXY0387.GL1"), BlankTemplate(), "after the refusal");
}

// A ledger no client list would ever show is not started: the designation
// must be in the register.
TEST_F(StartLedgerTest, ATargetNotInTheRegisterIsRefused) {
  const ProgramRun run = Run(std::string("5<ENTER>1<ENTER>NB<ENTER><ENTER>") + kTargetXY + kThrough);
  EXPECT_TRUE(run.Shows("Client NB is not in the register.  Add the client first (option #2).")) << run.AllScreens();
  EXPECT_FALSE(std::filesystem::exists(install_.Path(DataPath("CNB0387.GL1"))));
  ExpectScratchChart(DataPath("CXY0387.GL1"), BlankTemplate(), "after the refusal");
}

TEST_F(StartLedgerTest, LeavingBeforeTheCopyLeavesNoEmptyLedger) {
  const ProgramRun run = Run("5<ENTER>1<ENTER>XY<ENTER><ESC>");
  EXPECT_TRUE(run.Shows("New file XY will be put on drive/path: C:\\QM\\DATA\\")) << run.AllScreens();
  EXPECT_NE(run.LastScreen().find("Your choice :"), std::string::npos) << run.LastScreen();
  EXPECT_FALSE(Exists(install_, DataPath("CXY0387.GL1")));
}

}  // namespace
}  // namespace qm
