// The posting journal exported for ledger-cli: read back by ledger itself,
// every account's balance equals its period activity in the ledger.
#include "tools/journal_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "batch/posting.h"
#include "batch/posting_test_fixture.h"
#include "formats/journal_file.h"
#include "frame/program_harness.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

std::string Export(PostingFixture& x) {
  DriveMap drives(x.env, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, kJournalRecordLength, "C:\\QM\\DATA\\", "CAB0387.GL2", 1, OpenMode::kReadOnly);
  std::ostringstream out;
  ExportJournal(files, 1, out);
  return out.str();
}

void PostBatch(PostingFixture& x, bool tinyLines) {
  std::vector<BatchLine> lines = {TestLine(kSourceJournal, "Rent", "6100", 100),
                                  TestLine(kSourceJournal, "Rent", "1000", -100),
                                  TestLine(kSourceCheck, " 12/Person 12", "2000", 50.25, 1001),
                                  TestLine(kSourceCheck, "Check 1001", "1000", -50.25, 1001)};
  if (tinyLines) {
    lines.push_back(TestLine(kSourceJournal, "Tiny", "6100", 0.005));
    lines.push_back(TestLine(kSourceJournal, "Tiny", "1000", -0.005));
  }
  x.Batch(lines);
  Frame& f = x.Start(x.env, "N<ENTER>N<ENTER><ENTER>");
  UpdateLedger(f, x.context);
  f.files.CloseDataFile(0);
}

TEST(JournalExport, TransactionsWithCodesAndVirtualPostings) {
  PostingFixture x;
  PostBatch(x, true);
  const std::string text = Export(x);
  EXPECT_NE(text.find("1987/03/15 Rent\n    (6100)  100.00\n    (1000)  -100.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("1987/03/15 (1001) 12/Person 12\n    (2000)  50.25\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tiny"), std::string::npos);  // below 0.008: no journal pair
}

TEST(JournalExport, LedgerCliBalancesEqualThePeriodActivity) {
  if (std::system("ledger --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ledger-cli is not installed";
  PostingFixture x;
  PostBatch(x, false);
  TestDir dir;
  const std::string journal = dir / "journal.ledger";
  const std::string balances = dir / "balances.txt";
  FILE* out = std::fopen(journal.c_str(), "w");
  const std::string text = Export(x);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  const std::string command = "ledger -f " + journal +
                              " bal --flat --no-total --format '%(account)\\t%(quantity(scrub(display_total)))\\n' > " +
                              balances;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::map<std::string, double> reported;
  std::istringstream in(Installation::Slurp(balances));
  for (std::string account, amount; std::getline(in, account, '\t') && std::getline(in, amount);)
    reported[account] = std::atof(amount.c_str());
  int accounts = 0;
  for (int r = 2; r <= 7; ++r) {
    const AccountRecord a = x.Account(r);
    std::string number = a.AccountNumber();
    number.erase(number.find_last_not_of(' ') + 1);
    const double activity = a.PeriodActivity();
    EXPECT_NEAR(reported[number], activity, 1e-9) << number;
    accounts += activity != 0 ? 1 : 0;
  }
  EXPECT_EQ(accounts, 3);
}

}  // namespace
}  // namespace qm
