// The lookup windows and the number searches, in process; the screens at
// each key wait come from the scripted terminal's screen file.
#include "frame/lookups.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/ledger_test_util.h"
#include "formats/payroll_files.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {
namespace {

class LookupTest : public InProcessFrameTest {
 protected:
  Frame& Start(const std::string& keys) { return StartFrame(keys); }

  void Chart(int accounts) {
    std::vector<TestAccount> list;
    for (int k = 1; k <= accounts; ++k) list.push_back({std::to_string(1000 + k), "Account no. " + std::to_string(k)});
    env_.SetContents("/h/C/D/L.GL1", LedgerBytes(MakeHeader("X"), list, 0));
    frame_->files.OpenDataFile(1, kLedgerRecordLength, "C:\\D\\", "L.GL1", LockMode::kShared);
  }

  // For each screen written, the numbers the window lists, top to bottom
  // (lines inside the window that start with `prefix`).
  std::vector<std::vector<std::string>> Listed(const std::string& prefix) {
    std::vector<std::vector<std::string>> screens;
    std::istringstream in(Installation::Slurp(dir_ / "screens"));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("--- screen", 0) == 0) {
        screens.emplace_back();
        continue;
      }
      const std::string border = "\u2551 ";
      const size_t at = line.find(border + prefix);
      if (at != std::string::npos && !screens.empty()) screens.back().push_back(line.substr(at + border.size(), 10));
    }
    return screens;
  }
};

std::vector<std::string> Numbers(std::initializer_list<int> accounts) {
  std::vector<std::string> out;
  for (const int k : accounts) out.push_back(std::to_string(1000 + k) + "      ");
  return out;
}

TEST_F(LookupTest, NearTheStartOfTheChartTheWindowWrapsFromItsEnd) {
  Frame& f = Start("x<PGDN><PGUP><ESC>");
  Chart(20);
  const SearchResult search = LedgerFile(f.files, 1).FindAccount("0");
  ASSERT_FALSE(search.found);
  AccountLookup(f, "0", search);
  EXPECT_FALSE(f.lib.WindowOpen());
  const auto screens = Listed("10");
  ASSERT_EQ(screens.size(), 4u);
  // From the last account of the file into the first ones: nine records.
  EXPECT_EQ(screens[0], Numbers({20, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(screens[1], screens[0]);  // a typed character only waits again
  // Page forward: eleven more, below the first page, the window scrolling.
  EXPECT_EQ(screens[2].back(), Numbers({19})[0]);
  // Page back: 21 records back from the last one read (account 19) and
  // twelve records from there, below the window's top line, which stays.
  EXPECT_EQ(screens[3], Numbers({5, 19, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(LookupTest, AChartOfFiveRecordsStillCountsNineLines) {
  Frame& f = Start("<ENTER>");
  Chart(4);
  const SearchResult search = LedgerFile(f.files, 1).FindAccount("1003A");
  AccountLookup(f, "1003A", search);
  const auto screens = Listed("10");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].size(), 9u);
  EXPECT_EQ(screens[0], Numbers({2, 3, 4, 1, 2, 3, 4, 1, 2}));
}

TEST_F(LookupTest, AChartWithoutAccountsOnlyWaitsToBeClosed) {
  Frame& f = Start("<PGDN><F1>");
  Chart(0);
  AccountLookup(f, "1", LedgerFile(f.files, 1).FindAccount("1"));
  EXPECT_FALSE(f.lib.WindowOpen());
  EXPECT_EQ(terminal_->State().keyPosition, 2u);
}

void People(MemFileEnv& env, const std::string& path, int length, const Field& numberField, const Field& nameField,
            std::initializer_list<int> numbers) {
  std::vector<uint8_t> bytes;
  for (const int n : numbers) {
    std::vector<uint8_t> record(static_cast<size_t>(length), ' ');
    PutInt16(record.data() + numberField.offset, n);
    PutField(record.data(), nameField, "Person " + std::to_string(n));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  env.SetContents(path, bytes);
}

TEST_F(LookupTest, NumberSearchesAndThePersonWindow) {
  Frame& f = Start("<ESC>");
  People(env_, "/h/C/D/E.PR1", kEmployeeRecordLength, payroll_fields::kEmployeeNumber, payroll_fields::kEmployeeName,
         {3, 7, 10, 15, 32001});
  People(env_, "/h/C/D/V.AP1", kVendorRecordLength, payroll_fields::kVendorNumber, payroll_fields::kVendorName,
         {3, 27000});
  env_.SetContents("/h/C/D/E.PR5", std::vector<uint8_t>(5 * kDeductionRecordLength, 0));
  f.files.OpenDataFile(2, kEmployeeRecordLength, "C:\\D\\", "E.PR1", LockMode::kShared);
  f.files.OpenDataFile(4, kVendorRecordLength, "C:\\D\\", "V.AP1", LockMode::kShared);
  f.files.OpenDataFile(5, kDeductionRecordLength, "C:\\D\\", "E.PR5", LockMode::kShared);
  struct Case {
    double value;
    bool found;
    int record;
  } employees[] = {{3, true, 1},  {7, true, 2},      {10, true, 3},     {15, true, 4}, {8, false, 3},
                   {1, false, 1}, {32000, false, 5}, {32001, false, 0}, {0, false, 0}, {-3, false, 0}};
  for (const Case& c : employees) {
    const SearchResult r = FindEmployee(f, c.value);
    EXPECT_EQ(r.found, c.found) << c.value;
    if (c.found || c.record > 0) {
      EXPECT_EQ(r.record, c.record) << c.value;
    }
  }
  EXPECT_EQ(f.files.LastRecord(5), 4);  // the deduction history of the last one found
  EXPECT_TRUE(FindVendor(f, 3).found);
  EXPECT_FALSE(FindVendor(f, 27000).found);  // above the vendors' numbers: never searched
  EXPECT_EQ(FindVendor(f, 27000).record, 0);

  // The window lists employees from record 1, leaving out the filler.
  PersonLookup(f, PersonKind::kEmployee, 8, FindEmployee(f, 8));
  const auto screens = Listed("   ");
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_GE(screens[0].size(), 3u);
  EXPECT_TRUE(Installation::Slurp(dir_ / "screens").find("The employee number entered * 8        *") !=
              std::string::npos);
  EXPECT_TRUE(Installation::Slurp(dir_ / "screens").find("    3      Person 3") != std::string::npos);
  EXPECT_EQ(Installation::Slurp(dir_ / "screens").find("32001"), std::string::npos);
}

}  // namespace
}  // namespace qm
