// Setting up, editing and deleting closing entries in process: the keys a
// person types on the sub-menu, the add screen and the numbered-field
// screen, and the exact records written (or not written).
#include "closing/closing_setup.h"

#include <gtest/gtest.h>

#include "closing/closing_posting.h"
#include "closing/closing_report.h"
#include "closing/closing_test_fixture.h"

namespace qm {
namespace {

// Runs the option with `keys`, which end with ESC (back to the menu).
void RunSetUp(ClosingFixture& x, const std::string& keys) {
  Frame& f = x.Start(keys);
  EXPECT_THROW(SetUpClosingEntries(f), AbandonWork);
  f.files.CloseDataFile(0);
}

const std::string kAddFive = "1<ENTER>5<ENTER>N<ENTER><ENTER>Supplies<ENTER>";

TEST(ClosingSetUpTest, EntryFiveIntoAnEmptyFileWithTheAmountsAsTyped) {
  ClosingFixture x;
  // 12345. is 12345.00, 12345 is 123.45, 5 on the credit side -0.05, and
  // F2 balances the entry.
  RunSetUp(x, kAddFive + "6100<ENTER>12345.<ENTER>6000<ENTER>12345<ENTER>2100<ENTER><ENTER>5<ENTER>1000<ENTER><F2>" +
                  "<ENTER><ESC>");
  ASSERT_EQ(x.ClosingRecords(), 11);
  const ClosingEntry blank = ClosingEntry::BlankSlot();
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(x.Entry(r).bytes, blank.bytes) << r;
  const ClosingEntry e = x.Entry(11);
  EXPECT_EQ(e.Description(), "C/E 5:  Supplies        ");
  EXPECT_EQ(e.EntryType(), 'C');
  EXPECT_EQ(e.Period(), 'M');
  EXPECT_EQ(e.LineCount(), 4);
  EXPECT_EQ(e.UsedLength(), 36 + 4 * 18);
  EXPECT_EQ(e.NotYetPosted(), 1);
  EXPECT_EQ(e.TransactionType(), 6);
  EXPECT_EQ(e.LastDate(), "033187");
  const double amounts[] = {12345.00, 123.45, -0.05, -12468.40};
  const char* accounts[] = {"6100      ", "6000      ", "2100      ", "1000      "};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_DOUBLE_EQ(e.LineAmount(i), amounts[i - 1]) << i;
    EXPECT_EQ(e.LineAccount(i), accounts[i - 1]) << i;
  }
  for (int i = 5; i <= 11; ++i) {
    EXPECT_EQ(e.LineAccount(i), std::string(10, ' ')) << i;
    EXPECT_EQ(e.LineAmount(i), 0) << i;
  }
  for (int k = 234; k < 254; ++k) EXPECT_EQ(e.bytes[static_cast<size_t>(k)], ' ') << k;
  EXPECT_TRUE(x.Shows("* * * This Closing Entry is in balance - press ENTER to validate :"));
  EXPECT_TRUE(x.Shows("     TOTAL (needs     $12,468.40- to balance)      $12,468.45            $.05-"))
      << x.AllScreens();
}

TEST(ClosingSetUpTest, EntryNumbersRefusedAndAnEntryInUse) {
  ClosingFixture x;
  x.Entries({{11, TestEntry(5, 'C', 'M', "Supplies", {{"6100", 1}, {"1000", -1}})}});
  const std::vector<uint8_t> before = x.File("CAB.GL7");
  // 0, 101 and a word are refused; 5 is in use; 2 is free, and a file of
  // 11 records gets record 5 and nothing more.
  Frame& f =
      x.Start("1<ENTER>0<ENTER>101<ENTER>abc<ENTER>2.5<ENTER>5<ENTER><ENTER>2<ENTER>Y<ENTER>a<ENTER>Bonus<ENTER>" +
              std::string("6000<ENTER>100<ENTER>2100<ENTER><F2><ENTER><ESC>"));
  const int bells = x.lib->bellsRung();
  EXPECT_THROW(SetUpClosingEntries(f), AbandonWork);
  f.files.CloseDataFile(0);
  EXPECT_GE(x.lib->bellsRung() - bells, 4);
  EXPECT_TRUE(x.Shows(">> This Closing Entry already used for C/E 5:  Supplies         <<")) << x.AllScreens();
  ASSERT_EQ(x.ClosingRecords(), 11);
  const ClosingEntry two = x.Entry(5);
  EXPECT_EQ(two.EntryType(), 'R');
  EXPECT_EQ(two.Period(), 'A');
  EXPECT_EQ(two.Description(), "C/E 2:  Bonus           ");
  EXPECT_EQ(two.LineCount(), 2);
  EXPECT_EQ(x.Entry(11).bytes, ClosingEntry::From(before.data() + 10 * 256).bytes);
  // Entries 1 and 100 are accepted.
  ClosingFixture y;
  RunSetUp(y, "1<ENTER>100<ENTER><ENTER><ENTER>Last<ENTER>6000<ENTER>1<ENTER>2100<ENTER><F2><ENTER>1<ENTER>" +
                  std::string("<ENTER><ENTER>First<ENTER>6000<ENTER>1<ENTER>2100<ENTER><F2><ENTER><ESC>"));
  ASSERT_EQ(y.ClosingRecords(), 201);
  EXPECT_EQ(y.Entry(201).Description(), "C/E 100:Last            ");
  EXPECT_EQ(y.Entry(3).Description(), "C/E 1:  First           ");
  EXPECT_FALSE(y.Entry(2).InUse());
}

// Asking makes no file: the client without closing entries keeps none
// until the first entry is saved, whatever is refused or given up before.
TEST(ClosingSetUpTest, OnlyASavedEntryMakesTheFile) {
  for (const char* keys : {
           "1<ENTER>0<ENTER>101<ENTER>abc<ENTER><ENTER><ESC>",         // refused numbers, back to the sub-menu
           "2<ENTER>5<ENTER><ENTER>5<ENTER>3<ENTER><ESC>",             // edit and delete find no entry
           "1<ENTER>5<ENTER>N<ENTER><ENTER>Supplies<ENTER>6100<ESC>",  // the entry given up on its screen
       }) {
    ClosingFixture x;
    RunSetUp(x, keys);
    EXPECT_FALSE(x.Exists("CAB.GL7")) << keys << x.AllScreens();
  }
  ClosingFixture x;
  RunSetUp(x, "1<ENTER>0<ENTER>" + kAddFive.substr(std::string("1<ENTER>").size()) +
                  "6100<ENTER>100<ENTER>1000<ENTER><F2><ENTER><ESC>");
  ASSERT_EQ(x.ClosingRecords(), 11);
  EXPECT_EQ(x.Entry(11).Description(), "C/E 5:  Supplies        ");
}

TEST(ClosingSetUpTest, RedoingALineAndGoingOnAfterBalance) {
  ClosingFixture x;
  // F1 on line 1 is looked up as an account (and fails); F1 on line 2
  // redoes line 1; "C" at the balance goes on to line 3.
  RunSetUp(x, "1<ENTER>3<ENTER>N<ENTER><ENTER>Redo<ENTER><F1><ENTER>6100<ENTER>10000<ENTER><F1>6100<ENTER>5000<ENTER>" +
                  std::string("1000<ENTER><ENTER>5000<ENTER>C<ENTER>2100<ENTER><F2><ENTER><ESC>"));
  EXPECT_TRUE(x.Shows("General Ledger Account Lookup"));
  EXPECT_TRUE(x.Shows("The account number entered *@*"));
  const ClosingEntry e = x.Entry(7);
  ASSERT_EQ(e.LineCount(), 3);
  EXPECT_DOUBLE_EQ(e.LineAmount(1), 50);
  EXPECT_DOUBLE_EQ(e.LineAmount(2), -50);
  EXPECT_EQ(e.LineAccount(3), "2100      ");
  EXPECT_EQ(e.LineAmount(3), 0);
}

TEST(ClosingSetUpTest, LargeAmountsWordsAndTheElevenLineLimit) {
  ClosingFixture x;
  std::string keys = "1<ENTER>4<ENTER>N<ENTER><ENTER>Eleven<ENTER>";
  // 1,500,000.00 asks for confirmation; "N" asks the debit side again; a
  // word is no amount.
  keys += "6100<ENTER>150000000<ENTER>N<ENTER>ten<ENTER><ENTER>100<ENTER>";
  for (int k = 2; k <= 10; ++k) keys += "6100<ENTER>100<ENTER>";
  keys += "1000<ENTER><ENTER><ESC>";  // line 11 takes no amount
  RunSetUp(x, keys);
  EXPECT_TRUE(x.Shows("Please check the amount carefully :  $1,500,000.00   Is it correct ?")) << x.AllScreens();
  EXPECT_TRUE(x.Shows(">>> The amount must be a number - press ENTER :"));
  EXPECT_TRUE(x.Shows(">>> Only one more line allowed after this one <<<"));
  EXPECT_TRUE(x.Shows(">>> J/E MUST BALANCE AFTER THIS LINE <<<"));
  const ClosingEntry e = x.Entry(9);
  ASSERT_EQ(e.LineCount(), 11);
  EXPECT_EQ(e.UsedLength(), 234);
  EXPECT_DOUBLE_EQ(e.LineAmount(1), 1);
  EXPECT_DOUBLE_EQ(e.LineAmount(11), -10);

  // "C" after line 11 gives the entry up; ESC in the middle too: nothing
  // written.
  for (const std::string& end : {std::string("1000<ENTER>C<ENTER>"), std::string("<ESC>")}) {
    ClosingFixture y;
    std::string again = "1<ENTER>4<ENTER>N<ENTER><ENTER>Eleven<ENTER>";
    for (int k = 1; k <= 10; ++k) again += "6100<ENTER>100<ENTER>";
    RunSetUp(y, again + end);
    EXPECT_EQ(y.ClosingRecords(), 0) << end;
  }
}

// --- editing and deleting -------------------------------------------------------

void WithPostedEntry(ClosingFixture& x) {
  ClosingEntry e = TestEntry(1, 'C', 'M', "Supplies", {{"6100", 100}, {"1000", -100}, {"2000", 0}});
  e.MarkPosted("03/15/87");
  ClosingEntry reversal = TestEntry(1, 'R', 'M', "Supplies", {{"6100", -100}, {"1000", 100}});
  x.Entries({{3, e}, {2, reversal}});
}

TEST(ClosingEditTest, AmountsAreHundredthsAndTheEntryMustBalance) {
  struct Case {
    const char* typed;
    const char* balancing;
    double amount;
  };
  for (const Case& c : {Case{"12345", "-12345", 123.45}, Case{"123.45", "-123.45", 1.2345}}) {
    ClosingFixture x;
    WithPostedEntry(x);
    RunSetUp(x, "2<ENTER>1<ENTER>12<ENTER>" + std::string(c.typed) + "<ENTER><ENTER><ENTER>13<ENTER>" + c.balancing +
                    "<ENTER><ENTER><ESC>");
    EXPECT_TRUE(x.Shows(">>> This entry is not balanced - press ENTER to correct :")) << c.typed;
    const ClosingEntry e = x.Entry(3);
    EXPECT_DOUBLE_EQ(e.LineAmount(1), c.amount) << c.typed;
    EXPECT_DOUBLE_EQ(e.LineAmount(2), -c.amount) << c.typed;
    EXPECT_EQ(e.LineCount(), 3);  // line 3 keeps its account
    EXPECT_EQ(e.NotYetPosted(), 0);
    EXPECT_EQ(e.LastDate(), "031587");
    EXPECT_EQ(e.TransactionType(), 6);
  }
}

TEST(ClosingEditTest, AnUnbalancedEntryIsNeverWritten) {
  ClosingFixture x;
  WithPostedEntry(x);
  const std::vector<uint8_t> before = x.File("CAB.GL7");
  RunSetUp(x, "2<ENTER>1<ENTER>12<ENTER>5<ENTER><ENTER><ENTER><ENTER><ENTER><ESC>");
  EXPECT_EQ(x.File("CAB.GL7"), before);
}

TEST(ClosingEditTest, AccountsDescriptionTypeAndPeriod) {
  ClosingFixture x;
  WithPostedEntry(x);
  // 9999 is not in the ledger: asked again at the field.  24 refuses "X";
  // 26 changes nothing; 0 validates.
  RunSetUp(x, "2<ENTER>1<ENTER>1<ENTER>9999<ENTER>6000<ENTER>23<ENTER>New text<ENTER>24<ENTER>X<ENTER>R<ENTER>" +
                  std::string("25<ENTER>A<ENTER>26<ENTER>0<ENTER><ESC>"));
  const ClosingEntry e = x.Entry(3);
  EXPECT_EQ(e.LineAccount(1), "6000      ");
  EXPECT_EQ(e.Description(), "C/E 1:  New text        ");
  EXPECT_EQ(e.EntryType(), 'R');
  EXPECT_EQ(e.Period(), 'A');
  EXPECT_TRUE(x.Shows("24) Type : CLOSING...AUTO-REVERSES"));
  EXPECT_TRUE(x.Shows("25) Period : ANNUAL"));
  EXPECT_TRUE(x.Shows("Status : Already posted this period"));
  EXPECT_TRUE(x.Shows(" 1) Acct.# : 6100"));
  EXPECT_TRUE(x.Shows("Line  1     1) Acct.# : 6100           12) Amount :         $100.00"));
}

TEST(ClosingEditTest, AnAmountOnALineWithoutAnAccountKeepsTheLinesBeforeIt) {
  ClosingFixture x;
  WithPostedEntry(x);
  // Line 9 gets -5.00 and line 1 105.00: nine lines, and posting refuses
  // the blank accounts.
  RunSetUp(x, "2<ENTER>1<ENTER>20<ENTER>-500<ENTER>12<ENTER>10500<ENTER><ENTER><ESC>");
  ClosingEntry e = x.Entry(3);
  EXPECT_EQ(e.LineCount(), 9);
  EXPECT_EQ(e.UsedLength(), 36 + 9 * 18);
  EXPECT_DOUBLE_EQ(e.LineAmount(9), -5);
  e.SetNotYetPosted(1);
  x.Entries({{3, e}});
  Frame& f = x.Start("<ENTER><ENTER>");
  PostClosingEntries(f, ClosingRun::kClosing);
  f.files.CloseDataFile(0);
  EXPECT_NE(x.Screen().find(">>> INVALID ACCOUNT            DETECTED ON ENTRY 1  <<<"), std::string::npos)
      << x.Screen();
  EXPECT_EQ(x.Entry(3).NotYetPosted(), 1);
}

TEST(ClosingEditTest, DeletingLeavesTheOtherHalf) {
  ClosingFixture x;
  WithPostedEntry(x);
  const ClosingEntry reversal = x.Entry(2);
  // "N" first: nothing written; then "Y".
  RunSetUp(x, "4<ENTER>1<ENTER>N<ENTER>1<ENTER>Y<ENTER><ENTER><ESC>");
  EXPECT_TRUE(x.Shows("ENTRY DELETED...Press ENTER to continue :"));
  const ClosingEntry deleted = x.Entry(3);
  EXPECT_EQ(deleted.EntryType(), 'X');
  EXPECT_EQ(deleted.Period(), 'X');
  EXPECT_EQ(deleted.Description(), std::string(24, ' '));
  EXPECT_EQ(deleted.UsedLength(), 0);
  EXPECT_EQ(deleted.LineAccount(1), "6100      ");
  EXPECT_EQ(x.Entry(2).bytes, reversal.bytes);
  // The reversing entry by its own number, shown as such; its closing
  // entry (deleted now) cannot be edited any more.
  RunSetUp(x, "3<ENTER>1<ENTER><ENTER><ESC>");
  EXPECT_TRUE(x.Shows("24) Type : REVERSING"));
  RunSetUp(x, "2<ENTER>1<ENTER><ESC>");
  EXPECT_GT(x.lib->bellsRung(), 0);
  RunSetUp(x, "5<ENTER>1<ENTER>Y<ENTER><ENTER><ESC>");
  EXPECT_FALSE(x.Entry(2).InUse());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A file that is not whole records, or whose slot in use claims more lines
// than a record holds, is refused before anything is read or written.
TEST(ClosingDamagedFileTest, EveryOptionRefusesItAndLeavesItAlone) {
  for (const bool shortTail : {true, false}) {
    ClosingFixture x;
    x.Entries({{3, TestEntry(1, 'C', 'M', "Supplies", {{"6100", 1}, {"1000", -1}})}});
    std::vector<uint8_t> bytes = x.File("CAB.GL7");
    if (shortTail)
      bytes.resize(bytes.size() + 17, 'z');
    else
      bytes[2 * 256 + closing_fields::kLineCount.offset] = 40;
    x.env.SetContents(std::string(ClosingFixture::kData) + "CAB.GL7", bytes);
    const std::vector<uint8_t> ledger = x.File("CAB0387.GL1");
    for (int option = 2; option <= 4; ++option) {
      Frame& f = x.Start("1<ENTER>1<ENTER><ENTER><ENTER><ESC>");
      try {
        if (option == 2) SetUpClosingEntries(f);
        if (option == 3) PrintClosingEntryReport(f);
        if (option == 4) PostClosingEntries(f, ClosingRun::kClosing);
        ADD_FAILURE() << "option " << option << " took a damaged file";
      } catch (const RunTimeError& error) {
        EXPECT_NE(std::string(error.what()).find("the closing-entry file is damaged"), std::string::npos)
            << error.what();
      }
      f.files.CloseDataFile(0);
      EXPECT_EQ(x.File("CAB.GL7"), bytes) << option;
      EXPECT_EQ(x.File("CAB0387.GL1"), ledger) << option;
    }
  }
}

}  // namespace
}  // namespace qm
