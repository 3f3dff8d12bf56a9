/*
 * Builds demo installations for chosen dates and checks the resulting files against each other:
 * ledgers against the register, payroll, budget and closing accounts against the chart, and
 * statements against the balances. Most tests write into an in-memory file environment and read
 * the result either as raw bytes by host path or as records through the drive map. The payroll,
 * report and budget tests decode records straight from the bytes, so positions there are worked
 * out from record lengths. The last two tests instead run the gltool program through the shell on
 * a real directory and judge its exit codes and output.
 */
#include "tools/demo_installation.h"

#include "clients/start_ledger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "clients/start_ledger.h"
#include "consolidation/entity_file.h"
#include "formats/budget_file.h"
#include "formats/closing_file.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/fs_line_file.h"
#include "formats/payroll_files.h"
#include "formats/report_file.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

constexpr const char* kHome = "/h";
constexpr const char* kData = "/h/C/QM/DATA/";
// In register order, which the register test relies on when it matches entry k to register record
// k + 2.
const std::string kDesignations[] = {"MF", "PP", "RT"};

// A demo built in memory, read through the record layer.
class Installation {
 public:
  Installation() : drives_(env_, kHome), files_(drives_, 0) {}

  // Passes no force, so a second Build on the same object throws DemoError. Tests that go through
  // several dates make a new Installation for each one or call WriteDemoInstallation with force.
  void Build(const std::string& date) { WriteDemoInstallation(env_, kHome, {.date = date}); }

  // Accounts of a client's ledger as the programs read it.
  std::vector<AccountRecord> Accounts(const std::string& name, LedgerHeader* header = nullptr) {
    // Takes file number 1 for the length of the call, so a caller must not hold number 1 open.
    // Tests that keep another file open beside it use 2 or 3.
    files_.OpenDataFile(1, kLedgerRecordLength, std::string(kDemoDataPath), name, LockMode::kShared,
                        OpenMode::kReadOnly);
    LedgerFile ledger(files_, 1);
    // The header has to be read here, while the file is open; the caller gets a copy that outlasts
    // the close.
    if (header != nullptr) *header = ledger.ReadHeader();
    std::vector<AccountRecord> accounts;
    ledger.ForEachAccount([&](int, const AccountRecord& a) { accounts.push_back(a); });
    files_.CloseDataFile(1);
    return accounts;
  }

  std::vector<uint8_t> File(const std::string& path) { return env_.Contents(path); }

 protected:
  // The order of these three matters: members are constructed in the order declared, and drives_
  // takes env_ while files_ takes drives_.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

// The test framework constructs a new fixture for each test, so every TEST_F starts with an empty
// file environment and no installation from an earlier test.
class DemoTest : public Installation, public ::testing::Test {};

TEST(DemoInstallation, EveryLedgerIsARealisticBalancedChart) {
  // The dates cover both fiscal year ends. 07/01/26 is the first day of the December half: as text
  // it sorts after "07", being longer with the same start, so the comparison below gives 12, while
  // "03/15/26" sorts before it and gives 6.
  for (const std::string date : {"01/10/26", "03/15/26", "07/01/26", "12/31/99"}) {
    Installation demo;
    demo.Build(date);
    // Month and year without the day: "03/15/26" gives "0326", and with the designation the ledger
    // name CMF0326.GL1.
    const std::string period = date.substr(0, 2) + date.substr(6, 2);
    const std::vector<DemoClient> clients = DemoClients(date);
    for (const DemoClient& client : clients) {
      const std::string name = "C" + client.record.Designation() + period + ".GL1";
      LedgerHeader header;
      const std::vector<AccountRecord> accounts = demo.Accounts(name, &header);
      SCOPED_TRACE(date + " " + name);
      EXPECT_GE(accounts.size(), 40u);
      EXPECT_LE(accounts.size(), 80u);
      // The 11 are the header record and the 10 empty slots after the accounts: a chart of 40
      // accounts makes 51 records.
      EXPECT_EQ(demo.File(kData + name).size(), (accounts.size() + 11) * kLedgerRecordLength);

      EXPECT_EQ(header.CompanyName(), client.company);
      EXPECT_EQ(header.NewMonthMethod(), 4);
      // The year ends in June for a date in the first half of the calendar
      // year, so the period is always in the second half of its fiscal year.
      EXPECT_EQ(header.RawFiscalYearEndMonth(), date < "07" ? 6 : 12);
      EXPECT_EQ(header.FirstIncomeStatementLine(), 50);
      // Record 1 is the header, so with 40 accounts the last one is in record 41. The empty slots
      // do not count as in use.
      EXPECT_EQ(header.LastRecordInUse(), static_cast<int>(accounts.size()) + 1);

      double sum = 0, incomeStatement = 0;
      std::string cashLine;
      for (size_t k = 0; k < accounts.size(); ++k) {
        const AccountRecord& a = accounts[k];
        if (k > 0) {
          EXPECT_LT(accounts[k - 1].AccountNumber(), a.AccountNumber()) << "sorted and unique";
        }
        EXPECT_GE(a.FsLine(), 1) << a.AccountNumber();
        EXPECT_LE(a.FsLine(), 99) << a.AccountNumber();
        EXPECT_EQ(a.Balance(), a.UnclosedBalance());
        EXPECT_EQ(a.PeriodActivity(), 0);
        // Rounding to cents and back must give the same double. A balance of 12.345 would come
        // back as 12.34 or 12.35 and fail.
        EXPECT_EQ(std::round(a.Balance() * 100) / 100, a.Balance()) << "whole cents";
        sum += a.Balance();
        // Absolute amounts are summed so that income credits and expense debits cannot cancel out
        // and look like an unopened income statement.
        if (!a.IsBalanceSheet(50)) incomeStatement += std::fabs(a.Balance());
        // cashLine stays empty when no account matches the header's main cash account, so the
        // check after the loop also catches a header that names an account missing from the chart.
        if (a.AccountNumber() == header.MainCashAccount()) cashLine = a.FsLineText();
      }
      // Adding doubles leaves tiny errors, so the sum is not compared with zero exactly. As the
      // balances are whole cents, a real imbalance is at least 0.01 and still fails.
      EXPECT_LT(std::fabs(sum), 0.005);
      EXPECT_EQ(cashLine, " 1") << "the main cash account is a cash account of the chart";
      // The income statement opens with the months of the year already
      // closed: six at least, whatever the month.
      EXPECT_GT(incomeStatement, 0);
    }
  }
}

TEST_F(DemoTest, EveryFsLineUsedIsNamedInTheCommonFile) {
  Build("03/15/26");
  for (const std::string& des : kDesignations) {
    // The client's own line file is named ahead of the common one. The demo has none for its
    // clients, so the source must come back as the common file.
    const FsLineTexts texts = LoadFsLineTexts(
        files_, 2, {std::string(kDemoDataPath), "C" + des + "LN.GL3", std::string(kDemoProgramPath), "CLN.GL3"});
    EXPECT_EQ(texts.source(), FsLineSource::kCommon);
    // A line without a name yields a text starting with "(No F/S Line". rfind with position 0
    // matches at the very start and nowhere else, so npos means the line is named.
    for (const AccountRecord& a : Accounts("C" + des + "0326.GL1"))
      EXPECT_EQ(texts.TextFor(a.FsLine()).rfind("(No F/S Line", 0), std::string::npos)
          << des << " " << a.AccountNumber() << " line " << a.FsLine();
  }
  const std::vector<uint8_t> lines = File("/h/C/QM/CLN.GL3");
  ASSERT_EQ(lines.size() % kFsLineRecordLength, 0u);
  // The file ends with a whole record whose first two bytes are end markers; subtracting one
  // record length from the size gives its start.
  EXPECT_EQ(lines[lines.size() - kFsLineRecordLength], kEndMarkerByte);
  EXPECT_EQ(lines[lines.size() - kFsLineRecordLength + 1], kEndMarkerByte);
}

// Three closing entries per client: each balanced, on accounts of its
// chart, armed to post, of the three kinds the program distinguishes.
TEST_F(DemoTest, EveryClientHasThreeClosingEntriesOnItsChart) {
  Build("03/15/26");
  for (const std::string& des : kDesignations) {
    SCOPED_TRACE(des);
    std::set<std::string> chart;
    for (const AccountRecord& a : Accounts("C" + des + "0326.GL1")) chart.insert(a.AccountNumber());
    files_.OpenDataFile(3, kClosingRecordLength, std::string(kDemoDataPath), "C" + des + ".GL7", LockMode::kShared,
                        OpenMode::kReadOnly);
    ClosingEntryFile file(files_, 3);
    EXPECT_NO_THROW(file.CheckSound());
    const std::vector<ClosingEntry> all = file.ReadAll();
    ASSERT_EQ(all.size(), 7u);
    // With 1, 2, 4 and 6 unused, the three entries can lie only in records 3, 5 and 7, which is
    // where ClosingRecordOf must lead for the checks below to hold.
    for (const int r : {1, 2, 4, 6}) EXPECT_FALSE(all[static_cast<size_t>(r - 1)].InUse()) << r;
    std::string kinds;
    for (const int n : {1, 2, 3}) {
      const ClosingEntry& e = all[static_cast<size_t>(ClosingRecordOf(n) - 1)];
      ASSERT_TRUE(e.InUse()) << n;
      // Each entry adds its type and its period, so the three together must read CM, RM, CA: the
      // monthly entry, the monthly one that reverses and the annual one.
      kinds += std::string(1, e.EntryType()) + e.Period();
      EXPECT_EQ(e.Description().substr(0, 8), ClosingDescriptionPrefix(n));
      EXPECT_EQ(e.NotYetPosted(), 1);
      EXPECT_EQ(e.LastDate(), "031526");
      // Without a minimum count, the account loop below could pass by having nothing to look up.
      EXPECT_GE(e.LineCount(), 2);
      EXPECT_TRUE(e.Balanced()) << n;
      for (int i = 1; i <= e.LineCount(); ++i)
        EXPECT_EQ(chart.count(e.LineAccount(i)), 1u) << n << " " << e.LineAccount(i);
    }
    EXPECT_EQ(kinds, "CMRMCA");
    files_.CloseDataFile(3);
  }
}

TEST_F(DemoTest, ConfigurationRegisterAndTemplate) {
  Build("03/15/26");
  const ConfigLoad config = ConfigFile::Load(env_, "/h/QM.SYS");
  ASSERT_EQ(config.state, ConfigState::kLoaded);
  EXPECT_EQ(File("/h/QM.SYS").size(), 1952u);
  EXPECT_EQ(config.config.ProgramPath(), "C:\\QM\\");
  EXPECT_EQ(config.config.DataPath(), "C:\\QM\\DATA\\");

  const std::vector<uint8_t> control = File("/h/C/QM/CONTROL.GL0");
  ASSERT_EQ(control.size(), 4u * kClientRecordLength);
  std::vector<ClientRecord> records;
  for (size_t r = 0; r < 4; ++r) records.push_back(ClientRecord::From(control.data() + r * kClientRecordLength));
  EXPECT_EQ(records[0].Designation(), "  ");
  // The first two bytes are the designation, blank in record 1, so the comparison starts after
  // them. records[3] is the last register entry, the retailer, as the loop below confirms.
  EXPECT_TRUE(std::equal(records[0].bytes.begin() + 2, records[0].bytes.end(), records[3].bytes.begin() + 2))
      << "record 1 is the copy of the first client registered";
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(records[k + 1].Designation(), kDesignations[k]);
    EXPECT_NE(records[k + 1].Get(client_fields::kClientName), std::string(40, ' '));
    EXPECT_EQ(records[k + 1].Get(client_fields::kFiscalYearEnd), "06/30") << "a March date: the year ends in June";
  }
  files_.OpenDataFile(1, kClientRecordLength, std::string(kDemoProgramPath), kClientControlName, LockMode::kShared,
                      OpenMode::kReadOnly);
  ClientControlFile register_(files_, 1);
  // Record numbers count from 1 and include the placeholder: MF is 2, PP is 3, RT is 4.
  EXPECT_EQ(register_.FindClient("PP").record, 3);
  EXPECT_FALSE(register_.FindClient("AB").found);
  files_.CloseDataFile(1);

  // The template whose record 1 seeds the header of a chart started from
  // scratch: the one the client register ships.
  const std::vector<uint8_t> bytes = File(std::string(kData) + "STARTFIL.GL1");
  EXPECT_EQ(bytes, TemplateLedgerBytes());
  // The whole template is a single ledger record, with no account records behind it.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kLedgerRecordLength));
}

// Entity 50 owns the retailer outright and 60 % of the manufacturer, both
// clients of the demo with a ledger for the period.
TEST_F(DemoTest, TheConsolidationEntityOverTwoClients) {
  Build("03/15/26");
  const std::vector<uint8_t> bytes = File("/h/C/QM/CONSOL.GL4");
  ASSERT_EQ(bytes.size(), 2u * kEntityRecordLength);
  // Record 1 is all spaces and the entity is in record 2, hence the offset of one record length
  // below.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + kEntityRecordLength),
            std::vector<uint8_t>(kEntityRecordLength, ' '));
  const EntityRecord entity = EntityRecord::From(bytes.data() + kEntityRecordLength);
  EXPECT_EQ(entity.EntityNumber(), 50);
  EXPECT_EQ(entity.EntityName(), "Lakeshore Holdings Group");
  ASSERT_EQ(entity.MemberCount(), 2);
  EXPECT_EQ(MemberFileDesignation(entity, 1), "RT");
  EXPECT_EQ(entity.MemberPercent(1), 100);
  EXPECT_EQ(MemberFileDesignation(entity, 2), "MF");
  EXPECT_EQ(entity.MemberPercent(2), 60);
  // Compacting works in place, so it is done on a copy. Unchanged bytes show that the stored
  // member list was already in compacted form.
  EntityRecord compacted = entity;
  compacted.CompactMembers();
  EXPECT_EQ(compacted.bytes, entity.bytes) << "stored as validation leaves it";
  for (const char* member : {"RT", "MF"}) EXPECT_FALSE(Accounts("C" + std::string(member) + "0326.GL1").empty());
}

TEST_F(DemoTest, RetailerPayrollAndPayables) {
  Build("03/15/26");
  std::map<std::string, AccountRecord> chart;
  for (const AccountRecord& a : Accounts("CRT0326.GL1")) chart[a.AccountNumber()] = a;
  // Chart keys are account numbers padded to 10 characters, while the payroll and vendor fields
  // arrive trimmed, so the number is padded again before the lookup. An unknown account gives -1,
  // which fails both the comparisons with 70 and 22 and the check for a positive line.
  const auto lineOf = [&](const std::string& number) {
    const auto it = chart.find(PadText(number, 10));
    return it == chart.end() ? -1 : it->second.FsLine();
  };

  const std::vector<uint8_t> control = File(std::string(kData) + "CRT.PR4");
  ASSERT_EQ(control.size(), 38u * kPayrollControlRecordLength);
  // Takes record numbers counted from 1. The pointer goes into control, which must stay alive and
  // unchanged while it is used.
  const auto controlRecord = [&](int r) { return control.data() + (r - 1) * kPayrollControlRecordLength; };
  EXPECT_EQ(GetMbfField(controlRecord(payroll_fields::kWageLimitRecord), payroll_fields::kWageLimit), 7000);
  EXPECT_EQ(controlRecord(38)[0], kEndMarkerByte);

  const std::vector<uint8_t> codes = File(std::string(kData) + "CRT.PR0");
  ASSERT_EQ(codes.size(), 21u * kPayrollCodeRecordLength);
  int earnings = 0, deductions = 0;
  for (int n = 1; n <= 20; ++n) {
    const uint8_t* code = codes.data() + (n - 1) * kPayrollCodeRecordLength;
    // A zero first byte marks an unused code slot. Such slots are skipped here, and the minimum
    // counts after the loop keep a file of empty slots from passing.
    if (code[0] == 0) continue;
    const std::string account = GetTrimmedField(code, payroll_fields::kEDAccount);
    const char letter = static_cast<char>(code[payroll_fields::kEDCategory.offset]);
    // Stops the test before a bad letter could index outside the control records. The letter picks
    // the category record by its distance from A: C is two records after the first category.
    ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << n;
    const char kind = static_cast<char>(controlRecord(payroll_fields::kFirstCategoryRecord + letter - 'A')[0]);
    // Earnings go to wage expense, deductions to withholding liabilities.
    const bool earning = kind == 'E';
    EXPECT_EQ(lineOf(account), earning ? 70 : 22) << "code " << n;
    // Any kind other than E was treated as a deduction above; this makes sure that it really is D.
    EXPECT_EQ(kind, earning ? 'E' : 'D') << "code " << n;
    (earning ? earnings : deductions) += 1;
  }
  EXPECT_GE(earnings, 2);
  EXPECT_GE(deductions, 2);

  const std::vector<uint8_t> employees = File(std::string(kData) + "CRT26.PR1");
  ASSERT_EQ(employees.size() % kEmployeeRecordLength, 0u);
  const size_t count = employees.size() / kEmployeeRecordLength;
  EXPECT_GE(count, 3u);
  for (size_t k = 0; k < count; ++k) {
    const int number = GetInt16(employees.data() + k * kEmployeeRecordLength);
    // Numbers must rise strictly, which rules out duplicates too. The first one has no predecessor
    // and is compared with 0.
    EXPECT_GT(number, k == 0 ? 0 : GetInt16(employees.data() + (k - 1) * kEmployeeRecordLength));
    EXPECT_LT(number, kNoPersonNumber);
  }
  // Both history files hold one zeroed record for each employee record, so their sizes follow the
  // employee count.
  EXPECT_EQ(File(std::string(kData) + "CRT26.PR2"), std::vector<uint8_t>(count * kEarningsRecordLength, 0));
  EXPECT_EQ(File(std::string(kData) + "CRT26.PR5"), std::vector<uint8_t>(count * kDeductionRecordLength, 0));

  const std::vector<uint8_t> vendors = File(std::string(kData) + "CRT26.AP1");
  ASSERT_EQ(vendors.size() % kVendorRecordLength, 0u);
  EXPECT_GE(vendors.size() / kVendorRecordLength, 3u);
  for (size_t k = 0; k < vendors.size() / kVendorRecordLength; ++k) {
    const uint8_t* v = vendors.data() + k * kVendorRecordLength;
    if (k > 0) {
      EXPECT_GT(GetInt16(v), GetInt16(v - kVendorRecordLength));
    }
    EXPECT_GT(lineOf(GetTrimmedField(v, payroll_fields::kVendorAccount)), 0) << "vendor account in the chart";
    EXPECT_EQ(GetMbfField(v, payroll_fields::kVendorPaid), 0);
  }
  EXPECT_FALSE(env_.Exists(std::string(kData) + "CMF26.PR1"));
  EXPECT_FALSE(env_.Exists(std::string(kData) + "CPP.PR0"));
}

// The retailer's statements computed the way the financial statements read
// the report file: F/S ranges "nn" or "nn-mm", four running totals that the
// total lines print and clear, "-" printing negated.
struct StatementFigures {
  std::map<std::string, double> printed;  // description -> printed year-to-date amount
  std::map<int, int> linesOfFsLine;       // F/S line -> amount lines covering it
};

// Each amount line adds its unsigned sum to all four running totals. Total line k prints total k
// and clears totals 1 to k, leaving the higher ones running. Amounts of 100 and 50, then a
// subtotal, print 150; a further 30 followed by a level 2 total prints 180. Index 0 of level is
// not used.
StatementFigures Evaluate(const std::vector<ReportLineRecord>& lines, int page,
                          const std::vector<AccountRecord>& accounts) {
  StatementFigures out;
  double level[5] = {};
  for (const ReportLineRecord& r : lines) {
    if (r.Page() != page) continue;
    const std::string description = TextBeforeStar(r.Description());
    // The sign affects the printed figure alone, not the running totals. Sales of 500 are stored
    // as -500; with "-" they print as 500 while -500 goes into the totals.
    const double sign = r.Sign() == '-' ? -1 : 1;
    if (r.Level() == kLineFsRange) {
      const std::string range = TextBeforeStar(r.DataHalf(1));
      // "50-69" gives 50 and 69. For "70" there is no dash, substr takes the whole text, and the
      // range is that one line.
      const size_t dash = range.find('-');
      const int from = std::stoi(range.substr(0, dash));
      const int to = dash == std::string::npos ? from : std::stoi(range.substr(dash + 1));
      for (int fs = from; fs <= to; ++fs) ++out.linesOfFsLine[fs];
      double amount = 0;
      for (const AccountRecord& a : accounts)
        if (a.FsLine() >= from && a.FsLine() <= to) amount += a.Balance();
      for (int k = 1; k <= 4; ++k) level[k] += amount;
      out.printed[description] = sign * amount;
    } else if (r.Level() >= kLineSubtotal && r.Level() <= kLineSuperTotal) {
      const int k = r.Level() - kLineSubtotal + 1;
      out.printed[description] = sign * level[k];
      for (int clear = 1; clear <= k; ++clear) level[clear] = 0;
    }
  }
  return out;
}

TEST_F(DemoTest, TheRetailersStatementsBalanceAndShowTheYearsIncome) {
  for (const std::string date : {"03/15/26", "01/10/26", "11/30/26"}) {
    SCOPED_TRACE(date);
    // All dates share one environment and one directory, so without force the second round would
    // be refused.
    WriteDemoInstallation(env_, kHome, {.date = date, .force = true});
    const std::vector<uint8_t> bytes = File(std::string(kData) + "CRT.GL5");
    ASSERT_EQ(bytes.size() % kReportLineRecordLength, 0u);
    std::vector<ReportLineRecord> lines;
    for (size_t at = 0; at < bytes.size(); at += kReportLineRecordLength)
      lines.push_back(ReportLineRecord::From(bytes.data() + at));
    const std::vector<uint8_t> fields = File(std::string(kData) + "FIELDING.GL5");
    // The last record is the end marker and no layout, so it is left out of the count that report
    // lines are checked against.
    const int fieldCount = static_cast<int>(fields.size() / kFieldRecordLength) - 1;
    ASSERT_EQ(fields[static_cast<size_t>(fieldCount * kFieldRecordLength)], kEndMarkerByte);
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(ReportLineProblem(lines[k], fieldCount), std::nullopt) << k;
      EXPECT_TRUE(lines[k].InUse());
      if (k > 0) {
        EXPECT_LT(lines[k - 1].Key(), lines[k].Key());
      }
    }

    const std::vector<AccountRecord> accounts = Accounts("CRT" + date.substr(0, 2) + date.substr(6, 2) + ".GL1");
    // Credits are negative, so a profit makes this sum negative; the statements print it with the
    // sign turned, hence -yearIncome below.
    double yearIncome = 0;  // as the trial balance totals it
    for (const AccountRecord& a : accounts)
      if (!a.IsBalanceSheet(50)) yearIncome += a.Balance();

    const StatementFigures balance = Evaluate(lines, 1, accounts);
    const StatementFigures income = Evaluate(lines, 2, accounts);
    // Every F/S line is in exactly one amount line of each statement: the
    // balance sheet covers them all (the year's income in the equity), the
    // income statement those from 50 on.
    for (int fs = 1; fs <= 99; ++fs) {
      // at() throws for a line that no range covers, so count() is asked first and a gap shows up
      // as 0.
      EXPECT_EQ(balance.linesOfFsLine.count(fs) ? balance.linesOfFsLine.at(fs) : 0, 1) << fs;
      EXPECT_EQ(income.linesOfFsLine.count(fs) ? income.linesOfFsLine.at(fs) : 0, fs >= 50 ? 1 : 0) << fs;
    }
    const double assets = balance.printed.at("TOTAL ASSETS");
    EXPECT_GT(assets, 100000);
    EXPECT_NEAR(assets, balance.printed.at("TOTAL LIABILITIES AND EQUITY"), 0.005);
    EXPECT_NEAR(balance.printed.at("Total Liabilities") + balance.printed.at("Total Stockholders' Equity"), assets,
                0.005);
    EXPECT_NEAR(balance.printed.at("Net Income (Loss) - Current Year"), -yearIncome, 0.005);
    EXPECT_NEAR(income.printed.at("NET INCOME"), -yearIncome, 0.005);
    EXPECT_NEAR(income.printed.at("Gross Profit"),
                income.printed.at("Net Sales") - income.printed.at("Cost of Goods Sold"), 0.005);
    EXPECT_NEAR(income.printed.at("Operating Income"),
                income.printed.at("Gross Profit") - income.printed.at("Total Operating Expenses"), 0.005);
    EXPECT_GT(income.printed.at("NET INCOME"), 0) << "half a year of profit at least";
  }
}

TEST_F(DemoTest, TheRetailerHasABudgetForEveryIncomeStatementAccount) {
  Build("03/15/26");
  std::vector<std::string> incomeStatement;
  for (const AccountRecord& a : Accounts("CRT0326.GL1"))
    if (!a.IsBalanceSheet(50)) incomeStatement.push_back(a.AccountNumber());
  const std::vector<uint8_t> bytes = File(std::string(kData) + "CRT.GL9");
  ASSERT_EQ(bytes.size() % kBudgetRecordLength, 0u);
  std::vector<std::string> budgeted;
  for (size_t at = 0; at < bytes.size(); at += kBudgetRecordLength) {
    const BudgetRecord b = BudgetRecord::From(bytes.data() + at);
    budgeted.push_back(b.BudgetAccount());
    // Budgets are whole amounts without cents; the next test allows for that rounding.
    for (int m = 1; m <= kBudgetMonths; ++m) EXPECT_EQ(b.MonthBudget(m), std::round(b.MonthBudget(m)));
    EXPECT_NE(b.MonthBudget(1), 0) << b.BudgetAccount();
  }
  EXPECT_GE(incomeStatement.size(), 20u);
  // The vectors must match in content and order, so a missing, extra, repeated or misplaced budget
  // fails.
  EXPECT_EQ(budgeted, incomeStatement) << "in account order, one each";
  files_.OpenDataFile(1, kBudgetRecordLength, std::string(kDemoDataPath), "CRT.GL9", LockMode::kShared,
                      OpenMode::kReadOnly);
  EXPECT_EQ(BudgetFileDamage(files_, 1, bytes.size()), "");
  files_.CloseDataFile(1);
  EXPECT_FALSE(env_.Exists(std::string(kData) + "CMF.GL9"));
}

// The budgets of the months already closed are within a few percent of
// what those months brought, for every budgeted account and any month.
TEST(DemoInstallation, TheBudgetsToDateAreNearTheActuals) {
  for (const std::string date : {"01/15/27", "03/15/26", "07/01/26", "11/20/26"}) {
    SCOPED_TRACE(date);
    Installation demo;
    demo.Build(date);
    const std::string period = date.substr(0, 2) + date.substr(6, 2);
    std::map<std::string, double> balance;
    for (const AccountRecord& a : demo.Accounts("CRT" + period + ".GL1")) balance[a.AccountNumber()] = a.Balance();
    const int month = std::stoi(date.substr(0, 2));
    // Counts the fiscal months before the current one. March with a June year end gives (3 - 6 +
    // 11) % 12 = 8, July to February; July with a December year end gives (7 - 12 + 11) % 12 = 6,
    // January to June.
    const int closed = (month - DemoFiscalYearEndMonth(date) + 11) % 12;
    EXPECT_GE(closed, 6) << "well into the fiscal year";
    const std::vector<uint8_t> bytes = demo.File(std::string(kData) + "CRT.GL9");
    for (size_t at = 0; at < bytes.size(); at += kBudgetRecordLength) {
      const BudgetRecord b = BudgetRecord::From(bytes.data() + at);
      double budget = 0;
      for (int m = 1; m <= closed; ++m) budget += b.MonthBudget(m);
      const double actual = balance.at(b.BudgetAccount());
      // Allows 5 % of the actual plus 1 for each closed month, since each monthly budget is a
      // whole number. An actual of 10,000 after 8 months may differ by 508. Budgets carry the same
      // sign as the balances, so they are compared directly.
      EXPECT_NEAR(budget, actual, std::fabs(actual) * 0.05 + closed) << b.BudgetAccount();
    }
  }
}

TEST_F(DemoTest, SameDateSameBytesAndAnInstallationIsKept) {
  Build("03/15/26");
  MemFileEnv other;
  const std::vector<std::string> written = WriteDemoInstallation(other, kHome, {.date = "03/15/26"});
  for (const std::string& path : written) EXPECT_EQ(File(path), other.Contents(path)) << path;
  EXPECT_GE(written.size(), 13u);

  // A second run refuses the directory and changes nothing; --force writes.
  std::vector<uint8_t> changed = File(std::string(kData) + "CRT0326.GL1");
  // Flipping one bit makes the ledger differ from what the demo writes, so a refused run that
  // still rewrote it would be noticed.
  changed[200] ^= 1;
  env_.SetContents(std::string(kData) + "CRT0326.GL1", changed);
  // A different month is asked for, so files written before the refusal would also show up as a
  // new CRT0426.GL1.
  EXPECT_THROW(Build("04/15/26"), DemoError);
  EXPECT_FALSE(env_.Exists(std::string(kData) + "CRT0426.GL1"));
  EXPECT_EQ(File(std::string(kData) + "CRT0326.GL1"), changed);
  WriteDemoInstallation(env_, kHome, {.date = "03/15/26", .force = true});
  EXPECT_EQ(File(std::string(kData) + "CRT0326.GL1"), other.Contents(std::string(kData) + "CRT0326.GL1"));

  // /elsewhere holds no installation, so the impossible date is the sole reason for the refusal.
  EXPECT_THROW(WriteDemoInstallation(other, "/elsewhere", {.date = "02/30/26"}), DemoError);
  EXPECT_FALSE(other.Exists("/elsewhere/QM.SYS"));
}

TEST(GltoolDemo, BuildsOnDiskAndRefusesASecondTime) {
  TestDir dir;
  const auto run = [&](const std::string& args) {
    const std::string command = std::string(QM_GLTOOL) + " demo " + args + " >/dev/null 2>" + (dir / "err");
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. A run that did not exit normally becomes
    // -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string home = dir / "home";
  ASSERT_EQ(run(home + " --date 11/05/25"), 0);
  EXPECT_TRUE(PosixEnv().Exists(home + "/QM.SYS"));
  EXPECT_TRUE(PosixEnv().Exists(home + "/C/QM/DATA/CPP1125.GL1"));
  EXPECT_TRUE(PosixEnv().Exists(home + "/C/QM/DATA/CRT25.AP1"));
  // The runs build on each other: the first one left a QM.SYS, so this is refused with 1. Command
  // line errors, such as the month 13 or the missing value below, give 2.
  EXPECT_EQ(run(home + " --date 11/05/25"), 1);
  EXPECT_EQ(run(home + " --date 11/05/25 --force"), 0);
  EXPECT_EQ(run(home + " --date 13/05/25"), 2);
  // Options the one way of every command: "=" or a separate word, before or
  // after the directory; an unknown option is refused.
  EXPECT_EQ(run("--force --date=11/05/25 " + home), 0);
  EXPECT_EQ(run(home + " --dat 11/05/25 --force"), 0);  // an unambiguous prefix
  EXPECT_EQ(run(home + " --bogus"), 2);
  EXPECT_EQ(run(home + " --date"), 2);
}

// Every command answers --help with its own usage and exit code 0, before
// it looks at anything else it was given; `gltool --help` holds them all.
TEST(GltoolHelp, EveryCommandPrintsItsOwnUsage) {
  TestDir dir;
  const auto run = [&](const std::string& args, std::string* out) {
    // Error output goes into the same file, so the check for "unrecognized option" also sees
    // messages written there.
    const std::string command = std::string(QM_GLTOOL) + " " + args + " >" + (dir / "out") + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out");
    std::stringstream text;
    text << in.rdbuf();
    *out = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string all;
  ASSERT_EQ(run("--help", &all), 0);
  for (const char* command : {"dump", "import-chart", "export-chart", "export-journal", "import-report",
                              "export-report", "export-budgets", "check", "statements", "sections", "demo"}) {
    SCOPED_TRACE(command);
    std::string usage;
    // The second form names a file that does not exist ahead of -h. Exit code 0 shows that help is
    // answered before the file is opened.
    for (const std::string& asked : {std::string(command) + " --help", std::string(command) + " no-such-file -h"}) {
      EXPECT_EQ(run(asked, &usage), 0) << usage;
      EXPECT_EQ(usage.rfind(std::string("Usage: gltool ") + command, 0), 0u) << usage;
      EXPECT_NE(usage.find(std::string("\n  ") + command + " "), std::string::npos) << usage;
      EXPECT_EQ(usage.find("unrecognized option"), std::string::npos) << usage;
    }
    // Only its own synopsis, which the whole usage holds too.
    const size_t synopsis = usage.find(std::string("\n  ") + command + " ");
    // Cuts out the synopsis line: the match starts at a newline, so + 1 skips it and the text runs
    // up to the next newline.
    const std::string line = usage.substr(synopsis + 1, usage.find('\n', synopsis + 1) - synopsis - 1);
    EXPECT_NE(all.find(line), std::string::npos) << line;
    // Looks for another command's synopsis, which must be absent. dump serves for every command
    // but itself, where check takes its place.
    EXPECT_EQ(usage.find(std::string("\n  ") + (std::string(command) == "dump" ? "check " : "dump ")),
              std::string::npos);
  }
  std::string csv;
  EXPECT_EQ(run("import-chart --help", &csv), 0);
  EXPECT_NE(csv.find("The chart CSV"), std::string::npos) << "a command's usage says what its files hold";
  std::string kinds;
  EXPECT_EQ(run("dump --help", &kinds), 0);
  EXPECT_NE(kinds.find("from --kind:"), std::string::npos);
  // After "--" it is an operand, no request for help.
  std::string operand;
  // Here --help is taken as a file name, and the run fails with 1 where a request for help would
  // have returned 0.
  EXPECT_EQ(run("export-chart -- --help", &operand), 1) << operand;
}

}  // namespace
}  // namespace qm
