// "Add/Change/Delete Accounts" in process: keys typed at the screens, then
// the ledger's bytes, the change log and what the screens said.
#include "chartmaint/account_maintenance.h"

#include <gtest/gtest.h>

#include "chartmaint/change_log.h"
#include "chartmaint/chart_image.h"
#include "chartmaint/chart_store.h"
#include "chartmaint/chartmaint_test_fixture.h"
#include "formats/batch_file.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/lock_protocol.h"

namespace qm {
namespace {

// The header is record 1, so these are records 2 to 5. 5000 and 6000 have no balance, which lets
// the tests renumber or delete them.
const std::vector<TestAccount> kChart = {
    {"1000", "Cash", 500}, {"2000", "Payables", -500}, {"5000", "Supplies", 0}, {"6000", "Rent", 0}};

// Adding 1500 "Prepaid Rent", F/S line 2, S/D code D.
const std::string kAdd1500 = "1<ENTER>1500<ENTER>Prepaid Rent<ENTER>2<ENTER>d<ENTER><ENTER><ENTER><ESC>";

// Makes the wanted change directly on a ChartImage, so the tests using it check that the keys lead
// to the right chart change. The byte layout itself is checked against a separate model in
// chart_image_test.cpp.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& before, const std::function<void(ChartImage&)>& change) {
  ChartImage chart(before);
  change(chart);
  return chart.Bytes();
}

// Each run starts from the ledger the one before it left, so the expected bytes are chained too.
// 1500 takes record 3 and uses up the one empty slot, moving 2000, 5000 and 6000 to records 4 to
// 6. The renumbering then reuses the slot it frees, so the file does not grow.
TEST(AccountMaintenanceTest, AddChangeAndDeleteWriteTheChartAndTheLog) {
  ChartFixture x;
  x.Ledger(kChart, 1);
  const std::vector<uint8_t> before = x.File(kLedgerName);
  ChartFixture::RunToEscape(*x.Start(x.env, kAdd1500).frame, MaintainAccounts);
  const AccountRecord added = NewAccountRecord("1500", "Prepaid Rent", " 2", 'D');
  const std::vector<uint8_t> afterAdd = Expected(before, [&](ChartImage& c) { c.Insert(added); });
  EXPECT_EQ(x.File(kLedgerName), afterAdd);

  // Change 5000's name and S/D code; renumber 6000 (no balance, no entries).
  ChartFixture::RunToEscape(*x.Start(x.env,
                                     "2<ENTER>5000<ENTER>2<ENTER>Office Supplies<ENTER>4<ENTER>S<ENTER><ENTER>"
                                     "6000<ENTER>1<ENTER>5500<ENTER><ENTER><ESC>")
                                 .frame,
                            MaintainAccounts);
  const std::vector<uint8_t> afterChange = Expected(afterAdd, [](ChartImage& c) {
    AccountRecord a = c.Account(c.Find("5000"));
    a.SetAccountName("Office Supplies");
    a.SetSdCode('S');
    c.Replace(c.Find("5000"), a);
    AccountRecord b = c.Account(c.Find("6000"));
    b.SetAccountNumber("5500");
    c.Replace(c.Find("6000"), b);
  });
  EXPECT_EQ(x.File(kLedgerName), afterChange);

  // Delete the last account, 5500.
  ChartFixture::RunToEscape(*x.Start(x.env, "3<ENTER>5500<ENTER>Y<ENTER><ESC>").frame, MaintainAccounts);
  // Nothing follows 5500, so no other account moves: record 6 becomes an empty slot and
  // LastRecordInUse falls from 6 to 5.
  EXPECT_EQ(x.File(kLedgerName), Expected(afterChange, [](ChartImage& c) { c.Remove(c.Find("5500")); }));

  const std::vector<uint8_t> log = x.File("CAB.GLC");
  // One record for each account changed, not for each field: the new name and S/D code of 5000
  // share a single C.
  ASSERT_EQ(log.size(), 4u * kChangeRecordLength);
  const char actions[] = "ACCD";
  for (int k = 0; k < 4; ++k) {
    const ChangeRecord c = ChangeRecord::From(log.data() + k * kChangeRecordLength);
    EXPECT_EQ(c.Action(), actions[k]);
    EXPECT_EQ(c.Get(change_fields::kPeriod), "0387");
    EXPECT_EQ(c.Get(change_fields::kChangeDate), "03/31/87");
  }
  // The log has to keep both numbers of a renumbering, since 6000 can no longer be found in the
  // chart.
  const ChangeRecord renumber = ChangeRecord::From(log.data() + 2 * kChangeRecordLength);
  EXPECT_EQ(renumber.Get(change_fields::kAccountNumber), PadText("5500", 10));
  EXPECT_EQ(renumber.Get(change_fields::kOldAccountNumber), PadText("6000", 10));
}

// Each refusal: the keys, what the screen says, and nothing written.
TEST(AccountMaintenanceTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::string keys;
    const char* message;
  };
  const Case cases[] = {
      {"a number already in the chart", "1<ENTER>2000<ENTER><ENTER><ESC>", "already in the Chart of Accounts"},
      {"a number with a blank", "1<ENTER>20 00<ENTER><ENTER><ESC>", "may not hold blanks"},
      {"a number with a character above 126", "1<ENTER>20é<ENTER><ENTER><ESC>", "only letters, digits"},
      {"a blank name", "1<ENTER>1500<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ESC>", "account name is required"},
      {"an F/S line outside 1-99", "1<ENTER>1500<ENTER>Prepaid<ENTER>0<ENTER><ENTER><ESC>", "number from 1 to 99"},
      {"renumbering an account with a balance", "2<ENTER>1000<ENTER>1<ENTER><ENTER><F1><ESC>",
       "activity or entries keeps its number"},
      {"deleting an account with a balance", "3<ENTER>1000<ENTER><ENTER><ESC>", "has a balance of $500.00"},
      {"deleting an account with period activity", "3<ENTER>5000<ENTER><ENTER><ESC>", "has period activity of"},
      {"deleting an account an unposted batch line names", "3<ENTER>6000<ENTER><ENTER><ESC>",
       "Line 2 of the batch, not yet posted"},
      {"deleting an account a closing entry names", "3<ENTER>7000<ENTER><ENTER><ESC>", "Closing entry 3 has a line"},
      {"deleting an account a budget names", "3<ENTER>8000<ENTER><ENTER><ESC>", "budget for account 8000"},
  };
  // Every case runs on a fresh fixture with the same files. Each obstacle to a deletion has its
  // own account (1000 balance, 5000 activity, 6000 batch, 7000 closing entry, 8000 budget), so the
  // message shows which check refused.
  for (const Case& c : cases) {
    ChartFixture x;
    std::vector<TestAccount> chart = kChart;
    chart.push_back({"7000", "Utilities", 0});
    chart.push_back({"8000", "Travel", 0});
    x.Ledger(chart, 1);
    {  // 5000 had activity that netted to a zero balance.
      std::vector<uint8_t> ledger = x.File(kLedgerName);
      // Three records past the header is record 4, the place of 5000 after 1000 and 2000.
      AccountRecord a = AccountRecord::From(ledger.data() + 3 * kLedgerRecordLength);
      a.SetPeriodActivity(25);
      // With this at 0, and the balance at 0 as well, the activity of 25 is what has to stop the
      // deletion.
      a.SetUnclosedBalance(0);
      a.To(ledger.data() + 3 * kLedgerRecordLength);
      x.SetFile(kLedgerName, ledger);
    }
    // The batch: line 1 on 6000 posted, line 2 on 6000 rejected (not posted).
    std::vector<uint8_t> batch;
    for (const char posted : {'Y', 'R'}) {
      BatchLine l = BatchLine::Blank();
      l.SetLineAccount("6000");
      l.SetPosted(posted);
      batch.insert(batch.end(), l.bytes.begin(), l.bytes.end());
    }
    batch.resize(batch.size() + kBatchRecordLength, 0);
    batch[batch.size() - kBatchRecordLength] = batch[batch.size() - kBatchRecordLength + 1] = kEndMarkerByte;
    x.SetFile("CAB.GL6", batch);
    // Closing entry 3 (record 7) with 7000 on its second line.
    std::vector<uint8_t> closing(7 * 256, ' ');
    uint8_t* entry = closing.data() + 6 * 256;
    entry[4] = 2;
    // The first line is left blank, so a check that looked at that line alone would miss 7000.
    PutText(entry + 36 + 18, 10, "7000");
    entry[254] = 'C';
    x.SetFile("CAB.GL7", closing);
    // A budget for 8000 after a deleted record.
    std::vector<uint8_t> budgets(2 * 156, 0);
    PutText(budgets.data() + 2, 10, "8000");
    // The second record gets 255 in bytes 2 to 6, where the first record has its account number;
    // 8000 must be found with such a record in the file.
    std::fill_n(budgets.data() + 156 + 2, 5, uint8_t{255});
    x.SetFile("CAB.GL9", budgets);

    const std::vector<uint8_t> before = x.File(kLedgerName);
    Workstation& w = x.Start(x.env, c.keys);
    ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
    EXPECT_NE(w.Screens().find(c.message), std::string::npos) << c.what << "\n" << w.Screens();
    EXPECT_EQ(x.File(kLedgerName), before) << c.what;
    EXPECT_TRUE(x.File("CAB.GLC").empty()) << c.what;
  }
}

// A refusal asks nothing: the one key that acknowledges it closes the
// window, and the window never shows that key.
TEST(AccountMaintenanceTest, TheRefusalWindowTakesOneKeyWithoutShowingIt) {
  ChartFixture x;
  x.Ledger(kChart, 1);
  Workstation& w = x.Start(x.env, "3<ENTER>1000<ENTER>Y<ESC>");
  ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
  const std::string screens = w.Screens();
  const size_t told = screens.find("The account cannot be deleted.");
  ASSERT_NE(told, std::string::npos) << screens;
  EXPECT_EQ(screens.find("deleted.Y"), std::string::npos) << screens;
  // The screen after the key is the account number question again.
  const size_t next = screens.find("--- screen", told);
  ASSERT_NE(next, std::string::npos) << screens;
  EXPECT_EQ(screens.find("cannot be deleted", next), std::string::npos) << screens.substr(next);
  EXPECT_NE(screens.find("What is the Account Number ?", next), std::string::npos) << screens.substr(next);
}

// 2000 in record 2 and 1000 in record 3 make the ChartImage constructor throw at record 3. The
// second text expected on the screen is that exception's message, so rewording it there breaks
// this test.
TEST(AccountMaintenanceTest, ADamagedLedgerIsNotChanged) {
  ChartFixture x;
  x.SetFile(kLedgerName, LedgerBytes(MakeHeader("Acme Supply"), {{"2000"}, {"1000"}}, 1));
  const std::vector<uint8_t> before = x.File(kLedgerName);
  // Named as the ledger opens; skipped, the maintenance refuses it too.
  Workstation& w = x.Start(x.env, "S1<ENTER>1500<ENTER><ENTER><ESC>");
  ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
  EXPECT_NE(w.Screens().find("Error 203: Data file damaged"), std::string::npos) << w.Screens();
  EXPECT_NE(w.Screens().find("the accounts of records 2 and 3 are out of order"), std::string::npos) << w.Screens();
  EXPECT_EQ(x.File(kLedgerName), before);
}

TEST(AccountMaintenanceTest, ALedgerOpenAtAnotherWorkstationIsNotChanged) {
  ChartFixture x;
  x.Ledger(kChart, 1);
  const std::vector<uint8_t> before = x.File(kLedgerName);
  auto other = x.env.Open(std::string(kData) + kLedgerName, OpenMode::kReadWriteCreate);
  ASSERT_EQ(ChangeFileLock(*other, LockMode::kNone, LockMode::kShared), 0);
  Workstation& w = x.Start(x.env, "1<ENTER>1500<ENTER><ENTER><ESC>", 1);
  ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
  EXPECT_NE(w.Screens().find("is in use at another workstation"), std::string::npos) << w.Screens();
  EXPECT_EQ(x.File(kLedgerName), before);
}

// Adding 1500 would move three accounts one record on. It must be refused although the log has
// nothing left to recover, so checking for pending recovery alone would not be enough.
TEST(AccountMaintenanceTest, AnUnfinishedPostingKeepsTheRecordsInPlace) {
  ChartFixture x;
  x.Ledger(kChart, 1);
  // A log of groups all done: nothing to recover, but the run that wrote
  // it has not finished.
  x.SetFile("CAB.GLP", {'Q', 'M', 'T', 'X', 20, 0, 0, 0, 'D', 'O', 'N', 'E', 0, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<uint8_t> before = x.File(kLedgerName);
  Workstation& w = x.Start(x.env, "1<ENTER>1500<ENTER><ENTER><ESC>");
  ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
  EXPECT_NE(w.Screens().find("posting run of this client is unfinished"), std::string::npos) << w.Screens();
  EXPECT_EQ(x.File(kLedgerName), before);
}

// A posting of closing entries that another workstation is still running
// (its closing-entry file held, its log not yet written through) keeps the
// records in place too.
TEST(AccountMaintenanceTest, AnUnfinishedPostingOfClosingEntriesKeepsTheRecordsInPlace) {
  ChartFixture x;
  x.Ledger(kChart, 1);
  x.SetFile("CAB.GL7", std::vector<uint8_t>(3 * 256, ' '));
  x.SetFile("CAB.GLQ", {'Q', 'M', 'T', 'X', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  DriveMap drives(x.env, "/h");
  RecordFiles poster(drives, 2);
  poster.OpenDataFile(3, 256, "C:\\QM\\DATA\\", "CAB.GL7", LockMode::kAlone);
  const std::vector<uint8_t> before = x.File(kLedgerName);
  Workstation& w = x.Start(x.env, "1<ENTER>1500<ENTER><ENTER><ESC>", 1);
  ChartFixture::RunToEscape(*w.frame, MaintainAccounts);
  EXPECT_NE(w.Screens().find("posting of closing entries of this client is unfinished"), std::string::npos)
      << w.Screens();
  EXPECT_EQ(x.File(kLedgerName), before);
}

// A crash at every write of an add and of a delete, then the next open of
// the ledger: the old chart without a log entry or the new one with it.
TEST(AccountMaintenanceTest, ACrashAtAnyWriteLeavesTheOldChartOrTheNewOne) {
  struct Case {
    const char* what;
    std::string keys;
    int emptySlots;
    std::function<void(ChartImage&)> change;
  };
  const Case cases[] = {
      {"add", kAdd1500, 1, [](ChartImage& c) { c.Insert(NewAccountRecord("1500", "Prepaid Rent", " 2", 'D')); }},
      {"add into a full chart", kAdd1500, 0,
       [](ChartImage& c) { c.Insert(NewAccountRecord("1500", "Prepaid Rent", " 2", 'D')); }},
      {"delete", "3<ENTER>6000<ENTER>Y<ENTER><ESC>", 1, [](ChartImage& c) { c.Remove(c.Find("6000")); }},
  };
  for (const Case& c : cases) {
    int completed = 0;
    long operations = 0;
    {
      ChartFixture clean;
      clean.Ledger(kChart, c.emptySlots);
      FaultFileEnv counting(clean.env);
      ChartFixture::RunToEscape(*clean.Start(counting, c.keys).frame, MaintainAccounts);
      operations = counting.operations();
    }
    ASSERT_GT(operations, 2) << c.what;
    for (long at = 1; at <= operations; ++at) {
      for (const size_t torn : {size_t{0}, size_t{100}}) {
        ChartFixture x;
        x.Ledger(kChart, c.emptySlots);
        const std::vector<uint8_t> before = x.File(kLedgerName);
        const std::vector<uint8_t> after = Expected(before, c.change);
        FaultFileEnv faults(x.env);
        faults.CrashAt(at, torn);
        Workstation& w = x.Start(faults, c.keys);
        EXPECT_THROW(ChartFixture::RunToEscape(*w.frame, MaintainAccounts), SimulatedCrash) << c.what << at;
        x.env.Crash();
        // The next program to open the ledger completes what was on its way.
        Workstation& next = x.Start(x.env, "<ENTER>");
        ChartStore(*next.frame).Open();
        next.frame->files.CloseDataFile(0);
        const std::vector<uint8_t> ledger = x.File(kLedgerName);
        EXPECT_TRUE(ledger == before || ledger == after) << c.what << ": crash at operation " << at;
        // The change and its entry in the log together, or neither.
        const size_t entries = x.File("CAB.GLC").size() / kChangeRecordLength;
        EXPECT_EQ(entries, ledger == after ? 1u : 0u) << c.what << ": crash at operation " << at;
        completed += ledger == after ? 1 : 0;
      }
    }
    EXPECT_GT(completed, 0) << c.what << ": no crash left the new chart";
  }
}

}  // namespace
}  // namespace qm
