/*
 * Tests the consolidator through the ledger images it returns: accounts are built in memory,
 * merged with a factor, and read back from the output bytes. They cover scaling and adding, the
 * two record orders, the header, large key counts and overflow.
 */
#include "consolidation/consolidator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "formats/ledger_test_util.h"

namespace qm {
namespace {

namespace lf = ledger_fields;

// Gives the amounts different values derived from the balance (a tenth, a quarter, the negative),
// so a mix-up between those fields in a merge would show.
AccountRecord Account(const std::string& number, const std::string& fsLine, double balance,
                      const std::string& name = "") {
  AccountRecord a = MakeAccount({number, name, balance, fsLine});
  a.SetPeriodActivity(balance / 10);
  a.SetExtraAmount1(balance / 4);
  a.SetExtraAmount2(-balance);
  return a;
}

// The consolidated ledger's account records.
std::vector<AccountRecord> Accounts(const std::vector<uint8_t>& ledger) {
  std::vector<AccountRecord> out;
  // Starts one record in to skip the header.
  for (size_t at = kLedgerRecordLength; at < ledger.size(); at += kLedgerRecordLength)
    out.push_back(AccountRecord::From(ledger.data() + at));
  return out;
}

TEST(ConsolidatorTest, SameKeysAddTheirScaledAmounts) {
  Consolidator work(PadText("ACME HOLDINGS*", 30));
  const double sixty = ScaleFactor(60);
  work.Merge(Account("4000", "50", -1000.00).bytes.data(), ScaleFactor(100));
  work.Merge(Account("4000", "50", -500.00).bytes.data(), sixty);
  const std::vector<AccountRecord> accounts = Accounts(work.ConsolidatedLedger());
  ASSERT_EQ(accounts.size(), 1u);
  // The factor is the single-precision 0.6, and nothing is rounded to cents.
  EXPECT_EQ(accounts[0].Balance(), -1000.00 + -500.00 * static_cast<double>(0.6f));
  // 0.6f is slightly more than 0.6 (about 0.600000024), so the balance comes to about
  // -1300.000012: unequal to -1300.00, yet printed the same at two decimals.
  EXPECT_NE(accounts[0].Balance(), -1300.00);
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.2f", accounts[0].Balance());
  EXPECT_STREQ(printed, "-1300.00");
  EXPECT_EQ(accounts[0].UnclosedBalance(), accounts[0].Balance());
  EXPECT_EQ(accounts[0].PeriodActivity(), -100.00 + -50.00 * static_cast<double>(0.6f));
  EXPECT_EQ(accounts[0].ExtraAmount1(), -250.00 + -125.00 * static_cast<double>(0.6f));
  EXPECT_EQ(accounts[0].ExtraAmount2(), 1000.00 + 500.00 * static_cast<double>(0.6f));
  EXPECT_EQ(static_cast<double>(ScaleFactor(33)), static_cast<double>(0.33f));
}

TEST(ConsolidatorTest, AccountsSortByNumberThenFsLineAndKeepTheFirstMembersFields) {
  Consolidator work(PadText("ACME*", 30));
  AccountRecord dated = Account("1000", " 1", 10, "Cash of the first");
  dated.SetLastEntryDate("03/02/87");
  dated.SetSdCode('S');
  // The highest key goes in first, so key order and order of arrival differ and the two outputs
  // can be told apart.
  work.Merge(Account("2000", " 5", 1).bytes.data(), 1);
  work.Merge(dated.bytes.data(), 1);
  work.Merge(Account("1000", " 2", 7).bytes.data(), 1);  // same number, another F/S line
  // Repeats the key of the dated record: the balances add up to 10 + 5 = 15, while name, date and
  // code must stay those of the record merged first.
  work.Merge(Account("1000", " 1", 5, "Cash of the second").bytes.data(), 1);

  const std::vector<AccountRecord> accounts = Accounts(work.ConsolidatedLedger());
  ASSERT_EQ(accounts.size(), 3u);
  EXPECT_EQ(accounts[0].AccountNumber() + accounts[0].FsLineText(), "1000       1");
  EXPECT_EQ(accounts[1].AccountNumber() + accounts[1].FsLineText(), "1000       2");
  EXPECT_EQ(accounts[2].AccountNumber() + accounts[2].FsLineText(), "2000       5");
  EXPECT_EQ(accounts[0].Balance(), 15);
  EXPECT_EQ(accounts[0].AccountName(), PadText("Cash of the first", 30));
  EXPECT_EQ(accounts[0].LastEntryDate(), "03/02/87");
  EXPECT_EQ(accounts[0].SdCode(), 'S');
  EXPECT_EQ(accounts[1].Balance(), 7);

  // The work file keeps the order in which the keys came.
  const std::vector<AccountRecord> first = Accounts(work.WorkFile());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].AccountNumber(), PadText("2000", 10));
  EXPECT_EQ(first[1].FsLineText() + first[2].FsLineText(), " 1 2");
}

TEST(ConsolidatorTest, TheHeaderIsTheEntitysNameOnBlanksOrTheFirstMembersHeader) {
  const std::string name = PadText("ACME HOLDINGS*", 30);
  Consolidator empty(name);
  // Comparing with a whole record of blanks also proves that no account records follow the header
  // and that Status 1 is not written into it.
  std::vector<uint8_t> expected(kLedgerRecordLength, ' ');
  PutText(expected.data() + lf::kCompanyName.offset, 30, name);
  EXPECT_EQ(empty.ConsolidatedLedger(), expected);

  Consolidator work(name);
  LedgerHeader member = MakeHeader("Member One");
  member.SetMainCashAccount("1010");
  // Only the name may change; the cash account and the first income statement line must come
  // through from the member's header.
  work.TakeHeader(member.bytes.data());
  const LedgerHeader header = LedgerHeader::From(work.ConsolidatedLedger().data());
  EXPECT_EQ(header.CompanyNameField(), name);
  EXPECT_EQ(header.MainCashAccount(), PadText("1010", 10));
  EXPECT_EQ(header.FirstIncomeStatementLine(), 50);
}

TEST(ConsolidatorTest, AnyNumberOfKeysEvenAboveTheOldEndMarker) {
  Consolidator work(PadText("BIG*", 30));
  constexpr int kKeys = 2500;  // far more than the old table's 999
  // Keys arrive in descending order, so ascending output can only come from sorting.
  for (int k = kKeys - 1; k >= 0; --k) work.Merge(Account(std::to_string(100000 + k), "50", k).bytes.data(), 1);
  work.Merge(Account("zzzzzzzzzz", "zz", 1).bytes.data(), 1);
  // "{" is code 123, one above "z" at 122, so this key must come out last, even after the key made
  // of twelve "z".
  work.Merge(Account("{{", "50", 2).bytes.data(), 1);
  const std::vector<AccountRecord> accounts = Accounts(work.ConsolidatedLedger());
  ASSERT_EQ(accounts.size(), static_cast<size_t>(kKeys) + 2);
  // The strict comparison checks the order and also that no key appears twice.
  for (size_t k = 0; k + 1 < accounts.size(); ++k)
    ASSERT_LT(accounts[k].AccountNumber() + accounts[k].FsLineText(),
              accounts[k + 1].AccountNumber() + accounts[k + 1].FsLineText());
  EXPECT_EQ(accounts.back().AccountNumber(), PadText("{{", 10));
  for (const AccountRecord& a : accounts) ASSERT_EQ(a.Status(), 1);
}

TEST(ConsolidatorTest, ASumBeyondTheMbfRangeIsAnOverflowAndChangesNothing) {
  Consolidator work(PadText("X*", 30));
  // One 1e38 fits the MBF range, which ends near 1.7e38, but two do not. The period activity is
  // only 1e37 and is added before the balance, so it has already succeeded when the balance
  // overflows; a merge done directly in the work record would leave it doubled.
  AccountRecord huge = Account("1000", " 1", 1e38);
  work.Merge(huge.bytes.data(), 1);
  const std::vector<uint8_t> before = work.ConsolidatedLedger();
  // Caught by hand rather than with a throw assertion, so that the error number can be checked
  // too.
  try {
    work.Merge(huge.bytes.data(), 1);
    FAIL() << "no overflow";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOverflow);
  }
  // Compares every byte, so a partly updated account or an extra record would fail here.
  EXPECT_EQ(work.ConsolidatedLedger(), before);
}

}  // namespace
}  // namespace qm
