/*
 * Checks the period arithmetic on plain strings, then reads ledgers from an in-memory file system.
 * Three months of one client cover the outcomes: a good file, a cut one and none at all. The
 * directory /h/C stands for drive C: through the DriveMap.
 */
#include "statements/month_ledgers.h"

#include <gtest/gtest.h>

#include "formats/ledger_test_util.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

TEST(MonthLedgers, PeriodsOfTheFiscalYearAndAYearBack) {
  EXPECT_EQ(SamePeriodLastYear("0386"), "0385");
  EXPECT_EQ(SamePeriodLastYear("1200"), "1299");
  EXPECT_EQ(FiscalYearPeriods("0387", 12), (std::vector<std::string>{"0187", "0287", "0387"}));
  // A June year end puts the start in the previous calendar year, so the list crosses from 1286 to
  // 0187.
  EXPECT_EQ(FiscalYearPeriods("0287", 6),
            (std::vector<std::string>{"0786", "0886", "0986", "1086", "1186", "1286", "0187", "0287"}));
  // The first month of a fiscal year yields itself alone.
  EXPECT_EQ(FiscalYearPeriods("0787", 6), (std::vector<std::string>{"0787"}));
  // Crossing back from year 00 must give 99, and the closing month must give all twelve periods.
  EXPECT_EQ(FiscalYearPeriods("0600", 6).front(), "0799");
  EXPECT_EQ(FiscalYearPeriods("0600", 6).size(), 12u);
}

TEST(MonthLedgers, AMissingOrDamagedLedgerIsAbsentAndNamed) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/QM/DATA");
  env.SetContents("/h/C/QM/DATA/CAB0386.GL1",
                  LedgerBytes(MakeHeader("Acme Supply"), {{"1000", "Cash", 5000}, {"3000", "Capital", -5000}}, 3));
  std::vector<uint8_t> damaged =
      LedgerBytes(MakeHeader("Acme Supply"), {{"1000", "Cash", 5000}, {"3000", "Capital", -5000}}, 3);
  damaged.resize(damaged.size() - 7);  // a partial last record
  env.SetContents("/h/C/QM/DATA/CAB0286.GL1", damaged);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  StatementPlace place;
  place.dataPath = "C:\\QM\\DATA\\";
  place.designation = "AB";

  const MonthLedger march = ReadMonthLedger(files, place, "0386");
  // Stops here on failure, since accounts[1] is read below.
  ASSERT_TRUE(march.present) << march.problem;
  ASSERT_EQ(march.accounts.size(), 2u);
  EXPECT_DOUBLE_EQ(march.accounts[1].Balance(), -5000);
  EXPECT_EQ(march.header.CompanyName(), "Acme Supply");

  const MonthLedger february = ReadMonthLedger(files, place, "0286");
  EXPECT_FALSE(february.present);
  EXPECT_TRUE(february.accounts.empty());
  // Looks for one word only, so the rest of the damage text may change freely.
  EXPECT_NE(february.problem.find("record"), std::string::npos) << february.problem;

  const MonthLedger january = ReadMonthLedger(files, place, "0186");
  EXPECT_FALSE(january.present);
  EXPECT_EQ(january.fileName, "CAB0186.GL1");
  EXPECT_EQ(january.problem, "no ledger");
}

}  // namespace
}  // namespace qm
