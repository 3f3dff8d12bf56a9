/*
 * Exercises the budget file from single records up to crash safety. Files are assembled as plain
 * bytes, placed in an in-memory file system and opened through a drive map and record files, as a
 * program would open them. Results are mostly read back from the stored bytes, so what reached the
 * file is tested and not just what a buffer holds. The last test repeats each kind of change with
 * a crash at successive file operations and compares the outcome with the old and new images.
 */
#include "formats/budget_file.h"

#include <gtest/gtest.h>

#include "formats/ledger_test_util.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

constexpr const char* kData = "C:\\QM\\DATA\\";
// The same file as kData plus "CAB.GL9", seen from the host side: the drive map rooted at "/h"
// turns drive C: into "/h/C". The two must be changed together.
constexpr const char* kHostBudgets = "/h/C/QM/DATA/CAB.GL9";

BudgetRecord Budget(const std::string& account, double first = 0) {
  BudgetRecord b = BudgetRecord::New(account, "Account " + account, "50");
  b.SetMonthBudget(1, first);
  return b;
}

// Joins the records in the order given, without sorting or checking, so that damaged files can be
// built as easily as sound ones.
std::vector<uint8_t> FileOf(const std::vector<BudgetRecord>& budgets) {
  std::vector<uint8_t> out;
  for (const BudgetRecord& b : budgets) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  return out;
}

// Members are constructed in declaration order, and each is handed to the next one's constructor:
// env_ must stay before drives_, and drives_ before files_.
class BudgetFileTest : public ::testing::Test {
 protected:
  BudgetFileTest() : drives_(env_, "/h"), files_(drives_, 0) {}

  // The contents must be in place before the file is opened. The returned BudgetFile holds just a
  // reference to files_ and the file number, so it may be copied but must not outlive the fixture.
  BudgetFile Open(const std::vector<uint8_t>& bytes) {
    env_.SetContents(kHostBudgets, bytes);
    files_.OpenDataFile(2, kBudgetRecordLength, kData, "CAB.GL9", LockMode::kShared);
    return BudgetFile(files_, 2);
  }
  // Reads the stored bytes directly, bypassing BudgetFile. Accounts come back with their padding,
  // and markers are listed like any other record.
  std::vector<std::string> Accounts() const {
    std::vector<std::string> accounts;
    const std::vector<uint8_t> bytes = env_.Contents(kHostBudgets);
    for (size_t at = 0; at + kBudgetRecordLength <= bytes.size(); at += kBudgetRecordLength)
      accounts.push_back(BudgetRecord::From(bytes.data() + at).BudgetAccount());
    return accounts;
  }
  std::string Damage(const std::vector<uint8_t>& bytes) {
    Open(bytes);
    return BudgetFileDamage(files_, 2, bytes.size());
  }

  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

TEST(BudgetRecordTest, LayoutOfANewRecord) {
  BudgetRecord b = BudgetRecord::New("4000", "Sales - Hardware", "50");
  b.SetMonthBudget(1, 2.5);
  b.SetMonthBudget(12, -1);
  EXPECT_EQ(b.bytes[0], 0);
  EXPECT_EQ(b.bytes[1], 0);
  EXPECT_EQ(GetText(b.bytes.data() + 2, 10), "4000      ");
  EXPECT_EQ(GetText(b.bytes.data() + 12, 30), PadText("Sales - Hardware", 30));
  EXPECT_EQ(DecodeMbfDouble(b.bytes.data() + 42), 2.5);
  // Month 12 starts at 42 + 8 * 11 = 130.
  EXPECT_EQ(DecodeMbfDouble(b.bytes.data() + 130), -1);
  for (int m = 2; m <= 11; ++m) EXPECT_EQ(b.MonthBudget(m), 0) << m;
  EXPECT_EQ(GetText(b.bytes.data() + 138, 2), "50");
  for (int k = 140; k < kBudgetRecordLength; ++k) EXPECT_EQ(b.bytes[static_cast<size_t>(k)], 0) << k;
  // A value MBF cannot hold changes nothing.
  EXPECT_THROW(b.SetMonthBudget(3, 1e300), RunTimeError);
  EXPECT_EQ(b.MonthBudget(3), 0);

  int covered = 0;
  // The widths are 2 + 10 + 30 + 12 * 8 + 2 + 16 = 156, so widening one field without taking the
  // bytes from another fails here.
  for (const Field& field : budget_fields::kBudgetFields) covered += field.width;
  EXPECT_EQ(covered, kBudgetRecordLength);
  EXPECT_EQ(BudgetFileName("C", "AB"), "CAB.GL9");
}

TEST(BudgetRecordTest, FiscalMonthNames) {
  struct Case {
    int yearEnd;
    int month;
    const char* name;
  };
  // The month is (yearEnd + m - 1) % 12 + 1: a June year-end gives month 7 as 12 % 12 + 1 = 1,
  // January. Year-ends 0 and 13 count as 12. "September" fills all nine characters, the others are
  // padded to that width.
  for (const Case& c : std::vector<Case>{{12, 1, "January  "},
                                         {12, 12, "December "},
                                         {6, 1, "July     "},
                                         {6, 6, "December "},
                                         {6, 7, "January  "},
                                         {6, 12, "June     "},
                                         {0, 1, "January  "},
                                         {13, 1, "January  "},
                                         {13, 12, "December "},
                                         {9, 1, "October  "},
                                         {8, 1, "September"}})
    EXPECT_EQ(FiscalMonthName(c.yearEnd, c.month), c.name) << c.yearEnd << " " << c.month;
}

TEST_F(BudgetFileTest, InsertsKeepTheOrder) {
  BudgetFile budgets = Open({});
  for (const char* account : {"4000", "5000", "4500"}) {
    EXPECT_FALSE(budgets.Find(account).found);
    // "4500" comes last on purpose: the search finds 4000 below it and 5000 above it, returns
    // place 2, and the insert has to move 5000 to record 3.
    budgets.InsertSorted(Budget(account));
  }
  EXPECT_EQ(Accounts(), (std::vector<std::string>{"4000      ", "4500      ", "5000      "}));
  EXPECT_EQ(budgets.Find("4500").record, 2);
  EXPECT_TRUE(budgets.Find("4500      ").found);
  EXPECT_EQ(budgets.Find("5000").record, 3);
  EXPECT_EQ(budgets.Find("4000").record, 1);
  // Not found: the insertion place, and the last record probed.
  const SearchResult before = budgets.Find("3");
  EXPECT_FALSE(before.found);
  EXPECT_EQ(before.record, 1);
  // With three records the search probes record 2, then record 1, and both sort above "3"; the
  // last probe and the insertion place are therefore both 1.
  EXPECT_EQ(before.last, 1);
  EXPECT_EQ(budgets.Find("4600").record, 3);
  // Past the last account the place is Count() + 1, which Insert accepts as an append.
  EXPECT_EQ(budgets.Find("9").record, 4);
  EXPECT_EQ(budgets.Find("400").record, 1) << "a padded key sorts before its longer numbers";
  EXPECT_EQ(budgets.Find("").record, 1);
}

TEST_F(BudgetFileTest, DeletingLeavesAMarkerAtTheEnd) {
  const std::vector<BudgetRecord> three = {Budget("4000", 1), Budget("4500", 2), Budget("5000", 3)};
  BudgetFile budgets = Open(FileOf(three));
  budgets.Delete(1);
  const std::vector<uint8_t> bytes = env_.Contents(kHostBudgets);
  ASSERT_EQ(bytes.size(), 3u * kBudgetRecordLength) << "the file never shrinks";
  EXPECT_TRUE(std::equal(three[1].bytes.begin(), three[1].bytes.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(three[2].bytes.begin(), three[2].bytes.end(), bytes.begin() + kBudgetRecordLength));
  BudgetRecord marker = BudgetRecord::From(bytes.data() + 2 * kBudgetRecordLength);
  EXPECT_TRUE(marker.IsDeletionMarker());
  EXPECT_EQ(marker.BudgetAccount(), std::string(5, '\xff') + "     ");
  // Apart from the account, the marker is the record that was last.
  marker.SetBudgetAccount("5000");
  EXPECT_EQ(marker.bytes, three[2].bytes);

  EXPECT_EQ(BudgetFileDamage(files_, 2, bytes.size()), "");
  // The key equals the stored bytes here, yet Find treats a marker as sorting above it and goes on
  // searching towards the start.
  EXPECT_FALSE(budgets.Find(std::string(kDeletedBudgetAccount)).found);
  EXPECT_EQ(budgets.Find("6000").record, 3) << "markers sort after every account";
  // A new budget goes before the markers and the file grows by one.
  budgets.InsertSorted(Budget("9000"));
  EXPECT_EQ(Accounts()[2], "9000      ");
  EXPECT_TRUE(BudgetRecord::From(env_.Contents(kHostBudgets).data() + 3 * kBudgetRecordLength).IsDeletionMarker());

  // The file holds 4500, 5000, 9000 and a marker. Deleting from the back and then twice at record
  // 1 turns every account into a marker, while the count stays at 4.
  budgets.Delete(3);
  budgets.Delete(1);
  budgets.Delete(1);
  for (int r = 1; r <= 4; ++r) EXPECT_TRUE(budgets.Read(r).IsDeletionMarker()) << r;
  EXPECT_EQ(BudgetFileDamage(files_, 2, 4u * kBudgetRecordLength), "");
  for (const char* key : {"4000", "", "zzzzz"}) EXPECT_FALSE(budgets.Find(key).found) << "only markers: no budget";
  EXPECT_THROW(budgets.Delete(5), RunTimeError);
  // Four records allow inserting at 1 to 5, so 6 is the first place refused, as 5 is the first
  // record Delete refuses.
  EXPECT_THROW(budgets.Insert(6, Budget("1")), RunTimeError);
}

TEST_F(BudgetFileTest, DamagedFilesAreNamed) {
  const std::vector<uint8_t> sound = FileOf({Budget("4000"), Budget("4500"), Budget("5000")});
  EXPECT_EQ(Damage(sound), "");
  EXPECT_EQ(Damage({}), "");

  std::vector<uint8_t> cut = sound;
  // One byte short leaves 467 bytes, or 2 records and 155 bytes over. The length is checked before
  // any record is read.
  cut.pop_back();
  EXPECT_NE(Damage(cut).find("not a whole number of 156-byte records"), std::string::npos);

  EXPECT_NE(Damage(FileOf({Budget("4000"), Budget("5000"), Budget("4500")})).find("record 3"), std::string::npos);
  // Order is strict: equal accounts count as out of order, since a binary search could reach
  // either one.
  EXPECT_NE(Damage(FileOf({Budget("4000"), Budget("4000")})).find("out of order"), std::string::npos)
      << "an account twice";
  BudgetRecord marker = Budget("4500");
  marker.SetBudgetAccount(kDeletedBudgetAccount);
  // Markers are the exception to the strict order: a marker may follow another marker, but no
  // account may follow one.
  EXPECT_EQ(Damage(FileOf({Budget("4000"), marker, marker})), "");
  EXPECT_NE(Damage(FileOf({marker, Budget("4000")})).find("record 2"), std::string::npos) << "a budget after a marker";
}

// A change, an insert and a delete, crashed at every operation and then a
// power cut (the in-memory file system loses what was not synced): the
// file is the old one or the new one, and a change that returned is there.
TEST(BudgetFileDurability, ACrashAnywhereLeavesTheOldFileOrTheNew) {
  const std::vector<uint8_t> before = FileOf({Budget("4000", 1), Budget("4500", 2), Budget("5000", 3)});
  const struct {
    const char* what;
    void (*change)(BudgetFile&);
  } cases[] = {
      {"change", [](BudgetFile& b) { b.Write(2, Budget("4500", 99)); }},
      {"insert", [](BudgetFile& b) { b.InsertSorted(Budget("4200", 7)); }},
      {"delete", [](BudgetFile& b) { b.Delete(1); }},
  };
  // Runs the change crashing at operation `at` (0: never); true when it
  // returned.  The file is then open again as it stands.
  const auto run = [&](MemFileEnv& env, long at, void (*change)(BudgetFile&)) {
    env.SetContents(kHostBudgets, before);
    // The fault layer sits between the drive map and env, so the code under test meets the crash
    // while the test reads env directly.
    FaultFileEnv faults(env);
    faults.CrashAt(at, 50);
    DriveMap drives(faults, "/h");
    try {
      RecordFiles files(drives, 0);
      files.OpenDataFile(2, kBudgetRecordLength, kData, "CAB.GL9", LockMode::kShared);
      BudgetFile budgets(files, 2);
      change(budgets);
      // After a replacement the file number must stand for the new file, so the last record read
      // through it has to match the end of the stored bytes.
      EXPECT_EQ(budgets.Read(budgets.Count()).bytes,
                BudgetRecord::From(env.Contents(kHostBudgets).data() + env.Contents(kHostBudgets).size() -
                                   kBudgetRecordLength)
                    .bytes);
      return true;
    } catch (const SimulatedCrash&) {
      // Just the simulated crash is caught; another exception leaves the lambda and fails the
      // test.
      return false;
    }
  };
  for (const auto& c : cases) {
    MemFileEnv clean;
    ASSERT_TRUE(run(clean, 0, c.change));
    const std::vector<uint8_t> after = clean.Contents(kHostBudgets);
    // Were the two images equal, the crash loop below would prove nothing.
    ASSERT_NE(after, before) << c.what;
    clean.Crash();
    EXPECT_EQ(clean.Contents(kHostBudgets), after) << c.what << ": a change that returned survives a power cut";
    // The number of operations in a change is not fixed here: the crash point moves on by one,
    // each time on a fresh file system, until a run gets through without reaching it.
    for (long at = 1;; ++at) {
      MemFileEnv env;
      const bool returned = run(env, at, c.change);
      env.Crash();
      const std::vector<uint8_t> now = env.Contents(kHostBudgets);
      EXPECT_TRUE(now == before || now == after) << c.what << ": crash at operation " << at;
      if (returned) break;
    }
  }
}

}  // namespace
}  // namespace qm
