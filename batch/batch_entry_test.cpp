// Batch entry in process: a Frame over an in-memory installation, keys from
// a script, the batch file's records checked field by field and the screens
// read back from the scripted terminal's screen file.
#include "batch/batch_entry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formats/ledger_test_util.h"
#include "formats/payroll_files.h"
#include "frame/in_process_frame.h"
#include "frame/program_harness.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "records/picture.h"

namespace qm {
namespace {

namespace pf = payroll_fields;

constexpr const char* kBatchPath = "/h/C/D/CAB.GL6";

// Records of `length` bytes, each filled by `fill`, one after another.
template <typename Fill>
std::vector<uint8_t> Records(int length, int count, Fill fill) {
  std::vector<uint8_t> bytes;
  for (int r = 1; r <= count; ++r) {
    std::vector<uint8_t> record(static_cast<size_t>(length), ' ');
    fill(r, record.data());
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

struct Person {
  int number;
  const char* name;
  const char* account = "";
};

struct Code {
  int inUse;
  const char* name;
  const char* account;
  char category;
};

class BatchEntryTest : public InProcessFrameTest {
 protected:
  BatchEntryTest() {
    env_.SetContents("/h/C/D/CAB0387.GL1", LedgerBytes(MakeHeader("Acme Supply"),
                                                       {{"1000", "Cash in Bank"},
                                                        {"2000", "Accounts Payable"},
                                                        {"2100", "Withholding Taxes"},
                                                        {"5000", "Rent Expense"},
                                                        {"6000", "Wages Expense"},
                                                        {"6100", "Bonus Expense"}},
                                                       2));
    People("/h/C/D/CAB87.AP1", kVendorRecordLength, pf::kVendorNumber, pf::kVendorName,
           {{5, "Zenith Office", "5000"}, {12, "Acme Paper Company", "2000"}, {40, "Blue Sky Printing"}});
    People("/h/C/D/CAB87.PR1", kEmployeeRecordLength, pf::kEmployeeNumber, pf::kEmployeeName,
           {{3, "John Doe"}, {7, "Jane Roe"}});
    env_.SetContents("/h/C/D/CAB87.PR5", std::vector<uint8_t>(2 * kDeductionRecordLength, 0));
    Codes({{1, "Gross Wages", "6000", ' '},
           {1, "Federal Tax", "2100", ' '},
           {1, "FICA", "2100", ' '},
           {0, "Unused", "2100", ' '},
           {1, "State Tax", "2100", ' '},
           {1, "Bonus", "6100", 'B'},
           {1, "Union Dues", "2100", 'D'},
           {1, "Tips", "6000", 'T'}});
    context_.payroll.CategoryKind.fill(' ');
    context_.payroll.CategoryKind['B' - 'A' + 1] = 'E';
  }

  void People(const std::string& path, int length, const Field& number, const Field& name, std::vector<Person> people) {
    env_.SetContents(path, Records(length, static_cast<int>(people.size()), [&](int r, uint8_t* record) {
                       const Person& p = people[static_cast<size_t>(r - 1)];
                       PutInt16(record + number.offset, p.number);
                       PutField(record, name, p.name);
                       if (length == kVendorRecordLength) PutField(record, pf::kVendorAccount, p.account);
                     }));
  }

  void Codes(std::vector<Code> codes) {
    std::vector<uint8_t> bytes =
        Records(kPayrollCodeRecordLength, static_cast<int>(codes.size()), [&](int r, uint8_t* record) {
          const Code& c = codes[static_cast<size_t>(r - 1)];
          record[pf::kEDInUse.offset] = static_cast<uint8_t>(c.inUse);
          PutField(record, pf::kEDName, c.name);
          PutField(record, pf::kEDAccount, c.account);
          record[pf::kEDCategory.offset] = static_cast<uint8_t>(c.category);
        });
    std::vector<uint8_t> marker(kPayrollCodeRecordLength, ' ');
    marker[0] = marker[1] = kEndMarkerByte;
    bytes.insert(bytes.end(), marker.begin(), marker.end());
    env_.SetContents("/h/C/D/CAB.PR0", bytes);
  }

  // A batch file holding `lines` and its end marker.
  void Batch(const std::vector<BatchLine>& lines) {
    std::vector<uint8_t> bytes;
    for (const BatchLine& line : lines) bytes.insert(bytes.end(), line.bytes.begin(), line.bytes.end());
    std::vector<uint8_t> marker(kBatchRecordLength, ' ');
    marker[0] = marker[1] = kEndMarkerByte;
    bytes.insert(bytes.end(), marker.begin(), marker.end());
    env_.SetContents(kBatchPath, bytes);
  }

  // Runs the option with `keys` (which must end by leaving it with ESC).
  void Enter(const std::string& keys) {
    keys_ = keys;
    Frame& f = StartFrame(keys);
    f.Designation = "AB";
    f.PayrollDesignation = "AB";
    f.CompanyName = "Acme Supply";
    f.CurrentPeriod = "0387";
    f.SystemDate = "03/15/87";
    f.ClientState = 2;
    f.LeftMargin = leftMargin_;
    for (size_t slot = 1; slot <= 5; ++slot) f.DataPath[slot] = "C:\\D\\";
    static constexpr const char* kSources[] = {"", "CK", "AR", "PR", "CR", "JE", "CE", " "};
    for (size_t k = 1; k <= 7; ++k) f.SourceName[k] = kSources[k];
    EXPECT_THROW(EnterBatch(f, context_), AbandonWork);
    EXPECT_EQ(terminal_->State().keyPosition, ParseKeyScript(keys).size()) << "keys left over";
  }

  int LineCount() const { return static_cast<int>(env_.Contents(kBatchPath).size()) / kBatchRecordLength - 1; }
  BatchLine Line(int r) const {
    return BatchLine::From(env_.Contents(kBatchPath).data() + (r - 1) * kBatchRecordLength);
  }
  std::string Row(int row) const { return lib_->screen().RowText(row); }

  // The screen shown while waiting for the key that follows `prefix` of
  // the key script.
  std::vector<std::string> ScreenAfter(const std::string& prefix) const {
    EXPECT_EQ(keys_.rfind(prefix, 0), 0u) << "not a prefix of the keys";
    const size_t wanted = ParseKeyScript(prefix).size() + 1;
    std::istringstream in(Installation::Slurp(dir_ / "screens"));
    std::vector<std::string> rows;
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("--- screen", 0) == 0) {
        ++n;
        continue;
      }
      if (n == wanted) rows.push_back(line);
    }
    return rows;
  }
  bool AnyScreenShows(const std::string& text) const {
    return Installation::Slurp(dir_ / "screens").find(text) != std::string::npos;
  }

  BatchContext context_;
  std::string keys_;
  int leftMargin_ = 0;
};

// A text as a screen row shows it, without trailing blanks.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Expected {
  int source;
  const char* date;
  double reference;
  std::string description;
  const char* account;
  double amount;
  int status;
};

void ExpectLine(const BatchLine& line, const Expected& e, char verified, int r) {
  SCOPED_TRACE("line " + std::to_string(r));
  EXPECT_EQ(line.Source(), e.source);
  EXPECT_EQ(line.EntryDate(), e.date);
  EXPECT_EQ(line.Reference(), e.reference);
  EXPECT_EQ(line.Description(), PadText(e.description, 24));
  EXPECT_EQ(line.LineAccount(), PadText(e.account, 10));
  EXPECT_EQ(line.Amount(), e.amount);
  EXPECT_EQ(line.Posted(), 'N');
  EXPECT_EQ(line.AccountVerified(), verified);
  EXPECT_EQ(line.LineStatus(), e.status);
}

// Validity off, then `lines` journal lines dated the 2nd to account 5000,
// each followed by the amount keys given.
std::string JournalLines(const std::vector<std::string>& amounts) {
  std::string keys = "N<ENTER>";
  for (const std::string& amount : amounts) keys += "<ENTER>5<ENTER>2<ENTER>X<ENTER>5000<ENTER>" + amount;
  return keys;
}

TEST_F(BatchEntryTest, ASmallBatchOfJournalCheckAndPayrollLines) {
  const std::string keys =
      "<ENTER>"  // validity checking on
      // 1: rent; an account not in the chart opens the lookup first
      "<ENTER>5<ENTER>2<ENTER>Rent for March<ENTER>5001<ENTER><ESC>5000<ENTER>150000<ENTER>"
      // 2: the same entry, ENTER repeating its fields; the cash side a credit
      "<ENTER><ENTER><ENTER><ENTER>1000<ENTER><ENTER>150000<ENTER>"
      // 3: a check to vendor 12 (13 is not on file) to the vendor's account
      "<ENTER>1<ENTER><ENTER>1000<ENTER>13<ENTER><ESC>12<ENTER>.<ENTER>25000<ENTER>"
      // 4: F2 repeats the check's line data
      "<ENTER><F2>1000<ENTER><ENTER>25000<ENTER>"
      // 5: payroll for employee 7, gross wages by code 1
      "<ENTER>3<ENTER><ENTER>.<ENTER>7<ENTER>1<ENTER>80000<ENTER>"
      // 6: tips, a memo code
      "<ENTER><ENTER><ENTER><ENTER><ENTER>8<ENTER>5000<ENTER>"
      // 7: federal tax, a deduction
      "<ENTER><ENTER><ENTER><ENTER><ENTER>2<ENTER>12000<ENTER>"
      // 8: net pay from cash
      "<ENTER><ENTER><ENTER><ENTER><ENTER>1000<ENTER><ENTER>68000<ENTER>"
      "<ESC>";
  Enter(keys);
  const std::string jane = PadText("7/Jane Roe", 21);
  const Expected expected[] = {
      {5, "03/02/87", 0, "Rent for March", "5000", 1500.00, 0},
      {5, "03/02/87", 0, "Rent for March", "1000", -1500.00, 0},
      {1, "03/02/87", 1000, " 12/Acme Paper Company", "2000", 250.00, 2},
      {1, "03/02/87", 1000, " 12/Acme Paper Company", "1000", -250.00, 0},
      {3, "03/02/87", 1001, jane + "/1", "6000", 800.00, 2},
      {3, "03/02/87", 1001, jane + "/8", "T", -50.00, 0},
      {3, "03/02/87", 1001, jane + "/2", "2100", -120.00, 0},
      {3, "03/02/87", 1001, jane, "1000", -680.00, 0},
  };
  ASSERT_EQ(LineCount(), 8);
  for (int r = 1; r <= 8; ++r) ExpectLine(Line(r), expected[r - 1], 'Y', r);

  EXPECT_TRUE(AnyScreenShows("The account number entered *5001*"));
  EXPECT_TRUE(AnyScreenShows("vendor  number entered * 13"));
  // While the amount is typed the account's name stands in the
  // description's place; afterwards the description is back.
  EXPECT_TRUE(AnyScreenShows("   3P 1 CK 03/02/87   1000 Accounts Payable         2000"));
  EXPECT_EQ(Row(11).substr(0, 51), "   3P 1 CK 03/02/87   1000  12/Acme Paper Company  ");
  EXPECT_EQ(Row(11).substr(63), Trimmed(FormatPicture(Frame::MoneyFormat, 250)));
  EXPECT_EQ(Row(12).substr(63), FormatPicture(Frame::MoneyFormat, 250) + "C");
  EXPECT_EQ(Row(14).substr(63), "(" + FormatPicture(Frame::MoneyFormatShort, 50) + ")");  // no "C" on a memo
  // The totals: the first entry after its first line, and at the end.
  EXPECT_TRUE(AnyScreenShows("J/E Total (1) :" + FormatPicture(Frame::MoneyFormat, 1500)));
  EXPECT_EQ(Row(4).substr(0, 31), "J/E Total (8) :" + FormatPicture(Frame::MoneyFormat, 0));
  EXPECT_EQ(Row(4).substr(40), "Batch Total : " + Trimmed(FormatPicture(Frame::MoneyFormat, 0)));
  EXPECT_EQ(context_.BatchTotal, 0);
}

TEST_F(BatchEntryTest, TheScreenAndItsTotals) {
  // An unbalanced second entry: the journal total follows it, the batch
  // total follows every line.
  const std::string keys = JournalLines({"1000<ENTER>"}) +
                           "<ENTER>5<ENTER>3<ENTER>Other<ENTER>5000<ENTER>250<ENTER>"
                           "<ENTER><ENTER><ENTER><ENTER>1000<ENTER><ENTER>100<ENTER><ESC>";
  context_.BatchTotal = 5;
  Enter(keys);
  const std::vector<std::string> start = ScreenAfter("N<ENTER>");
  EXPECT_NE(start[0].find("Company : AB  Acme Supply"), std::string::npos);
  EXPECT_NE(start[1].find("Post or Edit Transactions"), std::string::npos);
  EXPECT_NE(start[2].find("Month : 03/87"), std::string::npos);
  EXPECT_EQ(start[4],
            "Validity checking : OFF                 Batch Total : " + Trimmed(FormatPicture(Frame::MoneyFormat, 5)));
  EXPECT_EQ(start[7], " Line Type   Date   Refer.    Payee/Description        A/C #        Amount");
  EXPECT_EQ(start[8], " ---- ---- -------- ------ ------------------------ ---------- ---------------");
  EXPECT_EQ(Row(4), "J/E Total (3) :" + FormatPicture(Frame::MoneyFormat, 1.5) +
                        "         Batch Total : " + Trimmed(FormatPicture(Frame::MoneyFormat, 5 + 10 + 2.5 - 1)));
  EXPECT_EQ(Row(12).substr(27), "Press the <ESC> key when finished.");
}

// With a left margin the batch total stays where the screen first put it
// after every update.
TEST_F(BatchEntryTest, TheBatchTotalKeepsItsColumn) {
  leftMargin_ = 1;
  context_.BatchTotal = 5;
  Enter("N<ENTER><ENTER>5<ENTER>3<ENTER>Other<ENTER>5000<ENTER>250<ENTER><ESC>");
  const std::string label = "Batch Total : ";
  EXPECT_EQ(ScreenAfter("N<ENTER>")[4].substr(41), label + Trimmed(FormatPicture(Frame::MoneyFormat, 5)));
  EXPECT_EQ(Row(4).substr(41), label + Trimmed(FormatPicture(Frame::MoneyFormat, 7.5)));
}

TEST_F(BatchEntryTest, AmountsAreCentsUnlessTypedWithAPoint) {
  struct Case {
    const char* keys;
    double amount;
  } cases[] = {
      {"12345<ENTER>", 123.45},
      {"12345.6<ENTER>", 12345.60},
      {"50-<ENTER>", -0.50},               // a negative amount turns a debit into a credit
      {"<ENTER>12345<ENTER>", -123.45},    // ENTER flips the side and asks again
      {"<ENTER><ENTER>700<ENTER>", 7.00},  // and back
      {"<ENTER>50-<ENTER>", 0.50},         // a negative credit is a debit
      {"1.15<ENTER>", 1.15},               // no cent lost to binary fractions
      {"1.239<ENTER>", 1.23},              // a fraction of a cent is dropped
      {"0<ENTER>", 0},
  };
  std::vector<std::string> amounts;
  for (const Case& c : cases) amounts.push_back(c.keys);
  Enter(JournalLines(amounts) + "<ESC>");
  ASSERT_EQ(LineCount(), static_cast<int>(std::size(cases)));
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(Line(static_cast<int>(k + 1)).Amount(), cases[k].amount) << cases[k].keys;
    EXPECT_EQ(Line(static_cast<int>(k + 1)).AccountVerified(), 'N');
  }
  // The "C" mark shows at column 79 as soon as ENTER flips the side, while
  // the amount is still being asked; a second ENTER takes it away.
  const std::string toAmount = JournalLines({"12345<ENTER>", "12345.6<ENTER>", "50-<ENTER>", ""});
  EXPECT_LT(ScreenAfter(toAmount)[12].size(), 80u);
  EXPECT_EQ(ScreenAfter(toAmount + "<ENTER>")[12].substr(63), std::string(16, ' ') + "C");
}

TEST_F(BatchEntryTest, DatesTypedAsADaySixDigitsOrInFull) {
  struct Case {
    const char* typed;
    const char* date;
  } cases[] = {
      {"022887", "02/28/87"},
      {"15", "02/15/87"},  // a day alone falls in the month of the last date
      {"031587", "03/15/87"},
      {"5", "03/05/87"},
      {"031585<ENTER>130187<ENTER>000187<ENTER>030087<ENTER>0315<ENTER>45<ENTER>03/45/87", "03/45/87"},
      {"123186", "12/31/86"},  // the year before the system date's
      {"04-01-87", "04/01/87"},
  };
  std::string keys = "N<ENTER>";
  for (const Case& c : cases) keys += std::string("<ENTER>5<ENTER>") + c.typed + "<ENTER>X<ENTER>5000<ENTER>1<ENTER>";
  Enter(keys + "<ESC>");
  ASSERT_EQ(LineCount(), static_cast<int>(std::size(cases)));
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(Line(static_cast<int>(k + 1)).EntryDate(), cases[k].date);
  EXPECT_EQ(terminal_->bells(), 6u);  // one for each refused date
}

TEST(ParseEntryDateTest, Rules) {
  struct Case {
    const char* reply;
    const char* period;  // before
    const char* date;    // nullptr: invalid
    const char* after;   // the entry period afterwards
  } cases[] = {
      {"15", "0287", "02/15/87", "0287"},     {"5", "0387", "03/05/87", "0387"},
      {"031587", "0287", "03/15/87", "0387"}, {"03/45/87", "0387", "03/45/87", "0387"},
      {"123186", "0387", "12/31/86", "1286"}, {"03-15-87", "0287", "03/15/87", "0387"},
      {"031585", "0387", nullptr, "0387"},    {"010188", "0387", nullptr, "0387"},
      {"131587", "0387", nullptr, "0387"},    {"001587", "0387", nullptr, "0387"},
      {"030087", "0387", nullptr, "0387"},    {"32", "0387", nullptr, "0387"},
      {"0", "0387", nullptr, "0387"},         {"0315", "0387", nullptr, "0387"},
      {"0315870", "0387", nullptr, "0387"},   {"15", "0385", nullptr, "0385"},
      {"ab/cd/87", "0387", nullptr, "0387"},
  };
  for (const Case& c : cases) {
    std::string period = c.period;
    const std::optional<std::string> date = ParseEntryDate(c.reply, period, "03/15/87");
    EXPECT_EQ(date.value_or("invalid"), c.date ? c.date : "invalid") << c.reply;
    EXPECT_EQ(period, c.after) << c.reply;
  }
}

TEST_F(BatchEntryTest, SourcesAndReferences) {
  const std::string line = "<ENTER>X<ENTER>5000<ENTER>1<ENTER>";
  Enter(
      "N<ENTER>"
      "<ENTER>0<ENTER>7<ENTER>6.6<ENTER>2" +
      line +                                                 // 1: 6.6 is source 7
      "<ENTER>1<ENTER><ENTER>.<ENTER>" + line +              // 2: "." after no reference: none
      "<ENTER><ENTER><ENTER>1000<ENTER>" + line +            // 3
      "<ENTER><ENTER><ENTER>.<ENTER>" + line +               // 4: "." after 1000
      "<ENTER><ENTER><ENTER>999999<ENTER>" + line +          // 5
      "<ENTER><ENTER><ENTER>.<ENTER>" + line +               // 6: past the last check number
      "<ENTER>2.4<ENTER><ENTER>X<ENTER>5000<ENTER>1<ENTER>"  // 7: source 2 carries no reference
      "<ENTER>3<ENTER><F2>5000<ENTER>1<ENTER>"               // 8: payroll, F2 at the date
      "<ESC>");
  struct Case {
    int source;
    double reference;
  } cases[] = {{7, 0}, {1, 0}, {1, 1000}, {1, 1001}, {1, 999999}, {1, 0}, {2, 0}, {3, 0}};
  ASSERT_EQ(LineCount(), 8);
  for (int r = 1; r <= 8; ++r) {
    EXPECT_EQ(Line(r).Source(), cases[r - 1].source) << r;
    EXPECT_EQ(Line(r).Reference(), cases[r - 1].reference) << r;
  }
  EXPECT_EQ(Line(4).Description(), PadText("X", 24));  // a check line's text that names no vendor
  EXPECT_EQ(Line(4).LineStatus(), 0);
}

TEST_F(BatchEntryTest, ExistingLinesAreEditedPostedOnesRefused) {
  auto line = [](char posted, const char* account, double amount) {
    BatchLine l = BatchLine::Blank();
    l.SetEntryDate("03/01/87");
    l.SetDescription("Old text");
    l.SetLineAccount(account);
    l.SetAmount(amount);
    l.SetPosted(posted);
    return l;
  };
  Batch({line('Y', "5000", 10), line('R', "9999", 100), line('N', "6000", -45.67)});
  const std::vector<uint8_t> before = env_.Contents(kBatchPath);
  context_.BatchTotal = 100 - 45.67;
  Enter(
      "<ENTER>"
      "1<ENTER>"                                                                  // posted: refused
      "4<ENTER>"                                                                  // above the count: asked again
      "2<ENTER><ENTER><ENTER>New text<ENTER><ENTER><ESC>1000<ENTER>30000<ENTER>"  // rejected: corrected
      "3<ENTER><ENTER><ENTER><ENTER><ENTER>*<ENTER>"                              // ENTER and "*" keep everything
      "<ESC>");
  EXPECT_TRUE(AnyScreenShows("  1E >>> This line has already been posted and cannot be edited. <<<"));
  ASSERT_EQ(LineCount(), 3);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kBatchRecordLength, env_.Contents(kBatchPath).begin()));
  ExpectLine(Line(2), {5, "03/01/87", 0, "New text", "1000", 300, 0}, 'Y', 2);
  ExpectLine(Line(3), {5, "03/01/87", 0, "Old text", "6000", -45.67, 0}, 'Y', 3);
  EXPECT_NEAR(context_.BatchTotal, 300 - 45.67, 1e-9);
  EXPECT_EQ(Row(4).substr(54), Trimmed(FormatPicture(Frame::MoneyFormat, 300 - 45.67)));
}

// A field being typed over shows the reply alone: the old value, however
// wide it was shown, is cleared first, and F1 leaves no "@" behind.
TEST_F(BatchEntryTest, TypingOverAFieldClearsTheOldValue) {
  BatchLine l = BatchLine::Blank();
  l.SetSource(kSourceJournal);
  l.SetEntryDate("03/01/87");
  l.SetDescription("Old text");
  l.SetLineAccount("6000");
  l.SetAmount(4904.08);
  l.SetPosted('N');
  Batch({l});
  context_.BatchTotal = 4904.08;
  Enter(
      "<ENTER>"
      "1<ENTER><ENTER>2<ENTER>X<F1>"               // the date typed over, F1 at the description
      "1<ENTER><ENTER><ENTER><ENTER><ENTER>7<F1>"  // the amount typed over
      "<ESC>");
  const std::vector<std::string> lines = SplitLines(Installation::Slurp(dir_ / "screens"));
  bool dateSeen = false, amountSeen = false;
  for (const std::string& row : lines) {
    if (row.rfind("   1E", 0) != 0) continue;
    const std::string padded = row + std::string(80, ' ');
    if (padded.substr(10, 9) == "2        ") dateSeen = true;
    if (padded.substr(63, 16) == "7               ") amountSeen = true;
    EXPECT_EQ(row.find('@'), std::string::npos) << row;
  }
  EXPECT_TRUE(dateSeen) << Installation::Slurp(dir_ / "screens");
  EXPECT_TRUE(amountSeen) << Installation::Slurp(dir_ / "screens");
  EXPECT_EQ(Row(9).substr(63, 12), "*** VOID ***");
}

TEST_F(BatchEntryTest, F1VoidsTheLineAtAnyField) {
  const std::string line = "<ENTER>5<ENTER>2<ENTER>Kept<ENTER>5000<ENTER>100<ENTER>";
  Enter("N<ENTER>" + line +
        "<F1>"                                            // at the line number
        "<ENTER><F1>"                                     // at the source
        "<ENTER>5<ENTER>2<ENTER><F1>"                     // at the description
        "<ENTER>5<ENTER>2<ENTER>X<ENTER>5000<ENTER><F1>"  // at the amount
        + line + "<ESC>");
  ASSERT_EQ(LineCount(), 2);
  EXPECT_EQ(Line(2).Description(), PadText("Kept", 24));
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(row).substr(63), "*** VOID ***") << row;
  EXPECT_EQ(context_.BatchTotal, 2);
}

TEST_F(BatchEntryTest, F2RepeatsTheRestOfThePriorLine) {
  Enter(
      "N<ENTER>"
      "<ENTER>1<ENTER>022887<ENTER>1000<ENTER>12<ENTER>.<ENTER>100<ENTER>"
      "<ENTER><F2>1000<ENTER>100-<ENTER>"       // at the source
      "<ENTER>4<ENTER><F2>1000<ENTER>1<ENTER>"  // at the date: source typed
      "<F2>1000<ENTER>1<ENTER>"                 // at the line number
      "<ESC>");
  ASSERT_EQ(LineCount(), 4);
  EXPECT_EQ(Line(1).Description(), PadText(" 12/Acme Paper Company", 24));
  EXPECT_EQ(Line(2).LineData(), Line(1).LineData());
  EXPECT_EQ(Line(2).Amount(), -1);
  // A cash receipt takes the date and description but carries no reference.
  EXPECT_EQ(Line(3).Source(), 4);
  EXPECT_EQ(Line(3).EntryDate(), "02/28/87");
  EXPECT_EQ(Line(3).Reference(), 0);
  EXPECT_EQ(Line(3).Description(), Line(1).Description());
  EXPECT_EQ(Line(4).LineData(), Line(3).LineData());
}

TEST_F(BatchEntryTest, TheEntryAreaScrollsBelowRow22) {
  std::string keys = JournalLines({"1<ENTER>"});
  for (int k = 2; k <= 16; ++k) keys += "<F2>5000<ENTER>1<ENTER>";
  Enter(keys + "<ESC>");
  ASSERT_EQ(LineCount(), 16);
  EXPECT_EQ(Row(8), " ---- ---- -------- ------ ------------------------ ---------- ---------------");
  EXPECT_EQ(Row(9).substr(0, 5), "   4P");
  EXPECT_EQ(Row(21).substr(0, 5), "  16P");
  EXPECT_EQ(Row(22).substr(27), "Press the <ESC> key when finished.");
  EXPECT_EQ(Row(23), "");
}

TEST_F(BatchEntryTest, PayrollCodesGiveTheAccountAndTheSide) {
  struct Case {
    const char* keys;
    const char* account;
    const char* code;  // positions 22-24 of the description
    double amount;
  } cases[] = {
      {"1<ENTER>100", "6000", "/1 ", 1},
      {"4<ENTER>9<ENTER>02<ENTER>100", "2100", "/02", -1},  // code 4 unused, 9 beyond the file
      {"6<ENTER>100", "6100", "/6 ", 1},                    // an earning category: a debit
      {"7<ENTER>100", "2100", "/7 ", -1},
      {"8<ENTER>100", "T", "/8 ", -1},
      {"6100<ENTER>100", "6100", "   ", 1},
  };
  std::string keys = "N<ENTER><ENTER>3<ENTER>2<ENTER>1<ENTER>3<ENTER>" + std::string(cases[0].keys) + "<ENTER>";
  for (size_t k = 1; k < std::size(cases); ++k)
    keys += std::string("<ENTER><ENTER><ENTER><ENTER><ENTER>") + cases[k].keys + "<ENTER>";
  // A journal line after them repeats the description without the code.
  Enter(keys + "<ENTER>5<ENTER><ENTER><ENTER>5000<ENTER>1<ENTER><ESC>");
  ASSERT_EQ(LineCount(), static_cast<int>(std::size(cases)) + 1);
  EXPECT_EQ(Line(LineCount()).Description(), PadText("3/John Doe", 24));
  for (size_t k = 0; k < std::size(cases); ++k) {
    const BatchLine l = Line(static_cast<int>(k + 1));
    EXPECT_EQ(l.LineAccount(), PadText(cases[k].account, 10)) << cases[k].keys;
    EXPECT_EQ(l.Description(), PadText("3/John Doe", 21) + cases[k].code) << cases[k].keys;
    EXPECT_EQ(l.Amount(), cases[k].amount) << cases[k].keys;
  }
  EXPECT_EQ(Line(1).LineStatus(), 1);
  // Memo lines count in no total.
  EXPECT_DOUBLE_EQ(context_.BatchTotal, 1.01);
}

}  // namespace
}  // namespace qm
