// Posting closing and reversing entries on a small client, in process: what
// the ledger, the journal, the closing-entry file and the register hold
// afterwards, which entries are due when, and that a crash or an abandoned
// error at any point leaves every entry wholly posted or untouched.
#include "closing/closing_posting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "closing/closing_test_fixture.h"
#include "frame/client_selection.h"
#include "frame/file_slots.h"
#include "qmlib/os/fault_file_env.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

using Lines = std::vector<std::pair<std::string, double>>;

// Closing entries 1-5 and the reversing entry of 2:
//   1 monthly accrual that reverses, 2 annual, 3 with a bad account,
//   4 all zero, 5 a 0.005 line and one account twice.
void MixedEntries(ClosingFixture& x) {
  const ClosingEntry accrual = TestEntry(1, 'R', 'M', "Accrued wages", {{"6000", 812.40}, {"2100", -812.40}});
  const ClosingEntry bonus = TestEntry(2, 'C', 'A', "Year-end bonus", {{"6000", 5000}, {"2100", -5000}});
  const ClosingEntry bad = TestEntry(3, 'C', 'M', "Bad account", {{"6100", 10}, {"9999", -10}, {"8888", 0}});
  const ClosingEntry zero = TestEntry(4, 'C', 'M', "Nothing", {{"6100", 0}, {"1000", 0.005}});
  const ClosingEntry twice =
      TestEntry(5, 'C', 'M', "Supplies", {{"6100", 20}, {"1000", -0.005}, {"6100", 5}, {"1000", -25}});
  ClosingEntry reversal = accrual.ReversingCopy();
  reversal.MarkPosted("02/28/87");
  reversal.SetNotYetPosted(1);
  x.Entries({{3, accrual}, {5, bonus}, {7, bad}, {9, zero}, {11, twice}, {2, reversal}});
}

std::string Post(ClosingFixture& x, FileEnv& on, ClosingRun run, const std::string& date = "03/31/87",
                 int shareMode = 0) {
  Frame& f = x.Start(on, "<ENTER><ENTER><ENTER>", date, shareMode);
  PostClosingEntries(f, run);
  const std::string screen = x.Screen();
  f.files.CloseDataFile(0);
  return screen;
}
std::string Post(ClosingFixture& x, ClosingRun run, const std::string& date = "03/31/87") {
  return Post(x, x.env, run, date);
}

TEST(ClosingPostingTest, LedgerJournalMarksAndStamps) {
  ClosingFixture x;
  MixedEntries(x);
  const std::string screen = Post(x, ClosingRun::kClosing);

  // Entry 1 and 5 posted; 2 is annual (March is not the year-end); 3 has
  // bad accounts; 4 is all zero.
  EXPECT_NE(screen.find("Closing Entry 1 posted."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Closing Entry 5 posted."), std::string::npos);
  EXPECT_EQ(screen.find("Closing Entry 4 posted."), std::string::npos);
  EXPECT_NE(screen.find(">>> INVALID ACCOUNT 9999       DETECTED ON ENTRY 3  <<<"), std::string::npos);
  EXPECT_NE(screen.find(">>> INVALID ACCOUNT 8888       DETECTED ON ENTRY 3  <<<"), std::string::npos);
  EXPECT_NE(screen.find(". . . Update completed.  Press ENTER to return to the menu :"), std::string::npos);
  const int posted[] = {0, 0, 1, 1, 1, 0};  // NotYetPosted of entries 1..5 after the run
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(x.Entry(2 * n + 1).NotYetPosted(), posted[n]) << "entry " << n;
  EXPECT_EQ(x.Entry(3).LastDate(), "033187");
  EXPECT_EQ(x.Entry(9).LastDate(), "030187");
  EXPECT_EQ(x.Entry(2).NotYetPosted(), 1);  // the reversing run's

  EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kWages).Balance(), 812.40);
  EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kWages).PeriodActivity(), 812.40);
  EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kAccrued).UnclosedBalance(), -812.40);
  EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kSupplies).Balance(), 25);     // both lines of 6100
  EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kCash).Balance(), 5000 - 25);  // not the 0.005
  EXPECT_EQ(x.Account(ClosingFixture::kSupplies).LastEntryDate(), "03/31/87");
  EXPECT_EQ(x.Account(ClosingFixture::kCapital).LastEntryDate(), "        ");

  // One journal entry per posted entry, zero lines left out.
  const std::vector<std::string> journal = x.Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0][0], 2);
  EXPECT_EQ(journal[0][1], 6);
  EXPECT_EQ(journal[0].substr(2, 24), "C/E 1:  Accrued wages   ");
  EXPECT_EQ(journal[0].substr(26, 10), "033187    ");
  EXPECT_EQ(journal[0].substr(36, 10), "6000      ");
  EXPECT_DOUBLE_EQ(DecodeMbfDouble(reinterpret_cast<const uint8_t*>(journal[0].data()) + 46), 812.40);
  EXPECT_EQ(journal[1][0], 3);
  EXPECT_EQ(journal[1].size(), 36u + 3 * 18);

  EXPECT_EQ(GetField(x.File("CAB0387.GL1").data(), ledger_fields::kLastPostingDate), "03/31/87");
  const auto control = x.env.Contents("/h/C/QM/CONTROL.GL0");
  EXPECT_EQ(GetField(control.data() + kClientRecordLength, client_fields::kLastGlEntry), "03/31/87");
  EXPECT_EQ(GetField(control.data() + kClientRecordLength, client_fields::kLastPrEntry), std::string(8, ' '));
  EXPECT_FALSE(x.Exists("CAB.GLQ"));

  // A second run in the period posts nothing more, but stamps again.
  const auto ledger = x.File("CAB0387.GL1");
  Post(x, ClosingRun::kClosing, "03/31/87");
  EXPECT_EQ(x.Journal().size(), 2u);
  EXPECT_EQ(x.Account(ClosingFixture::kWages).Balance(), 812.40);

  // The reversing run posts the negated copy.
  const std::string reversing = Post(x, ClosingRun::kReversing);
  EXPECT_NE(reversing.find("Reversing Entry 1 posted."), std::string::npos) << reversing;
  EXPECT_NEAR(x.Account(ClosingFixture::kWages).Balance(), 0, 1e-9);
  EXPECT_EQ(x.Entry(2).NotYetPosted(), 0);
}

// After "Posting log damaged" and S a log lies set aside, and the ledger may
// hold entries the closing file shows as not posted: the next posting of
// closing entries says so and posts only on Y, as the batch's does.
TEST(ClosingPostingTest, ALogSetAsideIsToldAndAskedAboutBeforePosting) {
  for (const bool yes : {false, true}) {
    ClosingFixture x;
    MixedEntries(x);
    x.env.SetContents("/h/C/QM/DATA/CAB.L01", {1, 2, 3});
    const std::vector<uint8_t> ledger = x.File("CAB0387.GL1");
    Frame& f = x.Start(x.env, std::string(yes ? "Y" : "N") + "<ENTER><ENTER><ENTER><ENTER>", "03/31/87");
    PostClosingEntries(f, ClosingRun::kClosing);
    f.files.CloseDataFile(0);
    EXPECT_TRUE(x.Shows("A posting log of client AB was set aside (CAB.L01)")) << yes;
    EXPECT_EQ(x.File("CAB0387.GL1") != ledger, yes) << yes;
    EXPECT_EQ(x.Entry(3).NotYetPosted() == 0, yes) << yes;
  }
}

TEST(ClosingPostingTest, AnnualEntriesAtTheFiscalYearEnd) {
  struct Case {
    int fiscalYearEnd;
    ClosingRun run;
    int month;
    bool due;
  };
  const Case cases[] = {
      {6, ClosingRun::kClosing, 6, true},      {6, ClosingRun::kReversing, 6, false},
      {6, ClosingRun::kClosing, 7, false},     {6, ClosingRun::kReversing, 7, true},
      {12, ClosingRun::kReversing, 1, true},   {12, ClosingRun::kClosing, 12, true},
      {12, ClosingRun::kReversing, 12, false}, {0, ClosingRun::kClosing, 1, false},
      {0, ClosingRun::kReversing, 1, false},   {13, ClosingRun::kClosing, 1, false},
      {13, ClosingRun::kReversing, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClosingEntryDue(c.run, 'A', c.month, c.fiscalYearEnd), c.due)
        << "year-end " << c.fiscalYearEnd << " month " << c.month;
    EXPECT_TRUE(ClosingEntryDue(c.run, 'M', c.month, c.fiscalYearEnd));
  }
  // Through the option: year-end June, the date in June and in July.
  for (const char* date : {"06/30/87", "07/31/87"}) {
    ClosingFixture x(6);
    const ClosingEntry bonus = TestEntry(2, 'R', 'A', "Bonus", {{"6000", 100}, {"2100", -100}});
    x.Entries({{5, bonus}, {4, bonus.ReversingCopy()}});
    Post(x, ClosingRun::kClosing, date);
    Post(x, ClosingRun::kReversing, date);
    const bool june = std::string(date) == "06/30/87";
    EXPECT_EQ(x.Entry(5).NotYetPosted(), june ? 0 : 1) << date;
    EXPECT_EQ(x.Entry(4).NotYetPosted(), june ? 1 : 0) << date;
    EXPECT_DOUBLE_EQ(x.Account(ClosingFixture::kWages).Balance(), june ? 100 : -100) << date;
  }
}

TEST(ClosingPostingTest, NoEntriesAndADamagedFile) {
  {
    ClosingFixture x;
    const std::string screen = Post(x, ClosingRun::kClosing);
    EXPECT_NE(screen.find(">>> There are no closing entries on file for this client. <<<"), std::string::npos);
    EXPECT_FALSE(x.Exists("CAB.GL7"));  // none is made for it
  }
  ClosingFixture x;
  MixedEntries(x);
  std::vector<uint8_t> damaged = x.File("CAB.GL7");
  damaged.resize(damaged.size() + 100, 'x');
  x.env.SetContents(std::string(ClosingFixture::kData) + "CAB.GL7", damaged);
  const std::vector<uint8_t> ledger = x.File("CAB0387.GL1");
  Frame& f = x.Start("<ENTER>");
  try {
    PostClosingEntries(f, ClosingRun::kClosing);
    ADD_FAILURE() << "a damaged file was posted";
  } catch (const RunTimeError& error) {
    EXPECT_NE(std::string(error.what()).find("not whole 256-byte records"), std::string::npos) << error.what();
  }
  f.files.CloseDataFile(0);
  EXPECT_EQ(x.File("CAB.GL7"), damaged);
  EXPECT_EQ(x.File("CAB0387.GL1"), ledger);
  EXPECT_TRUE(x.Journal().empty());
}

std::map<std::string, std::vector<uint8_t>> Files(const ClosingFixture& x) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const char* name : {"CAB0387.GL1", "CAB0387.GL2", "CAB.GL7"})
    out[name] = x.Exists(name) ? x.File(name) : std::vector<uint8_t>{};
  out["CONTROL.GL0"] = x.env.Contents("/h/C/QM/CONTROL.GL0");
  return out;
}

// Every entry is either posted, marked and in the journal, or none of it:
// the ledger's balances are the opening ones plus exactly the marked
// entries, and the journal holds one entry per marked entry.
void ExpectEachEntryWholeOrUntouched(const ClosingFixture& x, const std::string& where) {
  const double opening[] = {0, 0, 5000, -1000, 0, -4000, 0, 0};
  double expected[8] = {};
  for (int r = 2; r <= 7; ++r) expected[r] = opening[r];
  size_t marked = 0;
  const std::map<std::string, int> record = {{"1000", 2}, {"2000", 3}, {"2100", 4},
                                             {"3000", 5}, {"6000", 6}, {"6100", 7}};
  for (const int r : {3, 11}) {
    const ClosingEntry e = x.Entry(r);
    if (e.NotYetPosted() != 0) continue;
    ++marked;
    for (int i = 1; i <= e.LineCount(); ++i)
      if (std::fabs(e.LineAmount(i)) >= 0.008)
        expected[record.at(PadText(e.LineAccount(i), 4).substr(0, 4))] += e.LineAmount(i);
  }
  for (int r = 2; r <= 7; ++r)
    ASSERT_NEAR(x.Account(r).Balance(), expected[r], 1e-9) << "account record " << r << where;
  ASSERT_EQ(x.Journal().size(), marked) << where;
}

// A crash at every operation of a run (torn writes too), alone and shared;
// after it each entry is whole or untouched, and the next program to open
// the file completes the run as one clean run would have left it.
TEST(ClosingPostingTest, ACrashAnywhereLeavesEachEntryWholeOrUntouched) {
  for (const int shareMode : {0, 1}) {
    ClosingFixture clean;
    MixedEntries(clean);
    FaultFileEnv counter(clean.env);
    Post(clean, counter, ClosingRun::kClosing, "03/31/87", shareMode);
    const auto expected = Files(clean);
    const long operations = counter.operations();
    ASSERT_GT(operations, 10);
    for (long n = 1; n <= operations; ++n) {
      for (const size_t torn : {size_t{0}, size_t{100}}) {
        const std::string where = " after a crash at operation " + std::to_string(n) + " of " +
                                  std::to_string(operations) + ", torn " + std::to_string(torn) + ", share mode " +
                                  std::to_string(shareMode);
        ClosingFixture x;
        MixedEntries(x);
        FaultFileEnv faulty(x.env);
        faulty.CrashAt(n, torn);
        try {
          Post(x, faulty, ClosingRun::kClosing, "03/31/87", shareMode);
        } catch (const SimulatedCrash&) {
        }
        x.frame.reset();
        x.env.Crash();
        Post(x, x.env, ClosingRun::kClosing, "03/31/87", shareMode);
        ExpectEachEntryWholeOrUntouched(x, where);
        const auto got = Files(x);
        for (const auto& [name, bytes] : expected) ASSERT_EQ(got.at(name), bytes) << name << where;
      }
    }
  }
}

// After a crash, any program that opens the client's ledger (here only
// opening it, as a report would) completes the interrupted entry first.
TEST(ClosingPostingTest, OpeningTheLedgerCompletesAnInterruptedEntry) {
  ClosingFixture clean;
  MixedEntries(clean);
  FaultFileEnv counter(clean.env);
  Post(clean, counter, ClosingRun::kClosing);
  int pending = 0;
  for (long n = 1; n <= counter.operations(); ++n) {
    ClosingFixture x;
    MixedEntries(x);
    FaultFileEnv faulty(x.env);
    faulty.CrashAt(n);
    try {
      Post(x, faulty, ClosingRun::kClosing);
    } catch (const SimulatedCrash&) {
    }
    x.frame.reset();
    x.env.Crash();
    {
      DriveMap drives(x.env, "/h");
      RecordFiles files(drives, 0);
      if (!RecordTransaction(files, "C:\\QM\\DATA\\", "CAB.GLQ").NeedsRecovery()) continue;
    }
    ++pending;
    Frame& f = x.Start("<ENTER>");
    OpenClientFile(f, kLedgerFile, DataFile::kLedger, kLedgerRecordLength, LockMode::kShared);
    f.files.CloseDataFile(0);
    ExpectEachEntryWholeOrUntouched(x, " after a crash at operation " + std::to_string(n));
    EXPECT_TRUE(x.Shows("An interrupted posting of closing entries of client AB"));
  }
  EXPECT_GT(pending, 0) << "no crash point left an entry in the log";
}

// A full disk at any operation, answered with "abandon": the entries before
// the failing one are posted and marked, the failing one untouched (or, when
// its group was already in the log, completed when the file is opened next);
// posting again gives what one clean run gives.
TEST(ClosingPostingTest, AnAbandonedErrorAnywhereLeavesEachEntryWholeOrUntouched) {
  ClosingFixture clean;
  MixedEntries(clean);
  FaultFileEnv counter(clean.env);
  Post(clean, counter, ClosingRun::kClosing);
  const auto expected = Files(clean);
  for (long n = 1; n <= counter.operations(); ++n) {
    const std::string where = " after a full disk at operation " + std::to_string(n);
    ClosingFixture x;
    MixedEntries(x);
    FaultFileEnv faulty(x.env);
    faulty.FailAt(n, kErrDiskFull);
    Frame& f = x.Start(faulty, "A<ENTER><ENTER><ENTER>");
    try {
      PostClosingEntries(f, ClosingRun::kClosing);
    } catch (const AbandonWork&) {
    }
    x.frame.reset();
    // What the files hold before anything recovers: no entry half posted,
    // unless its group is in the log, waiting.
    if (!x.Exists("CAB.GLQ")) ExpectEachEntryWholeOrUntouched(x, where);
    Post(x, ClosingRun::kClosing);
    ExpectEachEntryWholeOrUntouched(x, where + ", posted again");
    const auto got = Files(x);
    for (const auto& [name, bytes] : expected) ASSERT_EQ(got.at(name), bytes) << name << where;
  }
}

}  // namespace
}  // namespace qm
