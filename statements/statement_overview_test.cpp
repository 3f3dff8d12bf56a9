/*
 * Tests the overview at two levels: the section sums on accounts built in memory, and the whole
 * run from ledger files to the laid-out report on an in-memory drive. The accounts of kBalanced
 * serve all the tests, directly or through Ledger, which makes the bytes of a ledger file from
 * them. Its totals, such as assets of 7,000, are behind the expected numbers, so a change to one
 * account means working those out again.
 */
#include "statements/statement_overview.h"

#include <gtest/gtest.h>

#include "formats/ledger_test_util.h"
#include "formats/report_file.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"
#include "statements/file_slots.h"

namespace qm {
namespace {

// One account in the ledger's own signs, debits positive and credits negative: its number, F/S
// line, activity of the period and balance to date.
struct Line {
  const char* number;
  int fs;
  double activity;
  double balance;
};

// Balances and activities that sum to 0: assets 7,000, liabilities 1,500,
// capital 4,000, this month's sales 1,000 against costs of 600, the year's
// 4,000 against 2,500.
const std::vector<Line> kBalanced = {
    {"1000", 1, 100, 5000}, {"1500", 12, 0, 2000},      {"2000", 20, -30, -1500},
    {"3000", 40, 0, -4000}, {"4000", 50, -1000, -4000}, {"5000", 60, 930, 2500},
};

// The bytes of a whole ledger file: header, one record per line, then an empty slot.
std::vector<uint8_t> Ledger(const std::string& company, const std::vector<Line>& lines) {
  LedgerHeader header = MakeHeader(company);
  // The header is record 1, so six accounts end at record 7.
  header.SetLastRecordInUse(static_cast<int>(lines.size()) + 1);
  std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
  for (const Line& l : lines) {
    AccountRecord a = MakeAccount({l.number, std::string("Account ") + l.number, l.balance, std::to_string(l.fs)});
    a.SetPeriodActivity(l.activity);
    bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
  }
  // A slot past the last record in use: the file has 8 records while the header says 7, so a
  // reader has to follow the header as well as the file's length.
  const AccountRecord empty = AccountRecord::EmptySlot();
  bytes.insert(bytes.end(), empty.bytes.begin(), empty.bytes.end());
  return bytes;
}

// The same accounts as records in memory, for testing the sums without any file.
std::vector<AccountRecord> Accounts(const std::vector<Line>& lines) {
  std::vector<AccountRecord> accounts;
  for (const Line& l : lines) {
    AccountRecord a = MakeAccount({l.number, "", l.balance, std::to_string(l.fs)});
    a.SetPeriodActivity(l.activity);
    accounts.push_back(a);
  }
  return accounts;
}

// In the second case the capital of 4,000 moves to liabilities, 1,500 + 4,000 = 5,500, and equity
// keeps just the net income of 1,500. Costs counted as income bring the month's income to 1,000 -
// 930 = 70 and the year's to 4,000 - 2,500 = 1,500. Net income is the same in both cases, since it
// sums income and expenses alike.
TEST(StatementOverviewTest, FiguresBySectionsOfTheRuleOrTheInstallationsFile) {
  const struct {
    const char* sections;
    OverviewFigures expected;
  } kCases[] = {
      // Equity carries the year's net income: 4,000 + (4,000 - 2,500).
      {"", {7000, 1500, 5500, 1000, 70, 4000, 1500}},
      // The capital counted with the liabilities, the costs as income.
      {"40 Liabilities\n60 Income\n", {7000, 5500, 1500, 70, 70, 1500, 1500}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sections);
    const OverviewFigures f = OverviewFiguresOf(MakeHeader("Co"), Accounts(kBalanced), ParseFsSectionRules(c.sections));
    EXPECT_DOUBLE_EQ(f.assets, c.expected.assets);
    EXPECT_DOUBLE_EQ(f.liabilities, c.expected.liabilities);
    EXPECT_DOUBLE_EQ(f.equity, c.expected.equity);
    EXPECT_DOUBLE_EQ(f.monthIncome, c.expected.monthIncome);
    EXPECT_DOUBLE_EQ(f.monthNetIncome, c.expected.monthNetIncome);
    EXPECT_DOUBLE_EQ(f.yearIncome, c.expected.yearIncome);
    EXPECT_DOUBLE_EQ(f.yearNetIncome, c.expected.yearNetIncome);
  }
}

class OverviewFilesTest : public ::testing::Test {
 protected:
  // Drive C: lies under "/h/C" in the memory environment, so the DOS path given to place_ and the
  // directory that Put writes to are the same.
  OverviewFilesTest() : drives_(env_, "/h"), files_(drives_, 0) {
    env_.MakeDirectories("/h/C/QM/DATA");
    place_.dataPath = "C:\\QM\\DATA\\";
    place_.systemPath = "C:\\QM\\";
    place_.period = "0326";
  }
  void Put(const std::string& name, std::vector<uint8_t> bytes) { env_.SetContents("/h/C/QM/DATA/" + name, bytes); }
  std::vector<ClientOverview> Overview(const std::vector<RegisteredClient>& clients) {
    return OverviewOfClients(files_, kStatementFile, place_, clients, {});
  }

  // Declared in the order of use: drives_ is built on env_ and files_ on drives_, and members are
  // constructed in the order of their declaration.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
  StatementPlace place_;
};

// Five clients, each ending differently: balanced, not footing, out of balance, without a ledger,
// and with a damaged one. The last two must still give a line and must not stop the run.
TEST_F(OverviewFilesTest, EachClientsVerdictAndTheRunGoesOnPastTheBadOnes) {
  Put("COK0326.GL1", Ledger("Balanced Co", kBalanced));
  // A report file of one line, the cash: every other account is on no line.
  Put("CNF0326.GL1", Ledger("Unfooted Co", kBalanced));
  ReportLineRecord cash = ReportLineRecord::Blank(1, 1, kLineFsRange);
  cash.SetText(report_fields::kData, "1");
  Put(ReportFileName("C", "NF"), std::vector<uint8_t>(cash.bytes.begin(), cash.bytes.end()));
  std::vector<Line> unbalanced = kBalanced;
  // Raises one side alone, so the ledger is out by 12.50 and its assets come to 7,012.50.
  unbalanced[0].balance += 12.50;
  Put("COB0326.GL1", Ledger("Unbalanced Co", unbalanced));
  std::vector<uint8_t> damaged = Ledger("Damaged Co", kBalanced);
  // Cuts into the last record, so the file no longer holds a whole number of records.
  damaged.resize(damaged.size() - 9);
  Put("CDM0326.GL1", damaged);

  const std::vector<ClientOverview> overview =
      Overview({{"OK", "Register OK"}, {"NF", ""}, {"OB", ""}, {"NL", "No Ledger Inc"}, {"DM", "Damaged Register"}});
  // The first client has a register name too, but the company in its ledger wins; the last two
  // show the register's name because no ledger could be used.
  ASSERT_EQ(overview.size(), 5u);
  const struct {
    const char* name;
    bool figures;
    bool ok;
    const char* verdict;
  } kExpected[] = {
      {"Balanced Co", true, true, "ok"},
      {"Unfooted Co", true, false, "does not foot: 5 accounts on no line; out of balance by 5,000.00"},
      {"Unbalanced Co", true, false, "out of balance by 12.50"},
      {"No Ledger Inc", false, false, "no ledger for 0326"},
      {"Damaged Register", false, false, "CDM0326.GL1 is damaged: "},
  };
  for (size_t k = 0; k < overview.size(); ++k) {
    const ClientOverview& c = overview[k];
    SCOPED_TRACE(c.designation);
    EXPECT_EQ(c.name, kExpected[k].name);
    EXPECT_EQ(c.figures.has_value(), kExpected[k].figures);
    EXPECT_EQ(c.ok, kExpected[k].ok);
    // Compares the beginning only, since the verdict for the damaged file goes on with details.
    EXPECT_EQ(c.verdict.rfind(kExpected[k].verdict, 0), 0u) << c.verdict;
  }
  EXPECT_DOUBLE_EQ(overview[0].figures->assets, 7000);
  EXPECT_DOUBLE_EQ(overview[2].figures->assets, 7012.50);
  EXPECT_NE(overview[4].verdict.find("record"), std::string::npos) << overview[4].verdict;

  // Printed: a line per client, the total of the three with figures.
  const OverviewReport report = LayOutOverview(overview, "0326", "03/15/26");
  // Five clients, the rule and the total.
  ASSERT_EQ(report.lines.size(), 7u);
  EXPECT_NE(report.headings[0].find("March 31, 2026"), std::string::npos);
  EXPECT_NE(report.headings[0].find("03/15/26"), std::string::npos);
  // The blank figures must still fill their seven columns of 15, so the two blanks before the
  // verdict start at offset 140.
  EXPECT_EQ(report.lines[3].find("  no ledger for 0326"), 35 + 7 * 15u) << report.lines[3];
  EXPECT_EQ(report.lines.back().rfind("     Total", 0), 0u) << report.lines.back();
  // 7,000 + 7,000 + 7,012.50; the two clients without figures add nothing.
  EXPECT_NE(report.lines.back().find("21,012.50"), std::string::npos) << report.lines.back();
  EXPECT_NE(report.lines.back().find("5 clients, 1 ok"), std::string::npos) << report.lines.back();
  EXPECT_GT(report.width, 132);
}

// Many clients read one after another under the same file number, with no register names, so that
// each name has to come from its ledger.
TEST_F(OverviewFilesTest, SeventyFiveClientsEachOnALineAndTotalled) {
  std::vector<RegisteredClient> clients;
  for (int k = 0; k < 75; ++k) {
    // A letter for the tens and a digit for the units: 0 gives "A0" and 74 gives "H4", so all 75
    // differ.
    const std::string designation = {static_cast<char>('A' + k / 10), static_cast<char>('0' + k % 10)};
    Put("C" + designation + "0326.GL1", Ledger("Client " + designation, kBalanced));
    clients.push_back({designation, ""});
  }
  const std::vector<ClientOverview> overview = Overview(clients);
  ASSERT_EQ(overview.size(), 75u);
  for (const ClientOverview& c : overview) EXPECT_EQ(c.verdict, "ok") << c.designation;
  const OverviewReport report = LayOutOverview(overview, "0326", "03/15/26");
  // 75 clients, the rule and the total, which puts the last client at index 74.
  ASSERT_EQ(report.lines.size(), 77u);
  EXPECT_NE(report.lines[74].find("Client H4"), std::string::npos);
  EXPECT_NE(report.lines.back().find("525,000.00"), std::string::npos) << report.lines.back();  // 75 x 7,000
  EXPECT_NE(report.lines.back().find("75 clients, 75 ok"), std::string::npos);
}

}  // namespace
}  // namespace qm
