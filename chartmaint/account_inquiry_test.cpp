// The account inquiry's pairs and running total against a journal written
// the way the posting programs write it.
#include "chartmaint/account_inquiry.h"

#include <gtest/gtest.h>

#include "formats/journal_file.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

class InquiryJournalTest : public ::testing::Test {
 protected:
  InquiryJournalTest() : drives_(env_, "/h"), files_(drives_, 0) {
    env_.MakeDirectories("/h/C/D");
    files_.OpenDataFile(2, kJournalRecordLength, "C:\\D\\", "CAB0387.GL2", LockMode::kShared);
  }

  void Append(int source, const std::string& text24, const std::string& date,
              const std::vector<std::pair<std::string, double>>& pairs) {
    JournalEntry entry(source, text24, date);
    for (const auto& [account, amount] : pairs) entry.AddPair(account, amount);
    AppendJournalEntry(files_, 2, entry.Bytes());
  }

  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

TEST_F(InquiryJournalTest, EveryPairOnTheAccountWithItsRunningTotal) {
  Append(5, "Rent for March", "030187", {{"6100", 1200}, {"1000", -1200}});
  // A check: the reference as a 4-byte single before 20 characters.
  Append(1, JournalEntry::HeaderText(1, 1001, "Acme Supply Co.  pay"), "030587", {{"2000", 400}, {"1000", -400}});
  // One entry naming the account twice; entries fill record 1 and go on
  // in record 2.
  Append(5, "Transfers", "031087", {{"1000", 50}, {"1010", -100}, {"1000", 50}});
  for (int k = 0; k < 4; ++k) Append(4, "Deposit", "031287", {{"1000", 10.25}, {"4000", -10.25}});
  ASSERT_GE(files_.RecordCount(2), 2);

  const std::vector<AccountPosting> p = PostingsToAccount(files_, 2, "1000");
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[0].date, "03/01/87");
  EXPECT_EQ(p[0].source, 5);
  EXPECT_EQ(p[0].description, PadText("Rent for March", 24));
  EXPECT_DOUBLE_EQ(p[0].amount, -1200);
  EXPECT_EQ(p[1].source, 1);
  EXPECT_DOUBLE_EQ(p[1].reference, 1001);
  EXPECT_EQ(p[1].description, "Acme Supply Co.  pay");
  EXPECT_DOUBLE_EQ(p[2].amount, 50);
  EXPECT_DOUBLE_EQ(p[3].amount, 50);
  EXPECT_DOUBLE_EQ(p[3].runningTotal, -1200 - 400 + 100);
  EXPECT_DOUBLE_EQ(p.back().runningTotal, -1500 + 41);
  EXPECT_GT(p.back().journalRecord, 1);

  // "100" is not "1000": numbers compare as their ten padded bytes.
  EXPECT_TRUE(PostingsToAccount(files_, 2, "100").empty());
  EXPECT_EQ(PostingsToAccount(files_, 2, "6100").size(), 1u);
}

// The running total starts at the balance before the period, so the last
// one is the account's balance; the total line is whole, its sums under
// the amounts and the running totals.
TEST_F(InquiryJournalTest, TheRunningTotalEndsAtTheBalanceAndTheTotalLineIsWhole) {
  Append(5, "Rent for March", "030187", {{"6100", 1200}, {"1000", -1200}});
  Append(4, "Deposit", "031287", {{"1000", 300}, {"4000", -300}});
  const std::vector<AccountPosting> p = PostingsToAccount(files_, 2, "1000", 5000);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].runningTotal, 3800);
  EXPECT_DOUBLE_EQ(p[1].runningTotal, 4100);
  const std::string total = PostingsTotalLine(p, 5000);
  EXPECT_EQ(total, std::string(26, ' ') + "Total of 2 postings        $900.00-      $4,100.00 ");
  EXPECT_LE(total.size(), 78u);
  EXPECT_EQ(PostingsTotalLine({}, 5000).find("Total of 0 postings"), 26u);
  EXPECT_NE(PostingsTotalLine({}, 5000).find("$5,000.00"), std::string::npos) << "no postings: the balance stands";
  EXPECT_NE(PostingsTotalLine({p[0]}, 5000).find("Total of 1 posting "), std::string::npos);
}

TEST_F(InquiryJournalTest, ADamagedRecordIsReadAsFarAsItsEntriesGo) {
  Append(5, "Rent", "030187", {{"1000", -5}, {"6100", 5}});
  files_.ReadRecord(2, 1);
  uint8_t* r = files_.Buffer(2);
  PutInt16(r + 2, 7);  // seven entries claimed
  r[4 + 54] = 200;     // a second entry of 200 pairs would run past the record
  files_.WriteRecord(2, 1);
  const std::vector<AccountPosting> p = PostingsToAccount(files_, 2, "1000");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_DOUBLE_EQ(p[0].amount, -5);
}

}  // namespace
}  // namespace qm
