/*
 * Runs imports end to end over an in-memory file system: statement text is parsed, planned and
 * appended, then the tests look at the resulting batch and sidecar. Importer carries that path,
 * with Plan opening the files and Write closing them, so a test that plans without writing closes
 * them itself. The cases cover line layout, duplicate marks from the sidecar and from the journal,
 * the line limit, and a crash at each operation counted in a clean run.
 */
#include "bankimport/batch_append.h"

#include <gtest/gtest.h>

#include "bankimport/file_slots.h"
#include "bankimport/import_files.h"
#include "bankimport/import_sidecar.h"
#include "bankimport/statement_rows.h"
#include "batch/posting_test_fixture.h"
#include "formats/journal_file.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

BankProfile Profile() {
  BankProfile p;
  p.name = "Test Bank";
  p.descriptionColumns = {2};
  p.amountColumn = 3;
  p.cashAccount = "1000";
  return p;
}

// The file names follow from designation and period: batch CAB.GL6, sidecar CAB.GLI and journal
// CAB0387.GL2, in the data directory.
ImportTarget Target() {
  ImportTarget t;
  t.designation = "AB";
  t.period = "0387";
  t.systemDate = "03/31/87";
  t.programPath = "C:\\QM\\";
  t.ledgerPath = "C:\\QM\\DATA\\";
  t.dataPath = "C:\\QM\\DATA\\";
  return t;
}

// One deposit, one withdrawal that falls to the suspense account and one that matches the OFFICE
// rule in Plan.
const char* kStatement =
    "Date,Description,Amount\n"
    "03/02/1987,COUNTER DEPOSIT,1200.00\n"
    "03/05/1987,7-ELEVEN 2231,-7.99\n"
    "03/09/1987,OFFICE DEPOT,-45.99\n";

// Reads `csv`, plans it for client AB over `env` and, with `write`, appends
// it; returns the plan.
struct Importer {
  explicit Importer(FileEnv& on) : drives(on, "/h"), files(drives, 0) {}

  ImportPlan Plan(const std::string& csv) {
    const StatementRead read = ReadStatement(csv, Profile());
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(OpenImportFiles(files, Target()), "");
    const RulesRead rules = ParseOffsetRules("suspense 3000\n\"OFFICE\" account 6100\n");
    return PlanImport(files, Target(), "Test Bank", "1000", read.rows, rules.rules);
  }
  // Closes the files only when the append succeeds; an exception passes CloseImportFiles by.
  AppendResult Write(const ImportPlan& plan) {
    const AppendResult r = AppendImport(files, Target(), plan);
    CloseImportFiles(files);
    return r;
  }

  DriveMap drives;
  RecordFiles files;
};

std::vector<bool> Marks(const ImportPlan& plan) {
  std::vector<bool> marks;
  for (const PlannedRow& r : plan.rows) marks.push_back(r.duplicate);
  return marks;
}

TEST(BatchAppendTest, EachRowIsTwoLinesOfOneEntryNeverACheckLine) {
  PostingFixture x;
  x.Batch({TestLine(5, "TYPED BY HAND", "6100", 10), TestLine(5, "TYPED BY HAND", "1000", -10)});
  Importer in(x.env);
  const AppendResult r = in.Write(in.Plan(kStatement));
  EXPECT_EQ(r.firstLine, 3);
  EXPECT_EQ(r.lines, 6);
  const std::vector<uint8_t> batch = x.File("CAB.GL6");
  ASSERT_EQ(batch.size(), 9u * 60);  // 8 lines and the end marker
  EXPECT_EQ(batch[8 * 60], kEndMarkerByte);
  EXPECT_EQ(batch[8 * 60 + 1], kEndMarkerByte);
  const BatchLine cash = x.Line(5), offset = x.Line(6);
  EXPECT_EQ(cash.Source(), kSourceJournal);
  EXPECT_EQ(cash.Description(), "7-ELEVEN 2231           ");
  EXPECT_EQ(cash.Reference(), 0);
  EXPECT_EQ(cash.LineAccount(), "1000      ");
  EXPECT_EQ(cash.Amount(), -7.99);
  EXPECT_EQ(offset.LineAccount(), "3000      ");  // the suspense account
  EXPECT_EQ(offset.Amount(), 7.99);
  EXPECT_TRUE(cash.SameEntryAs(offset));
  EXPECT_FALSE(offset.SameEntryAs(x.Line(7)));
  EXPECT_EQ(x.Line(3).Source(), kSourceCashReceipt);
  EXPECT_EQ(x.Line(8).LineAccount(), "6100      ");
  for (int n = 3; n <= 8; ++n) EXPECT_EQ(x.Line(n).Posted(), 'N');
  EXPECT_EQ(x.File("CAB.GLI").size(), 3u * kSidecarRecordLength);
  EXPECT_FALSE(x.env.Exists("/h/C/QM/DATA/CAB.GLP"));
}

TEST(BatchAppendTest, OnlyTheSurplusOfEarlierImportsIsADuplicate) {
  PostingFixture x;
  // The extra OFFICE DEPOT row equals the last statement row in date, text and amount.
  const std::string twoEqual = std::string(kStatement) + "03/09/1987,OFFICE DEPOT,-45.99\n";
  {
    Importer in(x.env);
    const ImportPlan plan = in.Plan(twoEqual);
    EXPECT_EQ(Marks(plan), (std::vector<bool>{false, false, false, false}));  // two genuine equal rows both stay
    in.Write(plan);
  }
  {
    // An overlapping second download: the earlier rows are duplicates, the
    // one new row is not.
    Importer in(x.env);
    const ImportPlan plan = in.Plan(twoEqual + "03/20/1987,OFFICE DEPOT,-45.99\n");
    // The sidecar holds both equal rows of the 9th, so both are marked; the row of the 20th has
    // another date and stays clear.
    EXPECT_EQ(Marks(plan), (std::vector<bool>{true, true, true, true, false}));
    CloseImportFiles(in.files);
  }
  {
    // A third equal purchase on the 9th is one more than came in before.
    Importer in(x.env);
    const ImportPlan plan = in.Plan(twoEqual + "03/09/1987,OFFICE DEPOT,-45.99\n");
    // The sidecar's count of two covers two of the three equal rows, leaving the last unmarked.
    EXPECT_EQ(Marks(plan), (std::vector<bool>{true, true, true, true, false}));
    CloseImportFiles(in.files);
  }
}

TEST(BatchAppendTest, ThePeriodsJournalCountsWhenTheSidecarIsGone) {
  PostingFixture x;
  {
    DriveMap drives(x.env, "/h");
    RecordFiles files(drives, 0);
    files.OpenDataFile(kJournalFile, kJournalRecordLength, "C:\\QM\\DATA\\", "CAB0387.GL2", LockMode::kShared);
    // A journal entry for the second statement row: same date, padded description and cash amount.
    // Nothing was imported before, so the mark can come only from here.
    JournalEntry entry(kSourceJournal, "7-ELEVEN 2231           ", "030587");
    entry.AddPair("1000      ", -7.99);
    entry.AddPair("3000      ", 7.99);
    AppendJournalEntry(files, kJournalFile, entry.Bytes());
    files.CloseDataFile(0);
  }
  Importer in(x.env);
  EXPECT_EQ(Marks(in.Plan(kStatement)), (std::vector<bool>{false, true, false}));
  CloseImportFiles(in.files);
}

TEST(BatchAppendTest, AFullBatchIsRefusedWithNothingWritten) {
  PostingFixture x;
  // 994 lines plus the statement's 6 would be 1000, one past the limit.
  x.Batch(std::vector<BatchLine>(kLargestBatchLine - 5, TestLine(5, "X", "6100", 0)));
  const std::vector<uint8_t> before = x.File("CAB.GL6");
  Importer in(x.env);
  const ImportPlan plan = in.Plan(kStatement);
  try {
    in.Write(plan);
    FAIL() << "a full batch was written";
  } catch (const ImportRefused& e) {
    EXPECT_NE(std::string(e.what()).find("would pass line 999"), std::string::npos) << e.what();
  }
  // Write threw before its own close, so the files are still open here.
  CloseImportFiles(in.files);
  EXPECT_EQ(x.File("CAB.GL6"), before);
  EXPECT_TRUE(x.File("CAB.GLI").empty());
}

// A crash at every write of the append: once the files are recovered as
// the next program to open the batch recovers them, the batch and the
// sidecar are both as they were or both hold every new row.
TEST(BatchAppendTest, ACrashAtAnyWriteLeavesTheBatchAsItWasOrWhole) {
  const std::vector<BatchLine> old = {TestLine(5, "TYPED", "6100", 10), TestLine(5, "TYPED", "1000", -10)};
  PostingFixture clean;
  clean.Batch(old);
  const std::vector<uint8_t> before = clean.File("CAB.GL6");
  // A run without faults gives the number of operations to crash at and the finished files to
  // compare with.
  FaultFileEnv counter(clean.env);
  {
    Importer in(counter);
    const ImportPlan plan = in.Plan(kStatement);
    // Taken after planning, so the later check shows that the append itself does counted
    // operations.
    const long opened = counter.operations();
    in.Write(plan);
    EXPECT_GT(counter.operations(), opened);
  }
  const std::vector<uint8_t> after = clean.File("CAB.GL6");
  const std::vector<uint8_t> sidecar = clean.File("CAB.GLI");
  int whole = 0, untouched = 0;
  // The count includes opening and planning, so the early crashes hit before the append begins.
  for (long n = 1; n <= counter.operations(); ++n) {
    PostingFixture x;
    x.Batch(old);
    FaultFileEnv faulty(x.env);
    faulty.CrashAt(n);
    try {
      Importer in(faulty);
      in.Write(in.Plan(kStatement));
    } catch (const SimulatedCrash&) {
    }
    x.env.Crash();
    {
      DriveMap drives(x.env, "/h");
      RecordFiles files(drives, 0);
      // Recovery runs on x.env itself, not through the faulty layer, so no planned crash
      // interrupts it.
      RecordTransaction(files, "C:\\QM\\DATA\\", "CAB.GLP").Recover(5);
    }
    const std::vector<uint8_t> batch = x.File("CAB.GL6");
    // The batch decides which outcome the sidecar must match; a batch in neither state fails.
    if (batch == after) {
      ++whole;
      EXPECT_EQ(x.File("CAB.GLI"), sidecar) << "crash at " << n;
    } else {
      ++untouched;
      EXPECT_EQ(batch, before) << "crash at " << n;
      EXPECT_TRUE(x.File("CAB.GLI").empty()) << "crash at " << n;
    }
  }
  // Both outcomes must turn up, or the loop would not have crossed the point where the import
  // takes hold.
  EXPECT_GT(whole, 0);
  EXPECT_GT(untouched, 0);
}

}  // namespace
}  // namespace qm
