// The posting run on a small client, in process: what every file holds
// afterwards, and that a crash at any point, once recovered and posted
// again, gives exactly what one clean run gives.
#include "batch/posting.h"

#include <gtest/gtest.h>

#include "batch/batch_entry.h"
#include "batch/posting_engine.h"
#include "batch/posting_groups.h"
#include "batch/posting_test_fixture.h"
#include "formats/journal_file.h"
#include "frame/client_selection.h"
#include "qmlib/os/test_dir.h"

#include <fstream>
#include <iterator>

namespace qm {
namespace {

namespace pf = payroll_fields;

std::string Payroll(int employee, const std::string& name, int code) {
  return PadText(std::to_string(employee) + "/" + name, 21) + "/" + std::to_string(code);
}

std::vector<BatchLine> MixedBatch() {
  BatchLine memo = TestLine(kSourcePayroll, Payroll(7, "Person 7", 20), "T", 30);
  return {
      TestLine(kSourceJournal, "Rent", "6100", 100),
      TestLine(kSourceJournal, "Rent", "1000", -100),
      TestLine(kSourceJournal, "Bad account", "9999", 5),
      TestLine(kSourceCheck, " 12/Person 12", "2000", 50, 1001),
      TestLine(kSourceCheck, "Check 1001", "1000", -50, 1001),
      TestLine(kSourceCheck, " 99/Nobody", "2000", 10, 1002),
      TestLine(kSourcePayroll, Payroll(7, "Person 7", 1), "6000", 1000),
      TestLine(kSourcePayroll, Payroll(7, "Person 7", 2), "2100", -100),
      TestLine(kSourcePayroll, Payroll(7, "Person 7", 1), "1000", -900),
      TestLine(kSourcePayroll, Payroll(55, "Nobody", 1), "6000", 1),
      memo,
      TestLine(kSourceJournal, "Rounding", "6100", 0.005),
      TestLine(kSourceJournal, "Rounding", "1000", -0.005),
  };
}

// Posts with the answers: no printout, ENTER after the rejections, and "N"
// to deleting the batch (`keys` for another run's questions).
void Post(PostingFixture& x, FileEnv& on, int shareMode = 0,
          const std::string& keys = "N<ENTER><ENTER>N<ENTER><ENTER>") {
  Frame& f = x.Start(on, keys, shareMode);
  UpdateLedger(f, x.context);
  f.files.CloseDataFile(0);
}

double EarningsAt(const PostingFixture& x, int record, int at) {
  return DecodeMbfDouble(x.File("CAB87.PR2").data() + (record - 1) * kEarningsRecordLength + at);
}
double EarningsSingleAt(const PostingFixture& x, int record, int at) {
  return DecodeMbfSingle(x.File("CAB87.PR2").data() + (record - 1) * kEarningsRecordLength + at);
}

TEST(PostingTest, LinesAccountsHistoriesJournalAndTheClientRecord) {
  PostingFixture x;
  x.Batch(MixedBatch());
  Post(x, x.env);

  // Outcomes and the reasons of the rejected lines.
  const char outcome[] = "YYRYYRYYYRYYY";
  for (int n = 1; n <= 13; ++n) EXPECT_EQ(x.Line(n).Posted(), outcome[n - 1]) << "line " << n;
  EXPECT_EQ(x.Line(3).LineStatus(), 0);
  EXPECT_EQ(x.Line(6).LineStatus(), kRejectedVendor);
  EXPECT_EQ(x.Line(6).Description(), " 99/Invalid Vendor      ");
  EXPECT_EQ(x.Line(10).LineStatus(), kRejectedEmployee);
  EXPECT_EQ(x.Line(10).Description(), PadText("55/Invalid Employee", 21) + "/1 ");
  EXPECT_EQ(x.Line(4).LineStatus(), 1);
  EXPECT_EQ(x.Line(7).LineStatus(), 1);

  // Accounts: records 2.. are 1000 2000 2100 3000 6000 6100.
  EXPECT_DOUBLE_EQ(x.Account(2).Balance(), 5000 - 100 - 50 - 900 - 0.005);
  EXPECT_DOUBLE_EQ(x.Account(3).Balance(), -1000 + 50);
  EXPECT_DOUBLE_EQ(x.Account(4).Balance(), -100);
  EXPECT_DOUBLE_EQ(x.Account(6).PeriodActivity(), 1000);
  EXPECT_DOUBLE_EQ(x.Account(7).UnclosedBalance(), 100.005);
  EXPECT_EQ(x.Account(7).LastEntryDate(), "03/31/87");
  EXPECT_EQ(x.Account(5).LastEntryDate(), "        ");  // capital: untouched

  // The vendor's payment total; the employee's histories.
  const auto vendors = x.File("CAB87.AP1");
  EXPECT_DOUBLE_EQ(GetMbfField(vendors.data(), pf::kVendorPaid), 50);
  EXPECT_EQ(GetInt16(vendors.data() + pf::kVendorPostings.offset), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(EarningsAt(x, 1, pf::kPayTotalAt[i]), 100) << i;
    EXPECT_DOUBLE_EQ(EarningsAt(x, 1, pf::kLimitedWagesAt[i]), 100) << i;
    EXPECT_DOUBLE_EQ(EarningsSingleAt(x, 1, pf::kCode2TotalAt[i]), 100) << i;
  }
  // The memo line's code 20 (letter B, a deduction): its slot, negated.
  const auto ded = x.File("CAB87.PR5");
  EXPECT_FLOAT_EQ(static_cast<float>(DecodeMbfSingle(ded.data() + 16)), -30.0f);
  EXPECT_DOUBLE_EQ(DecodeMbfDouble(ded.data() + 16 + 8), -30);

  // The journal: Rent (2 pairs), the check, the cash line, the payroll
  // entry of 3 pairs in a second record; nothing for the 0.005 lines.
  const auto journal = x.File("CAB0387.GL2");
  ASSERT_EQ(journal.size(), 512u);
  const auto first = EntriesOf(journal.data());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0][0], 2);
  EXPECT_EQ(first[0].substr(2, 4), "Rent");
  EXPECT_EQ(first[1].substr(6, 13), " 12/Person 12");
  EXPECT_EQ(DecodeMbfSingle(reinterpret_cast<const uint8_t*>(first[1].data()) + 2), 1001.0);
  EXPECT_EQ(GetInt16(journal.data()), 4 + 72 + 54 + 54);
  const auto second = EntriesOf(journal.data() + 256);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][0], 3);

  // Stamps, and no log left behind.
  EXPECT_EQ(GetField(x.File("CAB0387.GL1").data(), ledger_fields::kLastPostingDate), "03/31/87");
  const auto control = x.env.Contents("/h/C/QM/CONTROL.GL0");
  EXPECT_EQ(GetField(control.data() + 765, client_fields::kLastGlEntry), "03/31/87");
  EXPECT_EQ(GetField(control.data() + 765, client_fields::kLastPrEntry), "03/31/87");
  EXPECT_FALSE(x.env.Exists(std::string(PostingFixture::kData) + "CAB.GLP"));
}

// What the engine tells of a run, kept by a test.
struct RecordedRun : PostingProgress {
  std::vector<int> passes;
  std::string outcomes;  // each line's Posted, in the order told
  std::vector<std::string> names;
  std::vector<int> lineNos;
  void PayrollPassStarted(int pass) override { passes.push_back(pass); }
  void LineDone(const LineOutcome& o) override {
    lineNos.push_back(o.lineNo);
    outcomes += o.line.Posted();
    names.emplace_back(o.accountName);
  }
};

// The engine alone, without the screens: no key read, nothing shown, and
// the outcome of every line told as it is posted.
TEST(PostingTest, TheEngineRunsWithoutTheScreens) {
  PostingFixture x;
  x.Batch(MixedBatch());
  Frame& f = x.Start(x.env, "");
  OpenClientFile(f, kBatchFile, DataFile::kBatch, kBatchRecordLength, LockMode::kAlone);
  const PostingResume resume = RecoverPosting(f);
  RecordedRun run;
  bool anyRejected = false;
  {
    PostingEngine engine(f, x.context, resume, run);
    engine.PostPayroll();
    anyRejected = engine.PostLedger();
    engine.Finish();
  }
  f.files.CloseDataFile(0);
  EXPECT_TRUE(anyRejected);
  EXPECT_EQ(run.passes, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.lineNos, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(run.outcomes, "YYRYYRYYYRYYY");
  const auto name = [](const std::string& n) { return n.substr(0, n.find_last_not_of(' ') + 1); };
  EXPECT_EQ(name(run.names[0]), "Office supplies");
  EXPECT_EQ(run.names[2], ">>> INVALID ACCOUNT NUMBER <<<");
  EXPECT_EQ(run.names[5], ">>>     INVALID VENDOR     <<<");
  EXPECT_EQ(run.names[9], ">>>    INVALID EMPLOYEE    <<<");
  EXPECT_EQ(run.names[10], "");  // the memo line has no account
  EXPECT_EQ(x.rig->terminal->State().keyPosition, 0u);
  for (int r = 0; r < 25; ++r)
    EXPECT_EQ(x.rig->lib->screen().RowText(r).find_first_not_of(' '), std::string::npos) << r;
  // What the screens' run leaves in the files.
  for (int n = 1; n <= 13; ++n) EXPECT_EQ(x.Line(n).Posted(), run.outcomes[static_cast<size_t>(n - 1)]);
  EXPECT_DOUBLE_EQ(GetMbfField(x.File("CAB87.AP1").data(), pf::kVendorPaid), 50);
  EXPECT_EQ(GetField(x.File("CAB0387.GL1").data(), ledger_fields::kLastPostingDate), "03/31/87");
  EXPECT_FALSE(x.env.Exists(std::string(PostingFixture::kData) + "CAB.GLP"));
}

TEST(PostingTest, EntriesMergeUpToElevenPairs) {
  PostingFixture x;
  std::vector<BatchLine> lines;
  for (int k = 0; k < 12; ++k)
    lines.push_back(TestLine(kSourceJournal, "Sales", k % 2 ? "1000" : "6100", k % 2 ? -1 : 1));
  x.Batch(lines);
  Post(x, x.env);
  // Eleven pairs (234 bytes) fill record 1; the twelfth line starts a new
  // entry, which no longer fits there.
  const auto journal = x.File("CAB0387.GL2");
  ASSERT_EQ(journal.size(), 512u);
  const auto first = EntriesOf(journal.data());
  const auto second = EntriesOf(journal.data() + 256);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0][0], 11);
  EXPECT_EQ(second[0][0], 1);
}

// The payroll passes run only for a batch with check or payroll lines: a
// batch of journal entries posts without them, its screen shows no pass.
TEST(PostingTest, PayrollPassesOnlyForChecksAndPayroll) {
  for (const bool withCheck : {false, true}) {
    SCOPED_TRACE(withCheck ? "with a check" : "journal entries only");
    TestDir dir;
    const std::string screens = dir / "screens.txt";
    PostingFixture x;
    std::vector<BatchLine> lines = {TestLine(kSourceJournal, "Rent", "6100", 100),
                                    TestLine(kSourceJournal, "Rent", "1000", -100)};
    if (withCheck) {
      lines.push_back(TestLine(kSourceCheck, " 12/Person 12", "2000", 50, 1001));
      lines.push_back(TestLine(kSourceCheck, "Check 1001", "1000", -50, 1001));
    }
    x.Batch(lines);
    Frame& f = x.Start(x.env, "N<ENTER>N<ENTER><ENTER>", 0, screens);
    UpdateLedger(f, x.context);
    f.files.CloseDataFile(0);
    std::ifstream in(screens);
    const std::string shown{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_NE(shown.find("The General Ledger has been updated."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Posting to payroll & payables files, pass 1") != std::string::npos, withCheck) << shown;
    EXPECT_EQ(x.Line(2).Posted(), 'Y');
    EXPECT_DOUBLE_EQ(x.Account(7).Balance(), 100);
    EXPECT_DOUBLE_EQ(GetMbfField(x.File("CAB87.AP1").data(), pf::kVendorPaid), withCheck ? 50 : 0);
  }
}

// The passes' counter, updated in place, grows past three digits instead
// of showing stars.
TEST(PostingTest, ThePassCounterShowsLinesPast999) {
  TestDir dir;
  const std::string screens = dir / "screens.txt";
  PostingFixture x;
  std::vector<BatchLine> lines = {TestLine(kSourceCheck, " 12/Person 12", "2000", 50, 1001),
                                  TestLine(kSourceCheck, "Check 1001", "1000", -50, 1001)};
  for (int k = 0; k < 601; ++k) {
    lines.push_back(TestLine(kSourceJournal, "Rent", "6100", 1));
    lines.push_back(TestLine(kSourceJournal, "Rent", "1000", -1));
  }
  x.Batch(lines);
  // No hard copy; F3 at the listing's first full screen stops the display.
  Frame& f = x.Start(x.env, "N<ENTER><F3>N<ENTER><ENTER>", 0, screens);
  UpdateLedger(f, x.context);
  f.files.CloseDataFile(0);
  std::ifstream in(screens);
  const std::string shown{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(shown.find("pass 1, record 1204"), std::string::npos) << shown;
  EXPECT_NE(shown.find("pass 2, record 1204"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("record ***"), std::string::npos) << shown;
  EXPECT_EQ(x.Line(1204).Posted(), 'Y');
}

std::map<std::string, std::vector<uint8_t>> Files(const PostingFixture& x) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const char* name : {"CAB0387.GL1", "CAB0387.GL2", "CAB.GL6", "CAB87.AP1", "CAB87.PR2", "CAB87.PR5"})
    out[name] = x.File(name);
  out["CONTROL.GL0"] = x.env.Contents("/h/C/QM/CONTROL.GL0");
  return out;
}

// A crash at every operation of the run (torn writes too), alone and in
// shared operation, where every line is a group of its own.
TEST(PostingTest, ACrashAnywhereThenPostingAgainGivesOneCleanRun) {
  for (const int shareMode : {0, 1}) {
    PostingFixture clean;
    clean.Batch(MixedBatch());
    FaultFileEnv counter(clean.env);
    Post(clean, counter, shareMode);
    const auto expected = Files(clean);
    const long operations = counter.operations();
    ASSERT_GT(operations, 20);
    for (long n = 1; n <= operations; ++n) {
      for (const size_t torn : {size_t{0}, size_t{100}}) {
        PostingFixture x;
        x.Batch(MixedBatch());
        FaultFileEnv faulty(x.env);
        faulty.CrashAt(n, torn);
        try {
          Post(x, faulty, shareMode);
        } catch (const SimulatedCrash&) {
        }
        x.rig->frame.reset();
        x.env.Crash();
        Post(x, x.env, shareMode);
        const auto got = Files(x);
        for (const auto& [name, bytes] : expected) {
          ASSERT_EQ(got.at(name), bytes) << name << " after a crash at operation " << n << " of " << operations
                                         << ", torn " << torn << ", share mode " << shareMode;
        }
      }
    }
  }
}

// A journal entry still merging when a group is written goes on merging
// in the next group, and a crash between them leaves the run to go on
// merging it where it stopped: in shared operation a group ends after
// kSharedLinesPerGroup lines (1,024: the entry of eleven pairs that begins
// with line 1,024 spans that end).
TEST(PostingTest, AnEntryMergingAcrossGroupsSurvivesACrashBetweenThem) {
  std::vector<BatchLine> lines;
  static_assert((kSharedLinesPerGroup - 1) % 11 < 10, "the group's end falls inside an entry");
  constexpr int kLines = kSharedLinesPerGroup + 10;
  for (int k = 0; k < kLines; ++k)
    lines.push_back(TestLine(kSourceJournal, "Sales", k % 2 ? "1000" : "6100", k % 2 ? -1 : 1));
  // No printout, the listing's screens, and "N" to deleting the batch.
  std::string keys = "N<ENTER>";
  // (Ten lines a screen, and the listing's end.)
  for (int k = 0; k < (kLines + 9) / 10 + 1; ++k) keys += "<ENTER>";
  keys += "N<ENTER>";
  PostingFixture clean;
  clean.Batch(lines);
  FaultFileEnv counter(clean.env);
  Post(clean, counter, 1, keys);
  const auto expected = Files(clean);
  ASSERT_EQ(EntriesOf(expected.at("CAB0387.GL2").data() + 5 * 256).at(0)[0], 11);
  const long operations = counter.operations();
  for (long n = 1; n <= operations; ++n) {
    PostingFixture x;
    x.Batch(lines);
    FaultFileEnv faulty(x.env);
    faulty.CrashAt(n);
    try {
      Post(x, faulty, 1, keys);
    } catch (const SimulatedCrash&) {
    }
    x.rig->frame.reset();
    x.env.Crash();
    Post(x, x.env, 1, keys);
    ASSERT_EQ(Files(x), expected) << "after a crash at operation " << n << " of " << operations;
  }
}

// A full disk at any operation: the error dialog, "abandon", and posting
// again gives one clean run too, alone and in shared operation.
TEST(PostingTest, AFullDiskAnywhereThenPostingAgainGivesOneCleanRun) {
  for (const int shareMode : {0, 1}) {
    PostingFixture clean;
    clean.Batch(MixedBatch());
    FaultFileEnv counter(clean.env);
    Post(clean, counter, shareMode);
    const auto expected = Files(clean);
    for (long n = 1; n <= counter.operations(); ++n) {
      PostingFixture x;
      x.Batch(MixedBatch());
      FaultFileEnv faulty(x.env);
      faulty.FailAt(n, kErrDiskFull);
      Frame& f = x.Start(faulty, "N<ENTER>A<ENTER>N<ENTER><ENTER>", shareMode);
      try {
        UpdateLedger(f, x.context);
      } catch (const AbandonWork&) {
      }
      x.rig->frame.reset();
      Post(x, x.env, shareMode);
      const auto got = Files(x);
      for (const auto& [name, bytes] : expected)
        ASSERT_EQ(got.at(name), bytes) << name << " after a full disk at operation " << n << ", share mode "
                                       << shareMode;
    }
  }
}

// After a crash between the payroll pass and the ledger pass, a line whose
// payroll part is in the histories cannot be edited until the posting runs.
// (In shared operation: alone on the files the passes' changes go out with
// the ledger pass's first group, so no crash falls between them.)
TEST(PostingTest, ALinePostedToPayrollOnlyCannotBeEdited) {
  PostingFixture clean;
  clean.Batch(MixedBatch());
  FaultFileEnv counter(clean.env);
  Post(clean, counter, 1);
  bool found = false;
  for (long n = 1; n <= counter.operations() && !found; ++n) {
    PostingFixture x;
    x.Batch(MixedBatch());
    FaultFileEnv faulty(x.env);
    faulty.CrashAt(n);
    try {
      Post(x, faulty, 1);
    } catch (const SimulatedCrash&) {
    }
    x.rig->frame.reset();
    x.env.Crash();
    Frame& f = x.Start(x.env, "N<ENTER>7<ENTER><ESC>", 1);
    {
      const std::set<int> applied = RecoverPosting(f).applied;
      if (applied.count(7) == 0 || x.Line(7).Posted() == 'Y') continue;
    }
    found = true;
    EXPECT_THROW(EnterBatch(f, x.context), AbandonWork);
    EXPECT_NE(x.rig->lib->screen().Dump().find(">>> Already in the payroll files; update the ledger first. <<<"),
              std::string::npos)
        << x.rig->lib->screen().Dump();
  }
  EXPECT_TRUE(found) << "no crash point between the payroll and the ledger pass";
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A crash in the middle of a group's writes: the first program to open the
// client's ledger (a trial balance, a chart listing) completes the group
// before it reads a record, and says so in a window that waits for a key.
TEST(PostingTest, OpeningTheLedgerCompletesAnInterruptedGroupAndSaysSo) {
  PostingFixture clean;
  clean.Batch(MixedBatch());
  FaultFileEnv counter(clean.env);
  Post(clean, counter);
  const auto ledger = clean.File("CAB0387.GL1");
  int recovered = 0;
  for (long n = 1; n <= counter.operations(); ++n) {
    PostingFixture x;
    x.Batch(MixedBatch());
    FaultFileEnv faulty(x.env);
    faulty.CrashAt(n);
    try {
      Post(x, faulty);
    } catch (const SimulatedCrash&) {
    }
    x.rig->frame.reset();
    x.env.Crash();
    {
      DriveMap drives(x.env, "/h");
      RecordFiles files(drives, 0);
      if (!RecordTransaction(files, "C:\\QM\\DATA\\", "CAB.GLP").NeedsRecovery()) continue;
    }
    // A log copied back under a name in small letters is found all the same.
    if (n % 2 == 0) x.env.Rename("/h/C/QM/DATA/CAB.GLP", "/h/C/QM/DATA/cab.glp");
    TestDir dir;
    const std::string screens = dir.path() + "/screens";
    {
      Frame& f = x.Start(x.env, "<ENTER>", 0, screens);
      OpenClientFile(f, 1, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
      x.rig->frame.reset();
      x.rig->lib.reset();
      x.rig->terminal.reset();
    }
    if (x.File("CAB0387.GL1") != ledger) continue;  // a group of the payroll pass
    ++recovered;
    std::ifstream in(screens);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("An interrupted posting run of client AB was completed"), std::string::npos) << shown;
  }
  EXPECT_GT(recovered, 0);
}

// After "Posting log damaged" and S the log lies set aside and the ledger
// may hold lines the batch shows as not posted: the next posting asks.
TEST(PostingTest, ALogSetAsideIsToldAndAskedAboutBeforePosting) {
  const struct {
    const char* what;
    const char* reply;
    bool posts;
  } cases[] = {{"N keeps the batch as it is", "N<ENTER>", false},
               {"Y posts all the same", "Y<ENTER>N<ENTER><ENTER>N<ENTER><ENTER>", true}};
  for (const auto& c : cases) {
    PostingFixture x;
    x.Batch(MixedBatch());
    x.env.SetContents(std::string(PostingFixture::kData) + "CAB.L01", {1, 2, 3});
    const std::vector<uint8_t> ledger = x.File("CAB0387.GL1");
    TestDir dir;
    const std::string screens = dir.path() + "/screens";
    Frame& f = x.Start(x.env, c.reply, 0, screens);
    UpdateLedger(f, x.context);
    f.files.CloseDataFile(0);
    std::ifstream in(screens);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("A posting log of client AB was set aside (CAB.L01)"), std::string::npos) << c.what << shown;
    EXPECT_EQ(x.File("CAB0387.GL1") != ledger, c.posts) << c.what;
    EXPECT_EQ(x.Line(1).Posted() == 'Y', c.posts) << c.what;
  }
  // Without one nothing is asked: the keys of a posting alone post it.
  PostingFixture x;
  x.Batch(MixedBatch());
  Post(x, x.env);
  EXPECT_EQ(x.Line(1).Posted(), 'Y');
}

}  // namespace
}  // namespace qm
