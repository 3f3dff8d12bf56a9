// One client's month start over an in-memory installation: the new ledger,
// the re-armed closing entries, the batch deleted only when fully posted,
// the refusals that change nothing, and a crash at every write.
#include <gtest/gtest.h>

#include "formats/batch_file.h"
#include "formats/closing_file.h"
#include "formats/ledger_test_util.h"
#include "frame/in_process_frame.h"
#include "monthend/month_start.h"
#include "monthend/month_start_error_listing.h"
#include "monthend/new_ledger.h"
#include "qmlib/os/fault_file_env.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;
const std::string kData = "/h/C/QM/DATA/";

// Builds a ledger whose two balances cancel, 500 against -500, then spoils it on purpose: account
// 1000 gets activity of 120 that the new month must clear, and an unused record is put in where
// the new month must close the gap.
Bytes OldLedger() {
  LedgerHeader h = MakeHeader("ABLE CO");
  Bytes out = LedgerBytes(h, {{"1000", "Cash", 500}, {"4000", "Sales", -500, "50"}}, 2);
  // Activity in the old month, and an empty slot between the accounts.
  PutMbfField(out.data() + kLedgerRecordLength, ledger_fields::kPeriodActivity, 120);
  const AccountRecord empty = AccountRecord::EmptySlot();
  // Two record lengths in is just behind the header and account 1000, so the empty slot falls
  // between the two accounts and 4000 moves back by one record.
  out.insert(out.begin() + 2 * kLedgerRecordLength, empty.bytes.begin(), empty.bytes.end());
  return out;
}

// Takes one character per batch line, 'Y' for posted and 'N' for not, so {'Y', 'N', 'Y'} is a
// batch of three lines with the middle one still open.
Bytes Batch(const std::vector<char>& posted) {
  Bytes out;
  for (const char p : posted) {
    BatchLine line = BatchLine::Blank();
    line.SetLineAccount("1000");
    line.SetAmount(10);
    line.SetPosted(p);
    out.insert(out.end(), line.bytes.begin(), line.bytes.end());
  }
  // The end marker fills a whole record, blank but for its first two bytes, so the file stays a
  // whole number of records long even when there are no lines.
  Bytes marker(kBatchRecordLength, ' ');
  marker[0] = marker[1] = kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
  return out;
}

// Entry 1 "C" posted, entry 2 "R" posted (its amounts 75 / -75), entry 3
// free.
Bytes Closing(int entry2NotYetPosted = 0) {
  // Counted from one, entry n sits in record 2n + 1 and its reversing entry in record 2n: entry 1
  // uses records 3 and 2, entry 2 uses 5 and 4, and the free entry 3 would use 7 and 6. As vector
  // indexes that is 2 and 4 for the two entries filled here.
  std::vector<ClosingEntry> records(7, ClosingEntry::BlankSlot());
  ClosingEntry one = ClosingEntry::New(1, 'C', 'M', "Depreciation");
  one.SetLine(1, "1000", 30);
  one.SetLine(2, "4000", -30);
  one.SetLines(2);
  one.MarkPosted("11/30/87");
  ClosingEntry two = ClosingEntry::New(2, 'R', 'M', "Accrual");
  two.SetLine(1, "1000", 75);
  two.SetLine(2, "4000", -75);
  two.SetLines(2);
  two.MarkPosted("11/30/87");
  // Comes after MarkPosted so that the argument has the last word: 0 leaves the entry posted, 1
  // makes it one that still waits for posting.
  two.SetNotYetPosted(entry2NotYetPosted);
  records[2] = one;
  records[4] = two;
  Bytes out;
  for (const ClosingEntry& e : records) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

// Record numbers start at one, so record 4 begins at 3 * kClosingRecordLength. The file must hold
// at least r records; nothing here checks it.
ClosingEntry EntryAt(const Bytes& file, int r) {
  return ClosingEntry::From(file.data() + static_cast<size_t>(r - 1) * kClosingRecordLength);
}

class MonthStartTest : public ::testing::Test {
 protected:
  MonthStartTest() { env_.MakeDirectories("/h/C/QM/DATA"); }

  void Put(const std::string& name, const Bytes& bytes) { env_.SetContents(kData + name, bytes); }
  Bytes Get(const std::string& name) { return env_.Contents(kData + name); }
  bool Has(const std::string& name) { return env_.Exists(kData + name); }
  // Temporary files left beside the data files.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> found;
    // The length is tested first because for a name shorter than four characters size() - 4 would
    // wrap around and substr would throw.
    for (const std::string& name : env_.ListDirectory("/h/C/QM/DATA"))
      if (name.size() > 4 && name.substr(name.size() - 4) == ".new") found.push_back(name);
    return found;
  }

  // The files the run works on come in as `data`, while the tests look at env_. The crash test can
  // so put a faulty layer in between and still inspect what reached the files underneath. `keys`
  // answers whatever dialog the run opens.
  MonthStartClient Start(FileEnv& data, const std::string& designation = "AB", const std::string& keys = "") {
    FrameRig rig(data, env_, "/h", "/h/S");
    Frame& f = rig.Start(keys);
    for (std::string& path : f.DataPath) path = "C:\\QM\\DATA\\";
    // December makes the new period cross the year: the month after 1287 is 0188, not 1387.
    f.SystemDate = "12/15/87";
    f.CurrentPeriod = "1287";
    MonthStartClient client;
    client.designation = designation;
    CreateClientMonth(f, client);
    return client;
  }
  MonthStartClient Start() { return Start(env_); }

  MemFileEnv env_;
};

TEST_F(MonthStartTest, TheNewMonthStartsWithTheOldBalancesAndTheClosingEntriesReArmed) {
  Put("CAB1287.GL1", OldLedger());
  Put("CAB.GL6", Batch({'Y', 'Y'}));
  Put("CAB.GL7", Closing());
  const MonthStartClient c = Start();
  EXPECT_TRUE(c.created);
  EXPECT_FALSE(c.BatchNotPosted || c.ClosingNotPosted || c.NewFileExists || c.OldFileMissing);

  const Bytes built = Get("CAB0188.GL1");
  // The same builder makes both sides here, so this shows just that its bytes reached the file
  // unaltered. Size, activity and balance are therefore checked on their own below.
  EXPECT_EQ(built, BuildNewMonthLedger(OldLedger()).bytes);
  ASSERT_EQ(built.size(), 3u * kLedgerRecordLength) << "the empty slots are dropped";
  EXPECT_EQ(AccountRecord::From(built.data() + kLedgerRecordLength).PeriodActivity(), 0);
  EXPECT_EQ(AccountRecord::From(built.data() + kLedgerRecordLength).Balance(), 500);
  EXPECT_EQ(Get("CAB1287.GL1"), OldLedger()) << "the old month stays";
  EXPECT_TRUE(Temporaries().empty());

  EXPECT_FALSE(Has("CAB.GL6")) << "a fully posted batch is deleted";
  const Bytes closing = Get("CAB.GL7");
  ASSERT_EQ(closing.size(), Closing().size());
  EXPECT_EQ(EntryAt(closing, 3).NotYetPosted(), 1);
  EXPECT_EQ(EntryAt(closing, 5).NotYetPosted(), 1);
  const ClosingEntry reversal = EntryAt(closing, 4);
  EXPECT_TRUE(reversal.Reverses());
  EXPECT_EQ(reversal.NotYetPosted(), 1);
  EXPECT_EQ(reversal.LineAmount(1), -75);
  EXPECT_EQ(reversal.LineAmount(2), 75);
  EXPECT_FALSE(EntryAt(closing, 2).InUse()) << "entry 1 does not reverse";
  EXPECT_FALSE(Has("CAB.GLQ"));
}

TEST_F(MonthStartTest, AnUnpostedLineKeepsTheBatchAndAnUnpostedEntryIsReArmedAnyway) {
  Put("CAB1287.GL1", OldLedger());
  Put("CAB.GL6", Batch({'Y', 'N', 'Y'}));
  Put("CAB.GL7", Closing(1));
  const MonthStartClient c = Start();
  EXPECT_TRUE(c.created && c.BatchNotPosted && c.ClosingNotPosted);
  EXPECT_EQ(Get("CAB.GL6"), Batch({'Y', 'N', 'Y'}));
  EXPECT_EQ(EntryAt(Get("CAB.GL7"), 4).LineAmount(1), -75) << "the reversing entry even after the warning";
}

TEST_F(MonthStartTest, RefusalsChangeNothing) {
  // The new month's file is already there: never overwritten.
  Put("CAB1287.GL1", OldLedger());
  // The file in the way differs from what would be built, so an overwrite would show. Batch and
  // closing entries are fully posted, which means a run going past the refusal would delete the
  // one and re-arm the other.
  Put("CAB0188.GL1", LedgerBytes(MakeHeader("NEW"), {{"1000"}}, 0));
  Put("CAB.GL6", Batch({'Y'}));
  Put("CAB.GL7", Closing());
  MonthStartClient c = Start();
  EXPECT_TRUE(c.NewFileExists);
  EXPECT_EQ(Get("CAB0188.GL1"), LedgerBytes(MakeHeader("NEW"), {{"1000"}}, 0));
  EXPECT_EQ(Get("CAB.GL6"), Batch({'Y'}));
  EXPECT_EQ(Get("CAB.GL7"), Closing());

  // No old ledger: nothing is created, not even an empty file.
  c = Start(env_, "ZZ");
  EXPECT_TRUE(c.OldFileMissing);
  EXPECT_FALSE(Has("CZZ1287.GL1") || Has("CZZ0188.GL1"));

  // A damaged old ledger: the month is not started, nothing is re-armed.
  Bytes cut = OldLedger();
  cut.resize(cut.size() - 5);
  Put("CCD1287.GL1", cut);
  Put("CCD.GL6", Batch({'Y'}));
  Put("CCD.GL7", Closing());
  // (Named first in the error dialog as it opens; S goes on to the refusal.)
  c = Start(env_, "CD", "S");
  EXPECT_TRUE(c.OldFileDamaged);
  EXPECT_FALSE(Has("CCD0188.GL1"));
  EXPECT_EQ(Get("CCD.GL6"), Batch({'Y'}));
  EXPECT_EQ(Get("CCD.GL7"), Closing());

  // A damaged closing-entry file: the same.
  Put("CEF1287.GL1", OldLedger());
  // The old ledger of this client is sound, so the missing new ledger shows that the closing
  // entries are examined before the new month is written, not after.
  Bytes badClosing = Closing();
  badClosing.resize(badClosing.size() - 1);
  Put("CEF.GL7", badClosing);
  c = Start(env_, "EF");
  EXPECT_TRUE(c.ClosingDamaged);
  EXPECT_FALSE(Has("CEF0188.GL1"));
  EXPECT_EQ(Get("CEF.GL7"), badClosing);
}

// Starting many clients reads the data directory for names in other letters
// once; a client whose files another workstation copied in small letters
// since is still found, and its new month named as the program builds it.
TEST_F(MonthStartTest, FilesCopiedInOtherLettersDuringTheRunAreFound) {
  Put("CAB1287.GL1", OldLedger());
  FrameRig rig(env_, env_, "/h", "/h/S");
  Frame& f = rig.Start("");
  for (std::string& path : f.DataPath) path = "C:\\QM\\DATA\\";
  f.SystemDate = "12/15/87";
  f.CurrentPeriod = "1287";
  const auto start = [&f](const std::string& designation) {
    MonthStartClient client;
    client.designation = designation;
    CreateClientMonth(f, client);
    return client;
  };
  EXPECT_TRUE(start("AB").created);
  Put("cac1287.gl1", OldLedger());
  Put("cac.gl6", Batch({'Y'}));
  const MonthStartClient c = start("AC");
  EXPECT_TRUE(c.created && c.batchDeleted);
  EXPECT_EQ(Get("CAC0188.GL1"), BuildNewMonthLedger(OldLedger()).bytes);
  EXPECT_FALSE(Has("cac.gl6"));
}

// After a crash anywhere, the files hold the old month as it was or the
// new ledger in place; and starting the month again, as the user would,
// always ends with the whole new month: the ledger, the closing entries
// re-armed, the posted batch deleted, no mark left.
TEST_F(MonthStartTest, ACrashAnywhereThenStartingAgainGivesTheWholeNewMonth) {
  Put("CAB1287.GL1", OldLedger());
  Put("CAB.GL6", Batch({'Y'}));
  Put("CAB.GL7", Closing());
  Start();
  const Bytes newLedger = Get("CAB0188.GL1");
  const Bytes rearmed = Get("CAB.GL7");
  ASSERT_FALSE(Has("CAB.GL6"));
  ASSERT_FALSE(Has("CAB.GLN"));
  long n = 1;
  int completed = 0;
  for (;; ++n) {
    for (const std::string& name : Temporaries()) env_.Remove(kData + name);
    for (const char* name : {"CAB0188.GL1", "CAB.GLQ", "CAB.GLN"})
      if (Has(name)) env_.Remove(kData + name);
    env_.SyncDirectory(kData + "CAB0188.GL1");  // the removals outlive the crash below
    Put("CAB.GL6", Batch({'Y'}));
    Put("CAB.GL7", Closing());
    FaultFileEnv faults(env_);
    faults.CrashAt(n, 100);
    bool crashed = false;
    try {
      Start(faults);
    } catch (const SimulatedCrash&) {
      crashed = true;
    }
    if (!crashed) break;
    env_.Crash();
    if (!Has("CAB0188.GL1")) {
      EXPECT_EQ(Get("CAB.GL7"), Closing()) << "crash at " << n;
      EXPECT_EQ(Get("CAB.GL6"), Batch({'Y'})) << "crash at " << n;
    } else {
      EXPECT_EQ(Get("CAB0188.GL1"), newLedger) << "crash at " << n;
    }
    // (ENTER for the notice of a re-arming completed from its log.)
    const MonthStartClient again = Start(env_, "AB", "<ENTER><ENTER>");
    EXPECT_TRUE(again.created) << "crash at " << n;
    completed += again.completed ? 1 : 0;
    EXPECT_EQ(Get("CAB0188.GL1"), newLedger) << "crash at " << n;
    EXPECT_EQ(Get("CAB.GL7"), rearmed) << "crash at " << n;
    EXPECT_FALSE(Has("CAB.GL6")) << "crash at " << n;
    EXPECT_FALSE(Has("CAB.GLN")) << "crash at " << n;
    EXPECT_TRUE(Temporaries().empty()) << "crash at " << n;
  }
  EXPECT_GE(n, 8);
  EXPECT_GT(completed, 0);  // some crashes fell after the ledger was in place
}

TEST(MonthStartErrorListing, EveryRefusalOrWarningIsListedAndNothingElse) {
  using Flag = bool MonthStartClient::*;
  for (const Flag flag :
       {&MonthStartClient::NewFileExists, &MonthStartClient::BatchNotPosted, &MonthStartClient::ClosingNotPosted,
        &MonthStartClient::OldFileMissing, &MonthStartClient::OldFileDamaged, &MonthStartClient::ClosingDamaged}) {
    MonthStartClient client;
    client.*flag = true;
    EXPECT_TRUE(monthend::AnyFlag(client));
  }
  MonthStartClient clean;
  clean.created = clean.completed = clean.batchDeleted = true;
  EXPECT_FALSE(monthend::AnyFlag(clean));
}

}  // namespace
}  // namespace qm
