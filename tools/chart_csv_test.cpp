/*
 * Exercises the chart import and export at three levels: the CSV parser on bare text, the import
 * and export on byte vectors or an in-memory file environment, and the built command-line tool on
 * real files. The import tests put CSV text and sometimes an old ledger into a fresh environment,
 * run the import, then check the ledger through the record layer or as raw 128-byte records. The
 * refusal tests compare the start of the message and check that the ledger bytes are unchanged.
 * Expected numbers depend on accounts sorting as blank-padded bytes and on ten spare slots by
 * default, so a change to either moves many expectations.
 */
#include "tools/chart_csv.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "formats/ledger_test_util.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

constexpr const char* kLedger = "/x/CAB0387.GL1";
constexpr const char* kCsv = "/x/chart.csv";
constexpr const char* kHeaderRow = "Account Number,Account Name,F/S Line,S/D Code,Opening Balance\n";

std::vector<uint8_t> Text(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Holds copies taken while the ledger is open, so a test can look at them after the record layer
// objects in ReadLedger are gone. `accounts` is zero-based while records count from 1 with the
// header first, so accounts[0] is record 2.
struct ReadBack {
  LedgerHeader header;
  std::vector<AccountRecord> accounts;  // records 2..L
  int records = 0;
  int last = 0;
};

// The ledger as the programs read it: through the record layer.
ReadBack ReadLedger(MemFileEnv& env, const std::string& path) {
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  // The length passed here makes the record layer cut the file into the same 128-byte records that
  // the raw byte checks below step through.
  files.OpenHostFile(1, kLedgerRecordLength, path, OpenMode::kReadOnly);
  LedgerFile ledger(files, 1);
  ReadBack out;
  out.header = ledger.ReadHeader();
  ledger.ForEachAccount([&](int, const AccountRecord& a) { out.accounts.push_back(a); });
  out.records = files.RecordCount(1);
  out.last = ledger.LastAccountRecord();
  return out;
}

// Trims the padding so that expected lists can be written as "10" instead of ten-byte fields. A
// number that differs only in trailing blanks would look the same here.
std::vector<std::string> Numbers(const ReadBack& l) {
  std::vector<std::string> out;
  for (const AccountRecord& a : l.accounts)
    out.push_back(GetTrimmedField(a.bytes.data(), ledger_fields::kAccountNumber));
  return out;
}

// Builds a ledger from nothing, with quoted, bare, accented and empty fields in one CSV. The
// opening balances have to cancel out or the import is refused: 150.25 - 1234.56 + 1084.31 + 0 =
// 0.
TEST(ImportChart, NewLedgerFromCsv) {
  MemFileEnv env;
  env.SetContents(kCsv, Text(std::string(kHeaderRow) + "2,Petty Cash,1,D,150.25\n"
                                                       "1000,\"Sales, \"\"Hardware\"\"\",50,S,-1234.56\n"
                                                       "  100  ,  Caf\xC3\xA9 Fund  , 05 ,,1084.31\n"
                                                       "10,No Line,,D,\n"));
  const ImportSummary s = ImportChartFile(env, kLedger, kCsv, {.company = "Acme Supply"});
  EXPECT_TRUE(s.created);
  EXPECT_EQ(s.added, 4);

  const ReadBack l = ReadLedger(env, kLedger);
  // Numbers sort as text, not by value. A blank is lower than any digit, so "10" padded comes
  // before "100", and "1000" comes before "2" because '1' is lower than '2'.
  EXPECT_EQ(Numbers(l), (std::vector<std::string>{"10", "100", "1000", "2"}));
  // One header, four accounts and the default ten spare slots make 15 records.
  EXPECT_EQ(l.records, 1 + 4 + 10);
  EXPECT_EQ(l.header.CompanyNameField(), PadText("Acme Supply*", 30));
  EXPECT_EQ(l.header.FiscalYearEndMonth(), 12);
  EXPECT_EQ(l.header.FirstIncomeStatementLine(), 50);
  // The header is record 1, so four accounts end at record 5.
  EXPECT_EQ(l.header.LastRecordInUse(), 5);
  EXPECT_EQ(l.header.NewMonthMethod(), 0);
  EXPECT_EQ(l.header.MainCashAccount(), std::string(10, ' '));
  EXPECT_EQ(l.header.LastPostingDate(), std::string(8, ' '));

  const AccountRecord& sales = l.accounts[2];
  EXPECT_EQ(sales.AccountName(), PadText("Sales, \"Hardware\"", 30));
  EXPECT_EQ(sales.FsLineText(), "50");
  EXPECT_EQ(sales.SdCode(), 'S');
  EXPECT_EQ(sales.Balance(), -1234.56);
  EXPECT_EQ(sales.UnclosedBalance(), -1234.56);
  EXPECT_EQ(sales.PeriodActivity(), 0);
  EXPECT_EQ(sales.LastEntryDate(), std::string(8, ' '));
  // Bare fields lose the blanks around them; the name comes in CP437.
  EXPECT_EQ(l.accounts[1].AccountName(), PadText("Caf\x82 Fund", 30));
  // The line is stored as written, so "05" keeps its zero while the single digit "1" below is
  // right-aligned to " 1".
  EXPECT_EQ(l.accounts[1].FsLineText(), "05");
  EXPECT_EQ(l.accounts[1].SdCode(), ' ');
  EXPECT_EQ(l.accounts[3].FsLineText(), " 1");
  EXPECT_EQ(l.accounts[0].FsLineText(), "  ");
  EXPECT_EQ(l.accounts[0].Balance(), 0);

  const std::vector<uint8_t> bytes = env.Contents(kLedger);
  const AccountRecord slot = AccountRecord::EmptySlot();
  // Records 6 to 15 are the ten spare slots. Record r starts at byte (r - 1) * 128, so record 6
  // starts at 640.
  for (int r = 6; r <= 15; ++r)
    EXPECT_TRUE(std::equal(slot.bytes.begin(), slot.bytes.end(), bytes.begin() + (r - 1) * 128)) << r;
  // The import writes a temporary file before the rename; none may be left under this name after a
  // success.
  EXPECT_FALSE(env.Exists(std::string(kLedger) + ".new"));
}

TEST(ImportChart, HeaderNamesInAnyOrderAndCommonSpellings) {
  // Each text describes the same account through different header spellings and column orders. The
  // second has no balance column, which is allowed, and the last starts with a byte-order mark
  // that must not become part of the first column name.
  const std::string rows[] = {
      "Acct #,Description,F/S,S/D,Balance\n7,Cash,1,D,0\n",
      "s/d code,fs line,name,account no\nD,1,Cash,7\n",
      "Opening Balance,SD,Line,Title,Number\n0,D,1,Cash,7\n",
      "\xEF\xBB\xBF"
      "ACCOUNT,ACCOUNT NAME,F/S LINE #,SD CODE,AMOUNT\n7,Cash,1,D,\n",
  };
  for (const std::string& text : rows) {
    const ChartCsv csv = ParseChartCsv(text);
    ASSERT_EQ(csv.accounts.size(), 1u) << text;
    const ChartAccount& a = csv.accounts[0];
    EXPECT_EQ(a.number + "|" + a.name + "|" + a.fsLine + "|" + a.sdCode, "7|Cash|1|D") << text;
    EXPECT_EQ(a.line, 2);
  }
}

// What spreadsheets write: CR LF line ends, a byte-order mark, quoted
// fields, and in many locales semicolons (with decimal commas) or tabs.
TEST(ImportChart, CsvAsSpreadsheetsWriteIt) {
  // The quoted name holds a semicolon, so splitting must respect quotes whichever separator is in
  // use. In the last case the comma in the first header name is inside quotes and must not make
  // the comma the separator. `cents` is not read for the case that is refused.
  struct Case {
    const char* what;
    std::string text;
    int64_t cents;
  } cases[] = {
      {"CR LF", "Number,Name,F/S,S/D,Balance\r\n7,\"Cash; petty\",1,D,12.50\r\n", 1250},
      {"CR LF, no final line end", "Number,Name,F/S,S/D,Balance\r\n7,\"Cash; petty\",1,D,12.50", 1250},
      {"semicolons and a decimal comma", "\xEF\xBB\xBFNumber;Name;F/S;S/D;Balance\r\n7;\"Cash; petty\";1;D;12,50\r\n",
       1250},
      {"semicolons, decimal point", "Number;Name;F/S;S/D;Balance\n7;Cash; petty;1;D;-3.1\n", 0},
      {"tabs", "Number\tName\tF/S\tS/D\tBalance\n7\tCash; petty\t1\tD\t12,50\n", 1250},
      {"a comma inside a quoted header name", "\"Account, Number\";Name;F/S;S/D;Balance\n7;\"Cash; petty\";1;D;1\n",
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This branch is chosen by the label text, so renaming the label in the table without changing
    // it here sends the refused case to the accepting path, where the exception fails the test.
    if (std::string(c.what) == "semicolons, decimal point") {
      // "Cash; petty" unquoted splits into two fields: refused, naming the line.
      try {
        ParseChartCsv(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const ChartError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: 6 fields"), std::string::npos) << e.what();
      }
      continue;
    }
    // A single account with 12.50 is accepted here because the parser checks only the text; the
    // rule that balances sum to 0 belongs to ImportChart.
    const ChartCsv csv = ParseChartCsv(c.text);
    ASSERT_EQ(csv.accounts.size(), 1u);
    const ChartAccount& a = csv.accounts[0];
    EXPECT_EQ(a.number + "|" + a.name + "|" + a.fsLine + "|" + a.sdCode, "7|Cash; petty|1|D");
    EXPECT_EQ(a.balanceCents, c.cents);
  }
}

// Adds two accounts to a chart of five, once with enough empty slots and once without, and checks
// that old bytes survive in both cases.
TEST(ImportChart, ExtendingKeepsHeaderAndAccountsAndSortsNewOnesIn) {
  // A chart started from scratch: its three "9999" placeholders stay where
  // the sort puts them, in their own order.
  LedgerHeader header = MakeHeader("Acme Supply");
  header.SetMainCashAccount("1000");
  header.SetLastPostingDate("04/30/87");
  const std::vector<TestAccount> existing = {
      {"10", "Ten", 5}, {"1000", "Cash", -5}, {"9999", "First"}, {"9999", "Second"}, {"9999", "Third"}};
  struct Case {
    int emptySlots;
    std::string rows;
    std::vector<std::string> order;
    int records;
  };
  // The old file has a header, five accounts and the empty slots. With four slots it has 10
  // records, and two new accounts fit without changing that count. With one slot it has 7 records
  // but needs 8, so it grows to those 8 plus ten spare slots, 18 in all. "A1" sorts last because
  // letters are higher than digits in byte order.
  const Case cases[] = {
      {4, "2,Two,1,D,1.00\n100,Hundred,2,D,-1.00\n", {"10", "100", "1000", "2", "9999", "9999", "9999"}, 10},
      {1, "A1,Letter,3,D,\n0,Zero,3,D,\n", {"0", "10", "1000", "9999", "9999", "9999", "A1"}, 8 + 10},
  };
  for (const Case& c : cases) {
    MemFileEnv env;
    const std::vector<uint8_t> before = LedgerBytes(header, existing, c.emptySlots);
    env.SetContents(kLedger, before);
    env.SetContents(kCsv, Text(kHeaderRow + c.rows));
    ImportChartFile(env, kLedger, kCsv, {});
    const ReadBack l = ReadLedger(env, kLedger);
    EXPECT_EQ(Numbers(l), c.order) << c.rows;
    EXPECT_EQ(l.records, c.records) << c.rows;
    const std::vector<uint8_t> after = env.Contents(kLedger);
    // The first 128 bytes must stay identical even though the chart now ends two records later.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 128, after.begin())) << "header changed";
    // Every record of the old chart is in the new one, byte for byte, in
    // the same order.
    size_t next = 0;
    // Records 2 to 6 are the five old accounts. `next` only moves forward, so a record that is
    // lost or out of order runs the search to the end and fails. It stays on a match instead of
    // stepping past it, so the old records have to differ from one another; the three "9999"
    // accounts do so by name.
    for (int r = 2; r <= 6; ++r) {
      const auto old = before.begin() + (r - 1) * 128;
      for (; next < l.accounts.size(); ++next)
        if (std::equal(old, old + 128, l.accounts[next].bytes.begin())) break;
      EXPECT_LT(next, l.accounts.size()) << "record " << r << " lost";
    }
    // Status is the first byte of a record, and 0 there marks an empty slot. Seven accounts end at
    // record 8, so the check runs from record 9 to the end of the file.
    for (int r = l.last + 1; r <= l.records; ++r) EXPECT_EQ(after[(r - 1) * 128], 0) << r;
  }
}

struct BadCase {
  const char* what;
  std::string csv;
  std::string message;  // the start of the message after the file name
};

TEST(ImportChart, RefusesBadCsvNamingTheLineAndWritesNothing) {
  const std::string h = kHeaderRow;
  const BadCase cases[] = {
      {"empty file", "", "line 1: the file is empty"},
      {"unknown column", "Account,Name,F/S,S/D,Balanse\n", "line 1: unknown column \"Balanse\""},
      {"missing column", "Account,Name,S/D\n", "line 1: the header row has no F/S line column"},
      {"column twice", "Account,Name,F/S,S/D,Number\n", "line 1: columns 1 and 5 of the header row both name"},
      {"quote inside a bare field", h + "1,Ca\"sh,1,D,0\n", "line 2: a quote inside field 2"},
      {"unclosed quote", h + "1,\"Cash,1,D,0\n", "line 2: field 2 opens a quote"},
      {"text after a quote", h + "1,\"Cash\" x,1,D,0\n", "line 2: text after the closing quote of field 2"},
      {"lone CR", h + "1,Cash,1,D,0\n2,Ba\rnk,1,D,0\r\n", "line 3: a carriage return inside the line"},
      {"empty line", h + "1,Cash,1,D,0\n\n2,Bank,1,D,0\n", "line 3: an empty line"},
      {"blank line at the end", h + "1,Cash,1,D,0\n  \n", "line 3: an empty line"},
      {"missing columns", h + "1,Cash,1\n", "line 2: 3 fields, but the header row has 5 (missing columns)"},
      {"extra column", h + "1,Cash,1,D,0,9\n", "line 2: 6 fields, but the header row has 5"},
      {"tab", h + "1\tCash,x,1,D,0\n", "line 2: a control character"},
      {"not UTF-8", h + "1,Caf\x82,1,D,0\n", "line 2: field 2 is not UTF-8"},
      {"not in CP437", h + "1,Euro \xE2\x82\xAC,1,D,0\n", "line 2: field 2 is not UTF-8"},
      {"word for a balance", h + "1,Cash,1,D,ten\n", "line 2: opening balance \"ten\" is not an amount"},
      {"thousands separator", h + "1,Cash,1,D,\"1,000.00\"\n", "line 2: opening balance \"1,000.00\" is not"},
      {"dollar sign", h + "1,Cash,1,D,$5\n", "line 2: opening balance \"$5\" is not an amount"},
      {"two points", h + "1,Cash,1,D,1.2.3\n", "line 2: opening balance \"1.2.3\" is not an amount"},
      {"lone minus", h + "1,Cash,1,D,-\n", "line 2: opening balance \"-\" is not an amount"},
      {"three decimals", h + "1,Cash,1,D,1.005\n2,Bank,1,D,-1.005\n", "line 2: opening balance \"1.005\" has more"},
      {"huge amount", h + "1,Cash,1,D,1234567890123\n", "line 2: opening balance \"1234567890123\" is too large"},
      {"no number", h + "1,Cash,1,D,0\n,Bank,1,D,0\n", "line 3: no account number"},
      {"long number", h + "12345678901,Cash,1,D,0\n", "line 2: account number \"12345678901\" has 11 characters"},
      {"long name", h + "1," + std::string(31, 'N') + ",1,D,0\n", "line 2: account name \"NNNN"},
      {"F/S line 100", h + "1,Cash,100,D,0\n", "line 2: F/S line \"100\" must be blank or a number from 1 to 99"},
      {"F/S line 0", h + "1,Cash,0,D,0\n", "line 2: F/S line \"0\" must be blank"},
      {"F/S line text", h + "1,Cash,1a,D,0\n", "line 2: F/S line \"1a\" must be blank"},
      {"long S/D code", h + "1,Cash,1,DS,0\n", "line 2: S/D code \"DS\" has 2 characters"},
      {"number twice", h + "3000,Cash,1,D,0\n2,Bank,1,D,0\n3000,Till,1,D,0\n",
       "line 4: account number \"3000\" repeats line 2"},
      {"number twice, blanks aside", h + "7,Cash,1,D,0\n\"7 \",Till,1,D,0\n",
       "line 3: account number \"7 \" repeats line 2"},
      {"number in the ledger", h + "2,Bank,1,D,0\n1000,Till,1,D,0\n",
       "line 3: account number \"1000\" is already in the ledger (record 2)"},
      {"out of balance", h + "1,Cash,1,D,100.00\n2,Bank,1,D,-99.99\n",
       "lines 2-3: the opening balances of the new accounts sum to 0.01; they must sum to 0"},
      {"one-sided", h + "1,Cash,1,D,-0.50\n", "line 2: the opening balances of the new accounts sum to -0.50"},
  };
  for (const BadCase& c : cases) {
    MemFileEnv env;
    // The ledger already holds "1000" as record 2, which the "number in the ledger" case needs,
    // and has two empty slots, so lack of room plays no part in a refusal.
    const std::vector<uint8_t> before = LedgerBytes(MakeHeader("Acme"), {{"1000", "Cash"}}, 2);
    env.SetContents(kLedger, before);
    env.SetContents(kCsv, Text(c.csv));
    try {
      ImportChartFile(env, kLedger, kCsv, {});
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ChartError& e) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // and the expected messages may stop early.
      EXPECT_EQ(std::string(e.what()).rfind(std::string(kCsv) + ", " + c.message, 0), 0u) << c.what << ": " << e.what();
    }
    EXPECT_EQ(env.Contents(kLedger), before) << c.what;
    EXPECT_FALSE(env.Exists(std::string(kLedger) + ".new")) << c.what;
  }
}

TEST(ImportChart, RefusesADamagedLedgerOrAMisplacedCompanyName) {
  const LedgerHeader header = MakeHeader("Acme");
  std::vector<uint8_t> slotInUse = LedgerBytes(header, {{"1"}}, 2);
  // Record 1 is the header, record 2 the account, and records 3 and 4 the slots. Setting the
  // status byte of record 4 leaves an account behind the empty slot at record 3.
  slotInUse[(4 - 1) * 128] = 1;
  std::vector<uint8_t> partial = LedgerBytes(header, {{"1"}}, 1);
  // Three records are 384 bytes; dropping one leaves the 383 that the message reports.
  partial.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> ledger;
    const char* company;  // nullptr: none given
    std::string message;
  };
  // "2" before "10" is right by value but wrong in byte order, so that ledger counts as unsorted.
  // The company case has a sound, empty chart: the refusal comes from giving a name for a ledger
  // that already exists, and its message has no file name in front.
  const Case cases[] = {
      {"unsorted", LedgerBytes(header, {{"2"}, {"10"}}, 1), nullptr,
       std::string(kLedger) + ": its accounts are not in"},
      {"account after a slot", slotInUse, nullptr,
       std::string(kLedger) + ": record 4 holds an account after the empty slot at record 3"},
      {"partial record", partial, nullptr, std::string(kLedger) + ": the file has 383 bytes"},
      {"company for an old ledger", LedgerBytes(header, {}, 1), "Other", "a company name is given only"},
  };
  for (const Case& c : cases) {
    MemFileEnv env;
    env.SetContents(kLedger, c.ledger);
    // One account with a zero balance is a valid import, so a refusal here must come from the
    // ledger or the options.
    env.SetContents(kCsv, Text(std::string(kHeaderRow) + "5,Five,1,D,0\n"));
    try {
      ImportOptions options;
      if (c.company != nullptr) options.company = c.company;
      ImportChartFile(env, kLedger, kCsv, options);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ChartError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
    }
    EXPECT_EQ(env.Contents(kLedger), c.ledger) << c.what;
  }
}

TEST(ImportChart, CompanyNamesAndTheScratchDefault) {
  struct Case {
    std::optional<std::string> company;
    std::string field;  // "" when refused
  };
  // The field has 30 characters. A name of 29 leaves room for the "*", one of 30 fills the field
  // without it, and one of 31 is refused, as is an empty name. An accepted field is padded to 30,
  // so "" can stand for a refusal.
  const Case cases[] = {
      {std::nullopt, PadText("Change Master File Data", 30)},
      {std::string(29, 'N'), std::string(29, 'N') + "*"},
      {std::string(30, 'M'), std::string(30, 'M')},
      {std::string(31, 'L'), ""},
      {std::string(), ""},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.company = c.company;
    if (c.field.empty()) {
      EXPECT_THROW(ImportChart({}, {}, options), ChartError);
      continue;
    }
    const std::vector<uint8_t> bytes = ImportChart({}, {}, options);
    EXPECT_EQ(LedgerHeader::From(bytes.data()).CompanyNameField(), c.field);
    // With no accounts the file is the header and ten spare slots, 11 records.
    EXPECT_EQ(bytes.size(), 11u * 128);
  }
}

// Imports, exports and imports again; the two ledgers must match byte for byte, so the CSV may
// lose nothing that is stored. The balances sum to 0: -1234.56 + 1234.50 + 0.06 + 0.
TEST(ExportChart, RoundTripIsByteIdentical) {
  const std::string csv = std::string(kHeaderRow) +
                          "1000,\"Sales, \"\"Hardware\"\"\",50,S,-1234.56\n"
                          "\" 100\",\" Leading blank\",05,,1234.50\n"
                          "2,Caf\xC3\xA9 \xC2\xBD,,D,0.06\n"
                          "3,Plain,7,x,-0.00\n";
  MemFileEnv env;
  env.SetContents(kCsv, Text(csv));
  ImportChartFile(env, kLedger, kCsv, {.company = "Acme"});
  const std::string exported = ExportChartFile(env, kLedger);
  // The export follows ledger order, so " 100" comes first because a blank is lower than '1'. Its
  // quotes have to be written, or reading it back would drop the leading blank. "-0.00" comes out
  // as "0.00".
  EXPECT_EQ(exported, std::string(kHeaderRow) +
                          "\" 100\",\" Leading blank\",05,,1234.50\n"
                          "1000,\"Sales, \"\"Hardware\"\"\",50,S,-1234.56\n"
                          "2,Caf\xC3\xA9 \xC2\xBD,,D,0.06\n"
                          "3,Plain,7,x,0.00\n");
  env.SetContents("/x/again.csv", Text(exported));
  // The second ledger is also built new, with the same company name, so its header can match too.
  ImportChartFile(env, "/x/CAB0487.GL1", "/x/again.csv", {.company = "Acme"});
  EXPECT_EQ(env.Contents("/x/CAB0487.GL1"), env.Contents(kLedger));
}

// A placeholder is recognised by number and name together: "9999" with an ordinary name is a real
// account and stays in the export.
TEST(ExportChart, LeavesOutTheScratchPlaceholders) {
  const std::vector<uint8_t> ledger =
      LedgerBytes(MakeHeader("Acme"),
                  {{"1000", "Cash", 12.5}, {"9999", ">>>Delete this account<<<"}, {"9999", "Real 9999", -12.5}}, 1);
  const std::vector<ChartAccount> chart = ExportChart(ledger);
  ASSERT_EQ(chart.size(), 2u);
  EXPECT_EQ(chart[0].balanceCents, 1250);
  EXPECT_EQ(chart[1].name, "Real 9999");
  // An empty ledger has not even a header record, so the export throws instead of returning an
  // empty chart.
  EXPECT_THROW(ExportChart({}), ChartError);
}

// The built tool, end to end: import, dump, a refusal, export.
TEST(GltoolChart, ImportDumpRefuseExport) {
  TestDir dir;
  const std::string ledger = dir / "CAB0387.GL1";
  // Each run overwrites "out" and "err", so output needed later must be read before the next call.
  // The result is the exit code, or -1 when the tool did not exit normally, which matches none of
  // the codes expected below.
  const auto run = [&](const std::string& args) {
    const std::string command = std::string(QM_GLTOOL) + " " + args + " >" + (dir / "out") + " 2>" + (dir / "err");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const auto file = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the tool starts.
  std::ofstream(dir / "good.csv") << kHeaderRow << "1000,Cash,1,D,10.00\n4000,Sales,50,D,-10.00\n";
  // The amounts cancel out, 5.00 - 5.00 = 0, so the repeated number is the only reason for the
  // refusal.
  std::ofstream(dir / "bad.csv") << kHeaderRow << "2000,Loan,30,D,5.00\n2000,Loan again,30,D,-5.00\n";

  ASSERT_EQ(run("import-chart " + ledger + " " + (dir / "good.csv") + " --company 'Acme Supply'"), 0) << file("err");
  ASSERT_EQ(run("dump " + ledger), 0) << file("err");
  const std::string dump = file("out");
  EXPECT_NE(dump.find("\n1\t0x00\t          \tAcme Supply*"), std::string::npos) << dump;
  // The name is padded to 30 characters: "Cash" and 26 blanks.
  EXPECT_NE(dump.find("\n2\t1\t1000      \tCash" + std::string(26, ' ') + "\t 1\tD\t        \t0\t10\t10\t0\t0\t"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("\n3\t1\t4000      \tSales"), std::string::npos) << dump;
  // Two accounts end at record 3, so record 4 is the first spare slot, with status 0.
  EXPECT_NE(dump.find("\n4\t0\t0xFFFFFFFFFFFFFFFFFFFF\t"), std::string::npos) << dump;

  const std::string before = file("CAB0387.GL1");
  EXPECT_EQ(run("import-chart " + ledger + " " + (dir / "bad.csv")), 1);
  // Only the end of the path is matched, since the directory belongs to this test run.
  EXPECT_NE(file("err").find("bad.csv, line 3: account number \"2000\" repeats line 2"), std::string::npos)
      << file("err");
  EXPECT_EQ(file("CAB0387.GL1"), before);

  ASSERT_EQ(run("export-chart " + ledger), 0) << file("err");
  // The files can be equal because good.csv is already as the export writes it: the standard
  // header row, accounts in byte order, two decimals and no needless quotes.
  EXPECT_EQ(file("out"), file("good.csv"));
}

}  // namespace
}  // namespace qm
