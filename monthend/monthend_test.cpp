// The arithmetic of QLG421 over in-memory ledgers: the next period, the new
// month's ledger, carrying balances forward and the year-end closing, each
// written through a record transaction whose log lets a crash at any write
// leave the ledger old or finished.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/ledger_test_util.h"
#include "frame/in_process_frame.h"
#include "monthend/carry_forward.h"
#include "monthend/month_period.h"
#include "monthend/new_ledger.h"
#include "monthend/year_end.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MonthPeriodTest, NextAndPreviousPeriods) {
  // Dates are month/day/year and periods are month then year, two digits each. December rolls into
  // January of the next year, year 99 rolls to 00, and a one-digit month still works: 9/5/87 gives
  // 1087.
  const struct {
    const char* date;
    const char* next;
  } cases[] = {
      {"12/15/87", "0188"}, {"06/30/87", "0787"}, {"12/15/99", "0100"}, {"01/01/00", "0200"}, {"9/5/87", "1087"}};
  for (const auto& c : cases) EXPECT_EQ(NextPeriod(c.date), c.next) << c.date;
  // The argument here is a period, not a date. January steps back to December of the year before,
  // and year 00 steps back to 99.
  EXPECT_EQ(PreviousPeriod("0188"), "1287");
  EXPECT_EQ(PreviousPeriod("0100"), "1299");
  EXPECT_EQ(PreviousPeriod("0787"), "0687");
  EXPECT_TRUE(IsFirstMonthOfFiscalYear(1, 12));
  EXPECT_TRUE(IsFirstMonthOfFiscalYear(7, 6));
  // The year-end month itself does not qualify: for month 12 the month before is 11, not the
  // year-end month 12.
  EXPECT_FALSE(IsFirstMonthOfFiscalYear(12, 12));
  EXPECT_FALSE(IsFirstMonthOfFiscalYear(6, 6));
}

AccountRecord Account(const std::string& number, double balance, double activity, const std::string& fsLine = " 1") {
  AccountRecord a = MakeAccount({number, "", balance, fsLine});
  a.SetPeriodActivity(activity);
  a.SetUnclosedBalance(balance + 7);
  a.SetExtraAmount1(3);
  return a;
}

// The header is record 1, so the first account is record 2. Accounts stay in the order given,
// unsorted and unchecked, which lets a test build a ledger that is out of order. Empty slots go
// only at the end; a gap between accounts has to be spliced in by hand.
Bytes Ledger(const std::vector<AccountRecord>& records, int emptySlots = 0) {
  const LedgerHeader h = MakeHeader("TEST CO");
  Bytes out(h.bytes.begin(), h.bytes.end());
  for (const AccountRecord& a : records) out.insert(out.end(), a.bytes.begin(), a.bytes.end());
  for (int k = 0; k < emptySlots; ++k) {
    const AccountRecord e = AccountRecord::EmptySlot();
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

// Record numbers start at 1, so r = 2 begins one record length into the file. There is no bounds
// check: the file must hold at least r records, which is why several tests assert the size first.
AccountRecord RecordOf(const Bytes& file, int r) {
  return AccountRecord::From(file.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength);
}

TEST(NewMonthLedgerTest, DropsEmptySlotsAndZeroesOnlyTheActivity) {
  const AccountRecord a = Account("1000", 100, 25);
  const AccountRecord b = Account("2000", -100, -25);
  Bytes old = Ledger({a});
  const AccountRecord empty = AccountRecord::EmptySlot();
  old.insert(old.end(), empty.bytes.begin(), empty.bytes.end());  // a gap between accounts
  old.insert(old.end(), b.bytes.begin(), b.bytes.end());
  old.insert(old.end(), empty.bytes.begin(), empty.bytes.end());

  const NewMonthLedger built = BuildNewMonthLedger(old);
  ASSERT_EQ(built.damage, "");
  EXPECT_EQ(built.accounts, 2);
  // Five records go in (header, account, gap, account, empty slot) and three come out. The
  // assertion stops the test before the loop below reads past a shorter result.
  ASSERT_EQ(built.bytes.size(), 3u * kLedgerRecordLength);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + kLedgerRecordLength, built.bytes.begin())) << "header unchanged";
  for (const auto& [r, source] : {std::pair{2, a}, std::pair{3, b}}) {
    // Starting from the source record and changing only the activity makes the byte comparison
    // cover every other field as well. Account 2000 moves from record 4 to record 3 as the gap
    // closes.
    AccountRecord expected = source;
    expected.SetPeriodActivity(0);
    EXPECT_EQ(RecordOf(built.bytes, r).bytes, expected.bytes) << r;
  }
}

TEST(NewMonthLedgerTest, DamagedLedgersAreRefused) {
  // One byte short of two whole records.
  Bytes cut = Ledger({Account("1000", 1, 0)});
  cut.pop_back();
  EXPECT_NE(BuildNewMonthLedger(cut).damage, "");
  EXPECT_NE(BuildNewMonthLedger(Ledger({Account("2000", 1, 0), Account("1000", 1, 0)})).damage, "");
  // The placeholders of a new chart share one number: not out of order.
  EXPECT_EQ(BuildNewMonthLedger(Ledger({Account("9999", 0, 0), Account("9999", 0, 0)})).damage, "");
  // A ledger of the header alone is valid and simply yields no accounts.
  EXPECT_EQ(BuildNewMonthLedger(Ledger({})).accounts, 0);
}

// Two ledgers in memory, opened as files 1 (current) and 2 (old).
class LedgerChangeTest : public ::testing::Test {
 protected:
  LedgerChangeTest() : drives_(env_, "/h") { env_.MakeDirectories("/h/C/D"); }

  void Put(const std::string& name, const Bytes& bytes) { env_.SetContents("/h/C/D/" + name, bytes); }
  Bytes Get(const std::string& name) { return env_.Contents("/h/C/D/" + name); }

  // Declared before drives_, which is constructed from it; members are initialized in declaration
  // order.
  MemFileEnv env_;
  DriveMap drives_;
};

// Runs the whole change as the menu option does: open both ledgers, gather the changes in the
// transaction, commit, finish. If a simulated crash throws part way, Finish is not reached, so a
// log already written stays behind for recovery.
CarryForwardResult Carry(RecordFiles& files) {
  files.OpenDataFile(1, kLedgerRecordLength, "C:\\D\\", "CAA0288.GL1", LockMode::kAlone);
  files.OpenDataFile(2, kLedgerRecordLength, "C:\\D\\", "CAA0188.GL1", LockMode::kShared);
  RecordTransaction tx(files, "C:\\D\\", "CAA.GLM");
  const CarryForwardResult r = CarryBalancesForward(files, 2, 1, tx, false);
  tx.Commit();
  tx.Finish();
  files.CloseDataFile(0);
  return r;
}

TEST_F(LedgerChangeTest, CarryForwardRebuildsBalancesAndBooksTheUnmatched) {
  // 1000: old 100, new activity 25 -> 125.  2000 deleted from the new chart
  // with 40.  3000 twice in the old ledger: both add.  4000 new this month.
  Put("CAA0188.GL1",
      Ledger({Account("1000", 100, 9), Account("2000", 40, 0), Account("3000", 5, 0), Account("3000", 6, 0)}));
  const AccountRecord current1000 = Account("1000", 80, 25);
  Put("CAA0288.GL1", Ledger({current1000, Account("3000", 0, 1), Account("4000", 99, 2)}, 2));
  RecordFiles files(drives_, 0);
  const CarryForwardResult r = Carry(files);
  EXPECT_EQ(r.unmatched, 40);
  EXPECT_TRUE(r.errorCreated);
  const Bytes after = Get("CAA0288.GL1");
  // Header, three accounts and two empty slots make six records before and after: the error
  // account fills record 5 and the file does not grow.
  ASSERT_EQ(after.size(), 6u * kLedgerRecordLength) << "the error account takes the first empty slot";
  const AccountRecord a = RecordOf(after, 2);
  // The new balance is the old month's balance plus this month's activity, 100 + 25. Neither the
  // current balance of 80 nor the old month's activity of 9 enters into it.
  EXPECT_EQ(a.Balance(), 125);
  // The unclosed balance moves by the same amount as the balance: 80 to 125 is 45, so 87 becomes
  // 132.
  EXPECT_EQ(a.UnclosedBalance() - current1000.UnclosedBalance(), a.Balance() - current1000.Balance());
  EXPECT_EQ(a.PeriodActivity(), 25);
  EXPECT_EQ(a.ExtraAmount1(), 3);
  // Both old records of 3000 count, plus the current activity: 5 + 6 + 1.
  EXPECT_EQ(RecordOf(after, 3).Balance(), 12);
  // An account with no old record starts from 0, so its earlier balance of 99 gives way to its
  // activity of 2.
  EXPECT_EQ(RecordOf(after, 4).Balance(), 2);
  AccountRecord error;
  // Starting from zero bytes and setting four fields makes the comparison below prove that the
  // rest of the created record, activity included, is zero. Its number sorts after the numeric
  // ones, so placing it behind them keeps the accounts in order.
  error.bytes.fill(0);
  error.SetStatus(1);
  error.SetAccountNumber("zzzzzzzzzz");
  error.SetAccountName("ERROR ADJUSTMENT ACCOUNT");
  error.SetBalance(40);
  EXPECT_EQ(RecordOf(after, 5).bytes, error.bytes);
  EXPECT_EQ(RecordOf(after, 6).bytes, AccountRecord::EmptySlot().bytes);
  EXPECT_FALSE(env_.Exists("/h/C/D/CAA.GLM")) << "the log is removed once the work is complete";
}

TEST_F(LedgerChangeTest, UnmatchedTotalsWithinToleranceCreateNoErrorAccount) {
  // Accounts 1000 and 2000 are both unmatched and their balances are summed: 40 - 40 is 0 and 40 -
  // 39.996 is 0.004. Neither total is booked, and the current ledger keeps its two records.
  for (const double second : {-40.0, -39.996}) {
    Put("CAA0188.GL1", Ledger({Account("1000", 40, 0), Account("2000", second, 0), Account("5000", 1, 0)}));
    Put("CAA0288.GL1", Ledger({Account("5000", 0, 0)}));
    RecordFiles files(drives_, 0);
    const CarryForwardResult r = Carry(files);
    EXPECT_FALSE(r.errorBooked) << second;
    EXPECT_EQ(Get("CAA0288.GL1").size(), 2u * kLedgerRecordLength) << second;
  }
}

// Carrying by number alone would give the error account 500 + 1 = 501. It must end at 40, the
// unmatched balance of account 2000, so the total replaces the carried balance instead of adding
// to it.
TEST_F(LedgerChangeTest, AnExistingErrorAccountTakesTheUnmatchedTotalWhateverWasCarriedToIt) {
  Put("CAA0188.GL1", Ledger({Account("2000", 40, 0), Account("zzzzzzzzzz", 500, 0)}));
  Put("CAA0288.GL1", Ledger({Account("1000", 0, 0), Account("zzzzzzzzzz", 1, 1)}));
  RecordFiles files(drives_, 0);
  const CarryForwardResult r = Carry(files);
  EXPECT_FALSE(r.errorCreated);
  const Bytes after = Get("CAA0288.GL1");
  ASSERT_EQ(after.size(), 3u * kLedgerRecordLength);
  EXPECT_EQ(RecordOf(after, 3).Balance(), 40);
}

TEST_F(LedgerChangeTest, CarryForwardHandlesLedgersBeyondAThousandRecords) {
  std::vector<AccountRecord> old, current;
  for (int k = 0; k < 1500; ++k) {
    // Six-digit numbers from 100000 up sort the same as text and as numbers, so the ledger is in
    // account order.
    const std::string number = std::to_string(100000 + k);
    old.push_back(Account(number, k, 0));
    current.push_back(Account(number, 0, 1));
  }
  Put("CAA0188.GL1", Ledger(old));
  Put("CAA0288.GL1", Ledger(current));
  RecordFiles files(drives_, 0);
  EXPECT_FALSE(Carry(files).errorBooked);
  // Account k stands at record k + 2, so the last one, k = 1499, is record 1501: old balance 1499
  // plus activity 1.
  EXPECT_EQ(RecordOf(Get("CAA0288.GL1"), 1501).Balance(), 1499 + 1);
}

// Here `retained` is a record number, not an account number, and 50 is the first income-statement
// line. An empty transaction is not committed, which is how a closing with nothing to close leaves
// the ledger alone.
YearEndResult Close(RecordFiles& files, int retained) {
  files.OpenDataFile(1, kLedgerRecordLength, "C:\\D\\", "CAA0188.GL1", LockMode::kAlone);
  RecordTransaction tx(files, "C:\\D\\", "CAA.GLM");
  const YearEndResult r = CloseFiscalYear(files, 1, retained, 50, tx);
  if (!tx.Empty()) tx.Commit();
  tx.Finish();
  files.CloseDataFile(0);
  return r;
}

// The F/S lines sit on both sides of the limit of 50: 30, 49 and blank stay open, while 50 itself
// and 99 are closed. Accounts 3100 and 3200 have a balance that differs from their activity, so
// closing them by mistake would change their bytes.
Bytes YearEndLedger() {
  return Ledger({Account("3000", -5000, 0, "30"), Account("3100", 10, 2, "49"), Account("3200", 20, 3, "  "),
                 Account("4000", -1200, -100, "50"), Account("5000", 300, 50, "99")});
}

TEST_F(LedgerChangeTest, YearEndClosesIncomeAccountsIntoRetainedEarnings) {
  const Bytes before = YearEndLedger();
  Put("CAA0188.GL1", before);
  RecordFiles files(drives_, 0);
  const YearEndResult r = Close(files, 2);
  EXPECT_EQ(r.retainedBefore, -5000);
  // Each closed account gives up its balance less its activity: -1200 + 100 = -1100 and 300 - 50 =
  // 250, together -850. Retained earnings go from -5000 to -5850.
  EXPECT_EQ(r.netIncomeClosed, -1100 + 250);
  const Bytes after = Get("CAA0188.GL1");
  EXPECT_EQ(RecordOf(after, 2).Balance(), -5000 - 1100 + 250);
  EXPECT_EQ(RecordOf(after, 3).bytes, RecordOf(before, 3).bytes) << "F/S line 49 stays";
  EXPECT_EQ(RecordOf(after, 4).bytes, RecordOf(before, 4).bytes) << "a blank F/S line stays";
  AccountRecord income = RecordOf(before, 5);
  income.SetBalance(-100);
  EXPECT_EQ(RecordOf(after, 5).bytes, income.bytes) << "only the balance changes";
  EXPECT_EQ(RecordOf(after, 6).Balance(), 50);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kLedgerRecordLength, after.begin()));

  // A second closing closes nothing and writes nothing.
  const YearEndResult again = Close(files, 2);
  // After the first closing each income account's balance equals its activity, so every difference
  // is 0 and the transaction stays empty.
  EXPECT_EQ(again.netIncomeClosed, 0);
  EXPECT_EQ(Get("CAA0188.GL1"), after);
}

TEST_F(LedgerChangeTest, ClosingLeavesTheUnclosedPartOfAnIncomeAccount) {
  Put("CAA0188.GL1", Ledger({Account("3000", -5000, 0, "30"), Account("4000", -1200, -100, "50")}));
  RecordFiles files(drives_, 0);
  // The closing must run before the two reads below, which look at the file it leaves: -1100 moves
  // to retained earnings, and the new month's -100 stays in account 4000.
  EXPECT_EQ(Close(files, 2).netIncomeClosed, -1100);
  EXPECT_EQ(RecordOf(Get("CAA0188.GL1"), 2).Balance(), -6100);
  EXPECT_EQ(RecordOf(Get("CAA0188.GL1"), 3).Balance(), -100);
}

// A crash at every mutating operation of a change, then the recovery that
// the next start runs: the ledger is the old one or the finished one.
// How the ledger is brought back after a crash: QLG421's own recovery of
// its log, or any program's first open of the ledger through the frame.
enum class Recovery { kOwnLog, kFrameOpen };

// Runs the change once without a fault to learn the finished ledger, then again with a crash at
// operation 1, 2, 3 and so on until a run completes. Only the ledger and its log are reset between
// rounds, so a change tested here must leave other files as they were.
template <typename Change>
void CrashAtEveryWrite(MemFileEnv& env, const std::string& ledger, const Bytes& before, Change change,
                       Recovery recovery = Recovery::kOwnLog) {
  Bytes finished;
  {
    FaultFileEnv counting(env);
    DriveMap drives(counting, "/h");
    RecordFiles files(drives, 0);
    change(files);
    finished = env.Contents(ledger);
  }
  // If the change did nothing, old and finished would be the same and the check after each crash
  // would prove little.
  ASSERT_NE(finished, before);
  int completedByOpening = 0;
  long n = 1;
  for (;; ++n) {
    env.SetContents(ledger, before);
    if (env.Exists("/h/C/D/CAA.GLM")) env.Remove("/h/C/D/CAA.GLM");
    FaultFileEnv faults(env);
    faults.CrashAt(n, 7);
    DriveMap drives(faults, "/h");
    bool crashed = false;
    try {
      RecordFiles files(drives, 0);
      change(files);
    } catch (const SimulatedCrash&) {
      crashed = true;
    }
    // Operation n was never reached, so every earlier one has had its crash.
    if (!crashed) break;
    env.Crash();
    if (recovery == Recovery::kOwnLog) {
      // Recovery works on env directly, not through the fault layer, so the injected crash cannot
      // strike it too. The directory and log name must match those the change used, or the log
      // would not be found.
      DriveMap again(env, "/h");
      RecordFiles files(again, 0);
      RecordTransaction tx(files, "C:\\D\\", "CAA.GLM");
      tx.Recover(9);
      tx.Finish();
    } else {
      // Taken before the open, so that only rounds with a log present and a ledger not yet
      // finished can count as completed by it.
      const bool logPending = env.Exists("/h/C/D/CAA.GLM") && env.Contents(ledger) != finished;
      FrameRig rig(env, env, "/h", "/h/S");
      Frame& f = rig.Start("<ENTER><ENTER><ENTER>");
      for (size_t k = 1; k <= 10; ++k) f.DataPath[k] = "C:\\D\\";
      const std::string name = ledger.substr(ledger.rfind('/') + 1);
      // Even a shared, read-only open has to leave the ledger complete; the count below rises only
      // when the open brought it to the finished state.
      f.files.OpenDataFile(1, kLedgerRecordLength, "C:\\D\\", name, LockMode::kShared, OpenMode::kReadOnly);
      f.files.CloseDataFile(1);
      if (logPending && env.Contents(ledger) == finished) ++completedByOpening;
    }
    const Bytes now = env.Contents(ledger);
    EXPECT_TRUE(now == before || now == finished) << "crash at operation " << n;
  }
  if (recovery == Recovery::kFrameOpen) {
    // The old ledger is also an accepted outcome, so without this count the test could pass though
    // opening never completed a change.
    EXPECT_GT(completedByOpening, 0) << "no crash left a change to complete";
  }
  // The log's write and sync, the ledger's writes and sync, the mark done.
  EXPECT_GE(n, 5);
}

TEST_F(LedgerChangeTest, ACrashAnywhereInTheCarryForwardLeavesTheOldOrTheFinishedLedger) {
  Put("CAA0188.GL1", Ledger({Account("1000", 100, 0), Account("2000", 40, 0)}));
  // The single empty slot takes the error account for the unmatched 40, so the change touches
  // three records (1000 to 125, 3000 to 5, the new account to 40) and a crash can fall between
  // them.
  const Bytes before = Ledger({Account("1000", 0, 25), Account("3000", 0, 5)}, 1);
  Put("CAA0288.GL1", before);
  CrashAtEveryWrite(env_, "/h/C/D/CAA0288.GL1", before, [](RecordFiles& files) { Carry(files); });
}

// Any program completes an interrupted carry-forward before it reads the
// ledger, not only QLG421.
TEST_F(LedgerChangeTest, OpeningTheLedgerAnywhereCompletesAnInterruptedCarryForward) {
  Put("CAA0188.GL1", Ledger({Account("1000", 100, 0), Account("2000", 40, 0)}));
  const Bytes before = Ledger({Account("1000", 0, 25), Account("3000", 0, 5)}, 1);
  Put("CAA0288.GL1", before);
  CrashAtEveryWrite(
      env_, "/h/C/D/CAA0288.GL1", before, [](RecordFiles& files) { Carry(files); }, Recovery::kFrameOpen);
}

TEST_F(LedgerChangeTest, ACrashAnywhereInTheYearEndClosingLeavesTheOldOrTheFinishedLedger) {
  const Bytes before = YearEndLedger();
  Put("CAA0188.GL1", before);
  // This closing changes records 2, 5 and 6. A ledger with the income accounts closed but retained
  // earnings still old would match neither accepted state.
  CrashAtEveryWrite(env_, "/h/C/D/CAA0188.GL1", before, [](RecordFiles& files) { Close(files, 2); });
}

}  // namespace
}  // namespace qm
