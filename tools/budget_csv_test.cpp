/*
 * Exercises the budget export on an in-memory file system. The fixture writes one small ledger,
 * and each test adds the budget file it needs as raw records, then compares the whole CSV text or
 * expects a BudgetExportError.
 */
#include "tools/budget_csv.h"

#include <gtest/gtest.h>

#include "formats/budget_file.h"
#include "formats/ledger_test_util.h"
#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

class BudgetCsvTest : public ::testing::Test {
 protected:
  BudgetCsvTest() {
    LedgerHeader header = MakeHeader("Acme Supply");
    // A year ending in June makes July the first month column, so a mix-up of fiscal and calendar
    // months would show in the header row.
    header.SetFiscalYearEndMonth(6);
    env_.SetContents("/d/CAB0387.GL1", LedgerBytes(header, {{"4000", "Sales"}}, 1));
  }
  // The records are joined in the order given, without sorting, so that a test can write a file
  // that is out of order.
  void Budgets(const std::vector<BudgetRecord>& budgets, const std::string& name = "/d/CAB.GL9") {
    std::vector<uint8_t> bytes;
    for (const BudgetRecord& b : budgets) bytes.insert(bytes.end(), b.bytes.begin(), b.bytes.end());
    env_.SetContents(name, bytes);
  }
  MemFileEnv env_;
};

TEST_F(BudgetCsvTest, OneLinePerBudgetWithTheFiscalMonths) {
  BudgetRecord sales = BudgetRecord::New("4000", "Sales, \"Hardware\"", " 5");
  for (int m = 1; m <= 12; ++m) sales.SetMonthBudget(m, m * 100);
  // A third has no finite decimal, so this checks that the shortest text that reads back exactly
  // is printed.
  sales.SetMonthBudget(2, -1000.0 / 3);
  // Byte 82 is an e with an acute accent in CP437 and must come out as the two UTF-8 bytes C3 A9.
  BudgetRecord cafe = BudgetRecord::New("4500", "Caf\x82", "50");
  // The marker is a full copy of a real budget except for its account, so only the account can
  // keep it out of the CSV.
  BudgetRecord marker = cafe;
  marker.SetBudgetAccount(kDeletedBudgetAccount);
  // Copied from a DOS disk, the file's name may be in small letters.
  Budgets({sales, cafe, marker}, "/d/cab.gl9");
  EXPECT_EQ(BudgetFileForLedger(env_, "/d/CAB0387.GL1"), "/d/cab.gl9");
  EXPECT_EQ(ExportBudgetsFile(env_, "/d/CAB0387.GL1"),
            "Account Number,Account Name,F/S Line,July,August,September,October,November,December,January,"
            "February,March,April,May,June\n"
            "4000,\"Sales, \"\"Hardware\"\"\",5,100,-333.3333333333333,300,400,500,600,700,800,900,1000,1100,1200\n"
            "4500,Caf\xC3\xA9,50,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

TEST_F(BudgetCsvTest, RefusesWhatIsNotThere) {
  EXPECT_THROW(ExportBudgetsFile(env_, "/d/CAB0387.GL1"), BudgetExportError) << "no budget file";
  EXPECT_THROW(ExportBudgetsFile(env_, "/d/CAB0487.GL1"), BudgetExportError) << "no ledger";
  // The file exists, so the refusal must come from its name and not from a missing ledger.
  env_.SetContents("/d/LEDGER.DAT", {});
  EXPECT_THROW(ExportBudgetsFile(env_, "/d/LEDGER.DAT"), BudgetExportError) << "not a ledger's name";
  Budgets({BudgetRecord::New("5000", "B", ""), BudgetRecord::New("4000", "A", "")});
  try {
    ExportBudgetsFile(env_, "/d/CAB0387.GL1");
    // Reached only when the export did not throw; without it the test would pass silently.
    ADD_FAILURE() << "a file out of order was exported";
  } catch (const BudgetExportError& e) {
    EXPECT_NE(std::string(e.what()).find("out of order"), std::string::npos) << e.what();
  }
  // A designation of one character, and no budget file in the directory: the name is still formed,
  // in upper case.
  EXPECT_EQ(BudgetFileForLedger(env_, "/d/C10387.GL1"), "/d/C1.GL9");
}

}  // namespace
}  // namespace qm
