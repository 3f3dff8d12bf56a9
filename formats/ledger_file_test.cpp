/*
 * Tests that pin the byte layout of ledger headers and account records, and the behaviour of a
 * ledger opened as a file. Layout tests work on single records in memory. File tests put a whole
 * ledger image into an in-memory file system, open it as data file 1 and run a LedgerFile over
 * that number. Searches are made twice, once through the file and once through the key list that
 * Keys() returns, and both must give the same answer. Record 1 is the header, so the first account
 * is record 2.
 */
#include "formats/ledger_file.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/ledger_test_util.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

constexpr const char* kData = "C:\\QM\\DATA\\";
// The same file as kData plus CAB0387.GL1, seen from the host side with drive C under the root /h.
// Contents set here are what OpenDataFile finds, so the two constants and the root must change
// together.
constexpr const char* kHostLedger = "/h/C/QM/DATA/CAB0387.GL1";

class LedgerTest : public ::testing::Test {
 protected:
  LedgerTest() : drives_(env_, "/h"), files_(drives_, 0) {}

  // Accounts are written in the order given, so a test that searches must pass them in ascending
  // order. The returned ledger works through files_ and number 1; opening another file under that
  // number changes what it reads.
  LedgerFile Open(const std::vector<TestAccount>& accounts, int emptySlots) {
    env_.SetContents(kHostLedger, LedgerBytes(MakeHeader("Acme Supply"), accounts, emptySlots));
    files_.OpenDataFile(1, kLedgerRecordLength, kData, "CAB0387.GL1", LockMode::kShared);
    return LedgerFile(files_, 1);
  }

  // Declaration order matters: drives_ is constructed from env_ and files_ from drives_, so each
  // must exist before the next.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

TEST(LedgerHeaderTest, DerivedValues) {
  LedgerHeader h = MakeHeader("Acme Supply");
  EXPECT_EQ(h.CompanyNameField(), "Acme Supply*                  ");
  EXPECT_EQ(h.CompanyName(), "Acme Supply");
  // The stored name ends with a star when there is room: 29 characters leave the 30th byte for it.
  // A full 30-character name has no star and is read to the end of the field.
  h.SetCompanyName(std::string(29, 'N'));
  EXPECT_EQ(h.CompanyName(), std::string(29, 'N'));
  EXPECT_EQ(h.CompanyNameField().back(), '*');
  PutField(h.bytes.data(), ledger_fields::kCompanyName, std::string(30, 'M'));
  EXPECT_EQ(h.CompanyName(), std::string(30, 'M'));

  // A stored month outside 1 to 12 reads as 12, while the raw getter still returns the stored
  // byte.
  for (const auto& [stored, month] :
       std::vector<std::pair<int, int>>{{0, 12}, {1, 1}, {6, 6}, {12, 12}, {13, 12}, {255, 12}}) {
    h.SetFiscalYearEndMonth(stored);
    EXPECT_EQ(h.FiscalYearEndMonth(), month) << stored;
    EXPECT_EQ(h.RawFiscalYearEndMonth(), stored);
  }

  for (int method = 0; method <= 4; ++method) {
    h.SetNewMonthMethod(method);
    EXPECT_EQ(h.NewMonthMethod(), method);
  }
  // The loop ended on method 4, stored as right-aligned text. Method 0 is stored as blanks, not as
  // a digit.
  EXPECT_EQ(GetField(h.bytes.data(), ledger_fields::kNewMonthMethod), " 4");
  h.SetNewMonthMethod(0);
  EXPECT_EQ(GetField(h.bytes.data(), ledger_fields::kNewMonthMethod), "  ");
  // Both sides of each limit are checked: closing needs method 4, carrying forward needs 3.
  EXPECT_FALSE(AllowsYearEndClosing(3));
  EXPECT_TRUE(AllowsYearEndClosing(4));
  EXPECT_TRUE(AllowsCarryForward(3));
  EXPECT_FALSE(AllowsCarryForward(2));
  EXPECT_EQ(NewMonthMethodText(3), "Zero period & balances copied forward");

  EXPECT_EQ(h.FirstIncomeStatementLine(), 50);
  h.SetFirstIncomeStatementLine("  ");
  EXPECT_EQ(h.FirstIncomeStatementLine(), 0);
  EXPECT_EQ(h.LastRecordInUse(), 4);
  // The record number is stored low byte first, so 4 gives the bytes 4 and 0.
  EXPECT_EQ(h.bytes[106], 4);
  EXPECT_EQ(h.bytes[107], 0);
  EXPECT_FALSE(h.TwoPageBalanceSheet());
  h.SetTwoPageBalanceSheet(true);
  EXPECT_EQ(h.bytes[92], '1');
  EXPECT_TRUE(h.TwoPageBalanceSheet());
}

TEST(AccountRecordTest, FieldsSitAtTheirOffsets) {
  AccountRecord a = MakeAccount({"1000", "Cash in bank", -0.01, "12"});
  a.SetSdCode('S');
  a.SetLastEntryDate("03/15/87");
  const uint8_t minusCent[8] = {216, 163, 112, 61, 10, 215, 163, 122};
  EXPECT_EQ(a.bytes[0], 1);
  EXPECT_EQ(GetText(a.bytes.data() + 1, 10), "1000      ");
  EXPECT_EQ(GetText(a.bytes.data() + 11, 30), "Cash in bank                  ");
  EXPECT_EQ(GetText(a.bytes.data() + 41, 2), "12");
  EXPECT_EQ(a.bytes[43], 'S');
  EXPECT_EQ(GetText(a.bytes.data() + 44, 8), "03/15/87");
  // Bytes 60 and 68 both hold -0.01 because MakeAccount stores the balance as the unclosed balance
  // too.
  EXPECT_TRUE(std::equal(minusCent, minusCent + 8, a.bytes.begin() + 60));
  EXPECT_TRUE(std::equal(minusCent, minusCent + 8, a.bytes.begin() + 68));
  EXPECT_EQ(a.FsLine(), 12);
  a.SetFsLineText("  ");
  // A blank statement line counts as 0. That lies below 50, so the account is on the balance
  // sheet; with a first income line of 0 nothing lies below it.
  EXPECT_EQ(a.FsLine(), 0);
  EXPECT_TRUE(a.IsBalanceSheet(50));
  EXPECT_FALSE(a.IsBalanceSheet(0));
}

TEST(AccountRecordTest, ReadAndWrittenBackIsByteIdentical) {
  // The fixed seed gives the same bytes on each run. Random bytes also fill the parts no field
  // covers, so a conversion that normalised or dropped them would show.
  std::mt19937 random(7);
  std::array<uint8_t, 128> raw{};
  for (auto& b : raw) b = static_cast<uint8_t>(random());
  const AccountRecord a = AccountRecord::From(raw.data());
  std::array<uint8_t, 128> out{};
  a.To(out.data());
  EXPECT_EQ(out, raw);
  const LedgerHeader h = LedgerHeader::From(raw.data());
  h.To(out.data());
  EXPECT_EQ(out, raw);
}

TEST(AccountRecordTest, PostingAddsToAllThreeAmounts) {
  AccountRecord a = MakeAccount({"1000", "", 100.25});
  a.SetPeriodActivity(5);
  // The amounts are exact in binary, so equality is safe to test: 5 - 0.25 = 4.75 and 100.25 -
  // 0.25 = 100.
  a.Post(-0.25, "04/01/87");
  EXPECT_EQ(a.PeriodActivity(), 4.75);
  EXPECT_EQ(a.Balance(), 100.0);
  EXPECT_EQ(a.UnclosedBalance(), 100.0);
  EXPECT_EQ(a.LastEntryDate(), "04/01/87");
  a.Post(1.0e38, "04/02/87");  // fits: MBF reaches 1.7e38
  const AccountRecord before = a;
  // A second 1.0e38 would bring the balance to about 2.0e38, beyond the MBF limit. Comparing whole
  // records also shows that the new date was not stored.
  EXPECT_THROW(a.Post(1.0e38, "04/03/87"), RunTimeError);
  EXPECT_EQ(a.bytes, before.bytes);  // nothing of a failed posting is applied
}

TEST_F(LedgerTest, SearchFindsAccountsInByteOrder) {
  // "10" < "100" < "1000" < "2" as blank-padded text.
  LedgerFile ledger = Open({{"10"}, {"100"}, {"1000"}, {"2"}}, 3);
  struct Row {
    const char* key;
    bool found;
    int record;
  } rows[] = {
      {"10", true, 2},   {"100", true, 3},        {"1000", true, 4},          {"2", true, 5},  {"1", false, 2},
      {"101", false, 5}, {"1001", false, 5},      {"0999", false, 2},         {"3", false, 6}, {"9999999999", false, 6},
      {"", false, 2},    {"10        ", true, 2}, {"2         XYZ", true, 5},
  };
  // A miss reports where the account would be inserted: "101" sorts after "1000" in record 4,
  // giving 5, and "3" gives 6, the first empty slot. Keys are padded or cut to ten characters, so
  // "2         XYZ" finds "2".
  const AccountKeys keys = ledger.Keys();
  for (const Row& row : rows) {
    for (const SearchResult r : {ledger.FindAccount(row.key), keys.Find(row.key)}) {
      EXPECT_EQ(r.found, row.found) << row.key;
      EXPECT_EQ(r.record, row.record) << row.key;
    }
  }
  EXPECT_EQ(ledger.LastAccountRecord(), 5);
}

// In order, with a number twice and empty slots at the end (as deleting
// accounts leaves them): the search in memory answers as the file search
// does, for numbers found once, twice and not at all.
TEST_F(LedgerTest, TheSearchInMemoryAnswersAsTheFileSearchInAnOrderedLedger) {
  std::vector<uint8_t> bytes = LedgerBytes(MakeHeader("X"), {{"10"}, {"10"}, {"30"}, {"40"}}, 0);
  for (int k = 0; k < 3; ++k) {
    const AccountRecord gap = AccountRecord::EmptySlot();
    bytes.insert(bytes.end(), gap.bytes.begin(), gap.bytes.end());
  }
  env_.SetContents(kHostLedger, bytes);
  files_.OpenDataFile(1, kLedgerRecordLength, kData, "CAB0387.GL1", LockMode::kShared);
  LedgerFile ledger(files_, 1);
  const AccountKeys keys = ledger.Keys();
  // For the doubled "10" either record 2 or 3 would be a fair answer; what counts is that both
  // searches choose the same one.
  for (const char* key : {"10", "30", "40", "05", "25", "50", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}) {
    const SearchResult r = ledger.FindAccount(key);
    const SearchResult m = keys.Find(key);
    EXPECT_EQ(m.found, r.found) << key;
    EXPECT_EQ(m.record, r.record) << key;
    EXPECT_EQ(m.last, r.last) << key;
  }
  // A fixed expectation, so that two searches wrong in the same way cannot pass.
  EXPECT_EQ(keys.Find("30").record, 4);
}

TEST_F(LedgerTest, EmptyChartsAndShortFiles) {
  LedgerFile onlyHeader = Open({}, 5);
  // With no accounts the last account record is the header's own number, 1. The zero-length file
  // below gives the same result, and a miss there still points to record 2.
  EXPECT_EQ(onlyHeader.LastAccountRecord(), 1);
  EXPECT_FALSE(onlyHeader.FindAccount("1000").found);
  int visits = 0;
  onlyHeader.ForEachAccount([&](int, const AccountRecord&) { ++visits; });
  EXPECT_EQ(visits, 0);

  env_.SetContents(kHostLedger, {});
  files_.OpenDataFile(1, kLedgerRecordLength, kData, "CAB0387.GL1", LockMode::kShared);
  LedgerFile empty(files_, 1);
  EXPECT_EQ(empty.FindAccount("1000").record, 2);
  EXPECT_EQ(empty.LastAccountRecord(), 1);
}

TEST_F(LedgerTest, WalkStopsAtTheFirstEmptySlotAndUnsortedFilesStillWalk) {
  // Unsorted and with a gap: the walk follows record order to the first
  // empty slot; the search answers without failing.
  std::vector<uint8_t> bytes = LedgerBytes(MakeHeader("X"),
                                           {{"5"},
                                            {"\x82"
                                             "3"},
                                            {"3"},
                                            {"9"}},
                                           0);
  const AccountRecord gap = AccountRecord::EmptySlot();
  bytes.insert(bytes.end(), gap.bytes.begin(), gap.bytes.end());
  // This account stands in record 7, behind the gap in record 6. It is missing from the expected
  // walk, which shows that the walk ends at a gap instead of skipping it.
  AccountRecord after = MakeAccount({"7"});
  after.SetStatus(2);  // any non-zero status is in use
  bytes.insert(bytes.end(), after.bytes.begin(), after.bytes.end());
  env_.SetContents(kHostLedger, bytes);
  files_.OpenDataFile(1, kLedgerRecordLength, kData, "CAB0387.GL1", LockMode::kShared);
  LedgerFile ledger(files_, 1);
  std::vector<std::string> seen;
  ledger.ForEachAccount([&](int, const AccountRecord& a) { seen.push_back(a.AccountNumber()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"5         ",
                                            "\x82"
                                            "3        ",
                                            "3         ", "9         "}));
  // The search in memory takes the same probes: the same answer on a file
  // out of order, bytes above 127 included.
  const AccountKeys keys = ledger.Keys();
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 3
  // would become part of it.
  for (const char* key : {"3", "5", "7", "9", "0", "Z",
                          "\x82"
                          "3",
                          "\x82", "\xFF"}) {
    const SearchResult r = ledger.FindAccount(key);
    EXPECT_GE(r.record, 2);
    // The file has seven records, so 8 is the place just past its end.
    EXPECT_LE(r.record, 8);
    const SearchResult m = keys.Find(key);
    EXPECT_EQ(m.found, r.found) << key;
    EXPECT_EQ(m.record, r.record) << key;
    EXPECT_EQ(m.last, r.last) << key;
  }
}

TEST_F(LedgerTest, UpdateAndHeaderWriteGoThroughTheFile) {
  LedgerFile ledger = Open({{"1000", "Cash", 10}, {"2000", "Payables", -10}}, 2);
  // Record 3 is account 2000, whose balance goes from -10 to -7.5.
  ledger.UpdateAccount(3, [](AccountRecord& a) { a.Post(2.5, "04/30/87"); });
  // The header is read whole, changed in one field and written back, which is why the company name
  // survives.
  LedgerHeader h = ledger.ReadHeader();
  h.SetLastPostingDate("04/30/87");
  ledger.WriteHeader(h);
  files_.CloseDataFile(0);

  // The lower-case name must reach the same file, and reading through a new LedgerFile shows that
  // the changes were stored.
  files_.OpenDataFile(1, kLedgerRecordLength, kData, "cab0387.gl1", LockMode::kShared);
  LedgerFile again(files_, 1);
  EXPECT_EQ(again.ReadAccount(3).Balance(), -7.5);
  EXPECT_EQ(again.ReadAccount(3).PeriodActivity(), 2.5);
  EXPECT_EQ(again.ReadHeader().LastPostingDate(), "04/30/87");
  EXPECT_EQ(again.ReadHeader().CompanyName(), "Acme Supply");
  // Header, two accounts and two empty slots: the updates replace records in place and add none.
  EXPECT_EQ(env_.Contents(kHostLedger).size(), 5u * 128);
}

}  // namespace
}  // namespace qm
