// The chart changes on ledger bytes, each checked against a model: the
// list of account numbers the chart should hold, laid out record by record.
#include "chartmaint/chart_image.h"

#include <gtest/gtest.h>

#include "formats/ledger_test_util.h"

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ledger(const std::vector<std::string>& numbers, int emptySlots) {
  std::vector<TestAccount> accounts;
  for (const std::string& n : numbers) accounts.push_back({n, "Account " + n, 0});
  return LedgerBytes(MakeHeader("Acme Supply"), accounts, emptySlots);
}

// The bytes a chart of `numbers` must have after a change: the header with
// LastRecordInUse = L, the accounts (each the bytes of `record(n)`), then
// empty slots up to `records`.
Bytes Model(const Bytes& before, const std::vector<std::string>& numbers, int records,
            const std::function<AccountRecord(const std::string&)>& record) {
  LedgerHeader h = LedgerHeader::From(before.data());
  h.SetLastRecordInUse(static_cast<int>(numbers.size()) + 1);
  Bytes out(h.bytes.begin(), h.bytes.end());
  for (const std::string& n : numbers) {
    const AccountRecord a = record(n);
    out.insert(out.end(), a.bytes.begin(), a.bytes.end());
  }
  while (out.size() < static_cast<size_t>(records) * kLedgerRecordLength) {
    const AccountRecord e = AccountRecord::EmptySlot();
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

const AccountRecord kNew = NewAccountRecord("1500", "Prepaid Rent", " 2", 'D');

AccountRecord Existing(const std::string& n) { return n == "1500" ? kNew : MakeAccount({n, "Account " + n, 0}); }

TEST(ChartImageTest, AddingKeepsTheOrderAndTheSlots) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    int emptySlots;
    int expectedRecord;
    std::vector<std::string> after;
    int records;  // the file's records afterwards
  };
  const Case cases[] = {
      {"at the start", {"2000", "3000"}, 2, 2, {"1500", "2000", "3000"}, 5},
      {"in the middle", {"1000", "2000", "3000"}, 1, 3, {"1000", "1500", "2000", "3000"}, 5},
      {"at the end", {"1000", "1200"}, 3, 4, {"1000", "1200", "1500"}, 6},
      {"in the middle, no empty slot left", {"1000", "2000"}, 0, 3, {"1000", "1500", "2000"}, 3 + 10},
      {"at the end, no empty slot left", {"1000"}, 0, 3, {"1000", "1500"}, 2 + 10},
      {"into a chart of the header alone", {}, 0, 2, {"1500"}, 1 + 10},
      // Byte order: "15000" sorts before "1501" and after "1500".
      {"among longer numbers", {"15", "15000", "1501"}, 1, 3, {"15", "1500", "15000", "1501"}, 5},
  };
  for (const Case& c : cases) {
    const Bytes before = Ledger(c.before, c.emptySlots);
    ChartImage chart(before);
    EXPECT_EQ(chart.Insert(kNew), c.expectedRecord) << c.what;
    EXPECT_EQ(chart.Bytes(), Model(before, c.after, c.records, Existing)) << c.what;
    EXPECT_EQ(chart.Last(), static_cast<int>(c.after.size()) + 1) << c.what;
    // What the change made is a chart the next change accepts.
    EXPECT_NO_THROW(ChartImage{chart.Bytes()}) << c.what;
  }
}

TEST(ChartImageTest, DeletingMovesTheLaterAccountsBackAndLeavesAnEmptySlot) {
  const Bytes before = Ledger({"1000", "2000", "3000"}, 1);
  struct Case {
    int record;
    std::vector<std::string> after;
  };
  for (const Case& c : {Case{2, {"2000", "3000"}}, Case{3, {"1000", "3000"}}, Case{4, {"1000", "2000"}}}) {
    ChartImage chart(before);
    chart.Remove(c.record);
    EXPECT_EQ(chart.Bytes(), Model(before, c.after, 5, Existing)) << "record " << c.record;
  }
  // The last account of all: L = 1, every record after the header empty.
  ChartImage one(Ledger({"1000"}, 0));
  one.Remove(2);
  EXPECT_EQ(one.Last(), 1);
  EXPECT_EQ(one.Bytes(), Model(Ledger({"1000"}, 0), {}, 2, Existing));
  EXPECT_EQ(one.Header().LastRecordInUse(), 1);
}

TEST(ChartImageTest, ARenumberedAccountMovesToItsNewPlace) {
  const Bytes before = Ledger({"1000", "2000", "3000"}, 1);
  ChartImage chart(before);
  AccountRecord moved = chart.Account(2);
  moved.SetAccountNumber("2500");
  EXPECT_EQ(chart.Replace(2, moved), 3);
  EXPECT_EQ(chart.Bytes(), Model(before, {"2000", "2500", "3000"}, 5,
                                 [&](const std::string& n) { return n == "2500" ? moved : Existing(n); }));
  // Only the name changed: the record stays where it is.
  AccountRecord renamed = chart.Account(4);
  renamed.SetAccountName("Capital");
  EXPECT_EQ(chart.Replace(4, renamed), 4);
  EXPECT_EQ(chart.Account(4).AccountName(), PadText("Capital", 30));
}

TEST(ChartImageTest, FindsAccountsAndTheirPlaces) {
  // The three placeholders of a chart from scratch share one number.
  ChartImage chart(Ledger({"1000", "9999", "9999", "9999"}, 2));
  EXPECT_EQ(chart.Find("1000"), 2);
  EXPECT_GE(chart.Find("9999"), 3);
  EXPECT_EQ(chart.Find("999"), 0);
  EXPECT_EQ(chart.Find("99999"), 0);
  EXPECT_EQ(chart.InsertionPoint("0500"), 2);
  EXPECT_EQ(chart.InsertionPoint("99999"), 6);
  EXPECT_EQ(chart.Find(std::string(10, '\xff')), 0);  // never an empty slot
}

TEST(ChartImageTest, RefusesLedgersThatBreakTheInvariants) {
  Bytes partial = Ledger({"1000"}, 1);
  partial.pop_back();
  Bytes disorder = Ledger({"2000", "1000"}, 1);
  Bytes gap = Ledger({"1000"}, 1);
  const Bytes after = Ledger({"3000"}, 0);
  gap.insert(gap.end(), after.begin() + kLedgerRecordLength, after.end());
  for (const Bytes& bad : {Bytes{}, partial, disorder, gap}) EXPECT_THROW(ChartImage{bad}, DamagedLedger);
}

}  // namespace
}  // namespace qm
