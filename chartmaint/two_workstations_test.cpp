// One workstation adds an account while another posts: the posting waits
// for the chart's exclusive lock, then opens the ledger again and posts to
// the new chart, every line to its own account.
#include <gtest/gtest.h>

#include "batch/posting.h"
#include "batch/posting_test_fixture.h"
#include "chartmaint/chart_store.h"
#include "qmlib/os/lock_protocol.h"

namespace qm {
namespace {

// The posting workstation's error trap: at each refused lock the chart
// workstation goes on with its work (`next`, told the refusal's number),
// then the posting tries again.
class OtherWorkstationGoesOn : public ErrorTrap {
 public:
  explicit OtherWorkstationGoesOn(std::function<void(int)> next) : next_(std::move(next)) {}
  ErrorChoice Handle(const RunTimeError& error, std::string_view) override {
    EXPECT_EQ(error.number(), kErrFileLocked);
    next_(++refusals_);
    return ErrorChoice::kRetry;
  }
  int refusals() const { return refusals_; }

 private:
  std::function<void(int)> next_;
  int refusals_ = 0;
};

TEST(TwoWorkstationsTest, APostingWaitingForTheChartPostsToTheNewChart) {
  PostingFixture x;
  x.Batch({TestLine(kSourceJournal, "Rent", "6100", 100), TestLine(kSourceJournal, "Rent", "1000", -100)});

  // Workstation 1 holds the ledger exclusively to add 1500 before 2000.
  DriveMap drives(x.env, "/h");
  Session session = Session::Create("/h/S/S2.SES");
  ScriptedTerminal terminal({}, TerminalState{}, "");
  Library lib(session, x.env, terminal);
  ProgramDefinition program;
  Frame chart(lib, drives, program);
  chart.files.SetShareMode(1);
  chart.ShareMode = 1;
  chart.DataPath[0] = "C:\\QM\\";
  for (size_t k = 1; k <= 10; ++k) chart.DataPath[k] = "C:\\QM\\DATA\\";
  chart.Designation = "AB";
  chart.CurrentPeriod = "0387";
  chart.ClientState = 2;
  ChartStore store(chart);
  store.Open();
  std::optional<ChartImage> image = store.BeginChange();
  ASSERT_TRUE(image.has_value());

  // Workstation 2 posts meanwhile.
  Frame& posting = x.Start(x.env, "N<ENTER><ENTER>N<ENTER><ENTER>", 1);
  // The posting opens the ledger more than once; each time it waited, the
  // chart had been replaced: 1500 added at the first refusal (and a second
  // change begun at once), 1600 at the second.  A posting that kept the
  // file it had opened before waiting would post to a ledger no name
  // stands for any more.
  OtherWorkstationGoesOn trap([&](int refusal) {
    if (refusal == 1) {
      const AccountRecord added = NewAccountRecord("1500", "Prepaid Rent", " 2", 'D');
      image->Insert(added);
      ASSERT_TRUE(store.Commit(*image, ChangeAction::kAdded, added, nullptr));
      image = store.BeginChange();
      ASSERT_TRUE(image.has_value());
    } else if (refusal == 2) {
      const AccountRecord added = NewAccountRecord("1600", "Prepaid Insurance", " 2", 'D');
      image->Insert(added);
      ASSERT_TRUE(store.Commit(*image, ChangeAction::kAdded, added, nullptr));
      chart.files.CloseDataFile(0);
    }
  });
  posting.files.SetErrorTrap(&trap);
  UpdateLedger(posting, x.context);
  posting.files.CloseDataFile(0);
  EXPECT_GE(trap.refusals(), 2);

  // Records 2.. are now 1000 1500 1600 2000 2100 3000 6000 6100.
  EXPECT_EQ(x.Account(3).AccountNumber(), PadText("1500", 10));
  EXPECT_EQ(x.Account(4).AccountNumber(), PadText("1600", 10));
  EXPECT_DOUBLE_EQ(x.Account(2).Balance(), 5000 - 100);
  EXPECT_DOUBLE_EQ(x.Account(3).Balance(), 0);
  EXPECT_EQ(x.Account(9).AccountNumber(), PadText("6100", 10));
  EXPECT_DOUBLE_EQ(x.Account(9).Balance(), 100);
  EXPECT_EQ(x.Line(1).Posted(), 'Y');
  EXPECT_EQ(x.Line(2).Posted(), 'Y');
}

}  // namespace
}  // namespace qm
