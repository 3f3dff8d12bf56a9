// QLG421 as a person runs it, through QM and the scripted terminal, on the
// demo installation: starting the new month for one client and for
// selected clients, the error listing, carrying balances forward and the
// fiscal year-end closing with their questions and refusals; and the walk
// through a year-end an accountant makes with the other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/program_harness.h"
#include "records/picture.h"

namespace qm {
namespace {

// The pointer looks into the string itself: it holds only while that string lives and is not
// changed.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A ledger file as its accounts.
struct Ledger {
  // The first record is the header and the accounts follow at whole multiples of the record
  // length; an incomplete record at the end is not read. Records not in use are skipped, so an
  // index into accounts is not a record number. A file shorter than one record fails the test but
  // leaves an object with a zeroed header and no accounts.
  explicit Ledger(const std::string& file) : bytes(file) {
    if (file.size() < kLedgerRecordLength) {
      ADD_FAILURE() << "no ledger";
      return;
    }
    header = LedgerHeader::From(Bytes(file));
    for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= file.size(); at += kLedgerRecordLength) {
      const AccountRecord a = AccountRecord::From(Bytes(file) + at);
      if (a.InUse()) accounts.push_back(a);
    }
  }
  // Finds an account by its number padded to ten characters, the form AccountNumber() is compared
  // in, so callers can write "3100". An unknown number fails the test and yields the first
  // account, so the ledger must hold at least one.
  const AccountRecord& Account(const std::string& number) const {
    for (const AccountRecord& a : accounts)
      if (a.AccountNumber() == PadText(number, 10)) return a;
    ADD_FAILURE() << "no account " << number;
    return accounts.front();
  }
  // The border between balance sheet and income statement comes from this ledger's own header, so
  // an account must be asked of the ledger it was read from.
  bool Income(const AccountRecord& a) const { return !a.IsBalanceSheet(header.FirstIncomeStatementLine()); }
  // Balances are signed, debits against credits, so a ledger in balance adds up to zero; the tests
  // allow half a cent for rounding.
  double Sum() const {
    double sum = 0;
    for (const AccountRecord& a : accounts) sum += a.Balance();
    return sum;
  }
  // Adds the income statement accounts with their signs as stored: a profit comes out negative,
  // which is why the tests expect less than -1000 for a profitable year.
  double NetIncome() const {
    double sum = 0;
    for (const AccountRecord& a : accounts)
      if (Income(a)) sum += a.Balance();
    return sum;
  }
  std::string bytes;
  // Starts from a zeroed record so that the member has a value when the constructor returns early
  // on a short file.
  LedgerHeader header = LedgerHeader::From(std::vector<uint8_t>(kLedgerRecordLength, 0).data());
  std::vector<AccountRecord> accounts;
};

// The money as the trial balance prints it, without its leading blanks.
std::string Money(double value) {
  std::string text = FormatPicture("$$##,###,###.##-", value);
  // Without the padding the text can be searched for in a printed line, whatever the width of the
  // column it stands in.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The test framework constructs this anew for each test, so every test has its own Installation
// and begins by filling it with Demo(). The other helpers read and replace files in its data
// directory and run programs on it; files persist between the runs of one test, which is how a
// later step sees what an earlier one did.
class MonthEndProgramTest : public ::testing::Test {
 protected:
  MonthEndProgramTest() : install_(QM_BIN_DIR) {}

  void Demo(const std::string& date) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date " + date + " --force > /dev/null";
    // A failed assertion leaves only this helper, not the test that called it; the test goes on
    // and its later checks fail as well.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string DataPath(const std::string& name) const { return install_.Path("C/QM/DATA/" + name); }
  std::string Data(const std::string& name) const { return Installation::Slurp(DataPath(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(DataPath(name)); }
  // Replaces the whole file, as opening it for output truncates it. The temporary stream is closed
  // at the end of the statement, so a program run next finds the bytes written.
  void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  void PutData(const std::string& name, const std::string& bytes) { Put(DataPath(name), bytes); }
  // A ledger's header changed to another new-month method.
  // The new-month method and, when not 0, the fiscal year-end month.
  void SetMethod(const std::string& name, int method, int fiscalYearEndMonth = 0) {
    std::string file = Data(name);
    LedgerHeader h = LedgerHeader::From(Bytes(file));
    h.SetNewMonthMethod(method);
    // With 0 the month in the file is kept, so a caller can change the method alone.
    if (fiscalYearEndMonth != 0) h.SetFiscalYearEndMonth(fiscalYearEndMonth);
    std::vector<uint8_t> header(kLedgerRecordLength);
    h.To(header.data());
    // Exactly one record is exchanged for another of the same length, so the account records
    // behind it keep their places and contents.
    file.replace(0, kLedgerRecordLength, reinterpret_cast<const char*>(header.data()), kLedgerRecordLength);
    PutData(name, file);
  }
  // Runs `program` from QM on `date`; the keys end it (exit code 98).
  ProgramRun Run(const std::string& program, const std::string& date, const std::string& keys) {
    install_.SetEnv("QM_DATE", date);
    ProgramRun run = install_.Run("QM", {program}, keys);
    // An expectation, not an assertion: the function returns a value, and the run is handed back
    // even after a wrong exit code so that the caller's own checks still report.
    EXPECT_EQ(run.exitCode, 98) << run.output << run.AllScreens();
    return run;
  }
  // One client's month start, both warnings answered with `answer`.
  ProgramRun StartOneClient(const std::string& date, const std::string& designation, const std::string& answers) {
    // In order: menu choice 2, Y to the old month's date, mode 1 for one client, the designation,
    // Y to confirm it, ENTER, then the answers to whatever warnings are due, ENTER and ESC to
    // leave. For a client with both warnings the answers are "Y<ENTER>Y<ENTER>"; "<ENTER>" alone
    // declines the first, and an empty string suits a run that asks nothing.
    return Run("QLG421", date,
               "2<ENTER>Y<ENTER>1<ENTER>" + designation + "<ENTER>Y<ENTER><ENTER>" + answers + "<ENTER><ESC>");
  }

  Installation install_;
};

// --- one client ----------------------------------------------------------

TEST_F(MonthEndProgramTest, OneClientsMonthStartOnTheDemo) {
  Demo("03/15/87");
  // The files as they were before any run; the later comparisons, and the staged crash at the end,
  // go back to these bytes.
  const std::string oldLedger = Data("CRT0387.GL1");
  const std::string batch = Data("CRT.GL6");
  const std::string closing = Data("CRT.GL7");

  // Not the old month's date: back to the menu.
  ProgramRun run = Run("QLG421", "03/15/87", "2<ENTER>N<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows(">>> Return to the Menu & change the date to the Old Month (F8) <<<")) << run.AllScreens();
  EXPECT_NE(run.LastScreen().find("Your choice :"), std::string::npos);
  EXPECT_FALSE(Exists("CRT0487.GL1"));

  // Another client: N at the question chooses again, and the mode is asked
  // again.
  run = Run("QLG421", "03/15/87", "2<ENTER>Y<ENTER>1<ENTER>RT<ENTER>N<ENTER><ENTER>PP<ENTER>1<ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Preparing to change companies ...")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("The Client file number is PP - okay ?"));
  EXPECT_FALSE(Exists("CRT0487.GL1") || Exists("CPP0487.GL1"));

  // The batch has lines not posted: ENTER at the warning stops the run.
  run = StartOneClient("03/15/87", "RT", "<ENTER>");
  EXPECT_TRUE(run.Shows("The Client file number is RT - okay ?")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("...Checking Batch Input file."));
  EXPECT_TRUE(run.Shows("WARNING - One or more batch entries have not been updated in the ledger."));
  EXPECT_TRUE(run.Shows("... Process stopped at your request. Returning to the Menu ..."));
  EXPECT_FALSE(Exists("CRT0487.GL1"));
  // Declining the warning must leave the closing entries alone too, not just hold back the new
  // ledger.
  EXPECT_EQ(Data("CRT.GL7"), closing);

  // Continued past both warnings: the new month, with the entries re-armed.
  run = StartOneClient("03/15/87", "RT", "Y<ENTER>Y<ENTER>");
  EXPECT_TRUE(run.Shows("WARNING : One or more closing entries have not been posted.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Do you want to continue anyway (assume No) ? Y"));
  EXPECT_TRUE(run.Shows("...Creating New Month's file."));
  EXPECT_TRUE(run.Shows("***** New Month's File(s) created *****"));
  EXPECT_TRUE(run.Shows("NOTE : You should not post transactions to the old month's files"));
  EXPECT_FALSE(run.Shows("BATCH FILE DELETED"));
  EXPECT_NE(run.LastScreen().find("Harbor Street Hardware"), std::string::npos) << "the client stays chosen";

  const Ledger before(oldLedger), after(Data("CRT0487.GL1"));
  EXPECT_EQ(Data("CRT0387.GL1"), oldLedger) << "the old month stays as it was";
  // The header is carried over byte for byte; the new month shows in the file's name, from 0387 to
  // 0487.
  EXPECT_EQ(after.bytes.substr(0, kLedgerRecordLength), oldLedger.substr(0, kLedgerRecordLength));
  ASSERT_EQ(after.accounts.size(), before.accounts.size());
  // The sizes were asserted equal first, so one index serves both ledgers. Balances go over
  // unchanged while the period's activity starts again from zero.
  for (size_t k = 0; k < after.accounts.size(); ++k) {
    EXPECT_EQ(after.accounts[k].AccountNumber(), before.accounts[k].AccountNumber());
    EXPECT_EQ(after.accounts[k].Balance(), before.accounts[k].Balance());
    EXPECT_EQ(after.accounts[k].PeriodActivity(), 0);
  }
  EXPECT_EQ(Data("CRT.GL6"), batch) << "a batch with lines not posted is kept";
  const std::string rearmed = Data("CRT.GL7");
  ASSERT_EQ(rearmed.size(), closing.size());
  // Entries are records of 256 bytes counted from 1, so record r starts at (r - 1) * 256: records
  // 3, 5 and 7 lie at 512, 1024 and 1536.
  for (int r : {3, 5, 7}) EXPECT_EQ(ClosingEntry::From(Bytes(rearmed) + (r - 1) * 256).NotYetPosted(), 1) << r;
  // The accrual is record 5, at offset 1024, taken from the file as it was before the start; its
  // reversal is record 4, at 768, in the file written by the start.
  const ClosingEntry accrual = ClosingEntry::From(Bytes(closing) + 4 * 256);
  const ClosingEntry reversal = ClosingEntry::From(Bytes(rearmed) + 3 * 256);
  ASSERT_TRUE(reversal.Reverses()) << "written even after the warning";
  ASSERT_EQ(reversal.LineCount(), accrual.LineCount());
  // Lines are counted from 1. Each reversing line names the same account with the opposite amount,
  // so the two entries together cancel: a line of 100.00 is answered by one of -100.00.
  for (int i = 1; i <= accrual.LineCount(); ++i) {
    EXPECT_EQ(reversal.LineAccount(i), accrual.LineAccount(i));
    EXPECT_EQ(reversal.LineAmount(i), -accrual.LineAmount(i));
  }

  // A second start finds the new month there and changes nothing.
  const std::string newLedger = Data("CRT0487.GL1");
  run = Run("QLG421", "03/15/87", "2<ENTER>Y<ENTER>1<ENTER>RT<ENTER>Y<ENTER><ENTER><ENTER>");
  EXPECT_TRUE(run.Shows(">>> New Month's File already created for Harbor Street Hardware <<<")) << run.AllScreens();
  EXPECT_EQ(Data("CRT0487.GL1"), newLedger);
  // Re-arming must not be repeated either: entries posted since the first start would otherwise be
  // offered for posting again.
  EXPECT_EQ(Data("CRT.GL7"), rearmed);

  // A start a crash interrupted once the new ledger was in place (its mark
  // left, the entries not re-armed yet) is finished by starting again.
  PutData("CRT.GL7", closing);
  // The mark holds the name of the new ledger. Together with the old closing file and the ledger
  // already in place, this is the state between the two steps of a start.
  PutData("CRT.GLN", "CRT0487.GL1");
  // No answers are scripted, although the restored closing file has entries not posted: finishing
  // an interrupted start does not wait for the warnings.
  run = StartOneClient("03/15/87", "RT", "");
  EXPECT_TRUE(run.Shows("The interrupted start of the new month was completed.")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("***** New Month's File(s) created *****"));
  EXPECT_FALSE(run.Shows("already created"));
  EXPECT_EQ(Data("CRT0487.GL1"), newLedger);
  // The completed start ends in the same bytes as the one that was not interrupted.
  EXPECT_EQ(Data("CRT.GL7"), rearmed);
  EXPECT_FALSE(Exists("CRT.GLN"));
}

// --- selected clients ----------------------------------------------------

TEST_F(MonthEndProgramTest, TheSelectedClientsScreenAndThePrintedErrorListing) {
  Demo("03/15/87");
  // A ledger of a designation the register does not know, and one with
  // only its header.
  PutData("CXY0387.GL1", Data("CPP0387.GL1"));
  PutData("CHD0387.GL1", Data("CPP0387.GL1").substr(0, kLedgerRecordLength));
  const ProgramRun run = Run("QLG421", "03/15/87",
                             "2<ENTER>Y<ENTER>2<ENTER>"
                             "RT<ENTER>PP<ENTER>"
                             "RT<ENTER><ENTER>"      // the same twice
                             "XY<ENTER><ENTER>"      // not in the register
                             "HD<ENTER><ENTER>"      // no account
                             "ABC<ENTER>"            // three characters
                             "<F1>"                  // PP dropped
                             "MF<ENTER><F2>"         // the validate prompt
                             "<F2>"                  // back, the list kept
                             "PP<ENTER><F2><ENTER>"  // validated
                             "<ENTER>"               // begin
                             "<F2>"                  // the listing printed
                             "<ENTER><ESC>");
  EXPECT_TRUE(run.Shows("What is the COMPANY number ?")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("(Press F2 to finish, F1 to redo the last entry)"));
  EXPECT_TRUE(run.Shows(">>> This number has already been selected.  Press ENTER to try again :"));
  EXPECT_TRUE(run.Shows(">> File designation is either invalid, or no client file XY exists for this"));
  EXPECT_TRUE(run.Shows(">> File designation is either invalid, or no client file HD exists for this"));
  EXPECT_TRUE(run.Shows(">>> Invalid entry - please try again <<<"));
  EXPECT_TRUE(run.Shows("Press ENTER to validate (F2 to redo the last entry, F1 to start over)"));
  EXPECT_TRUE(run.Shows("Preparing to create new month's chart of accounts file for selected"));
  // The list as it stood when validated: RT, MF, PP in its first column.
  bool listed = false;
  // Rows count from 0, and the list begins on row 6. The refused entries took no place in it, F1
  // removed PP from second place, MF moved up into that place and PP came back third. The row
  // counts are checked before indexing, since a captured screen may be shorter.
  for (const std::string& screen : run.screens) {
    const std::vector<std::string> rows = SplitLines(screen);
    if (rows.size() > 8 && rows[6].rfind("  1) RT", 0) == 0 && rows[7].rfind("  2) MF", 0) == 0 &&
        rows[8].rfind("  3) PP", 0) == 0)
      listed = true;
    // Row 22 holds the prompt and row 3 the entry field. F2 pressed in the field must end the list
    // without leaving its own character behind.
    if (rows.size() > 22 && rows[22].find("Press ENTER to validate") != std::string::npos) {
      EXPECT_EQ(rows[3].find('*'), std::string::npos) << "F2 left in the field: " << screen;
    }
  }
  EXPECT_TRUE(listed) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Some companies may not have started new month's files."));

  for (const char* d : {"RT", "MF", "PP"}) EXPECT_TRUE(Exists(std::string("C") + d + "0487.GL1")) << d;
  EXPECT_FALSE(Exists("CXY0487.GL1") || Exists("CHD0487.GL1"));
  const std::vector<std::string> printed = SplitLines(run.printed);
  // In the order of selection, with one line for each finding: RT has both a batch and closing
  // entries left, so it appears twice. In this mode the findings do not stop a client; they are
  // listed and the new file is made.
  const std::vector<std::string> expected = {
      "RT       Last month's batch entries not posted.  New month's file was created.",
      "RT       Last month's closing entries not posted.  New month's file was created.",
      "MF       Last month's closing entries not posted.  New month's file was created.",
      "PP       Last month's closing entries not posted.  New month's file was created.",
  };
  std::vector<std::string> lines;
  // Each line is copied so it can be trimmed. On a blank line the first erase removes everything,
  // and the second, whose npos + 1 wraps round to 0, has nothing left to remove; the size check
  // then drops the line. The blank after the designation keeps other text beginning with the same
  // letters out.
  for (std::string line : printed) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.size() > 2 && (line.rfind("RT ", 0) == 0 || line.rfind("MF ", 0) == 0 || line.rfind("PP ", 0) == 0))
      lines.push_back(line);
  }
  EXPECT_EQ(lines, expected) << run.printed;
  EXPECT_NE(run.printed.find("Error Listing - Start New Month's Files"), std::string::npos);
  EXPECT_NE(run.printed.find("Co. #    Description"), std::string::npos);
  // The selected-clients mode forgets the client.
  EXPECT_TRUE(run.Shows("***** New Month's File(s) created *****"));
  EXPECT_EQ(run.LastScreen().find("Harbor Street Hardware"), std::string::npos) << run.LastScreen();
}

TEST_F(MonthEndProgramTest, StartingOverAndTheListingOnTheScreen) {
  Demo("03/15/87");
  // Gives RT its new month beforehand, so the second run below meets a file that already exists.
  StartOneClient("03/15/87", "RT", "Y<ENTER>Y<ENTER>");
  const std::string started = Data("CRT0487.GL1");
  // RT chosen, then F1 at the validate prompt starts over with MF alone; then
  // RT again, whose new month is there: the listing on the screen says so.
  ProgramRun run = Run("QLG421", "03/15/87",
                       "2<ENTER>Y<ENTER>2<ENTER>RT<ENTER><F2><F1>MF<ENTER><F2><ENTER><ENTER><F1><ENTER><ENTER><ESC>");
  EXPECT_TRUE(Exists("CMF0487.GL1"));
  EXPECT_TRUE(run.Shows("Press F1 to review information on screen, or")) << run.AllScreens();
  // On the screen six blanks follow the designation, on paper seven. The check for RT below uses
  // the screen's spacing too; with the paper's it would pass even if RT were listed.
  EXPECT_TRUE(run.Shows("MF      Last month's closing entries not posted.  New month's file was created."));
  EXPECT_FALSE(run.Shows("RT      Last")) << "RT was dropped by starting over";
  // Choosing the screen with F1 must send nothing to the printer.
  EXPECT_TRUE(run.printed.empty());

  run = Run("QLG421", "03/15/87", "2<ENTER>Y<ENTER>2<ENTER>RT<ENTER><F2><ENTER><ENTER><F1><ENTER><ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Error Listing - Start New Month's Files")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("Co. #   Description"));
  EXPECT_TRUE(run.Shows("RT      New month's file already exists.  New month's file was not created."));
  EXPECT_TRUE(run.Shows("Press ENTER to continue."));
  // In this mode an existing new month is reported in the listing, and the bytes from the first
  // start stay.
  EXPECT_EQ(Data("CRT0487.GL1"), started) << "never overwritten";
}

TEST_F(MonthEndProgramTest, TheSeventySixthClientIsRefused) {
  Demo("03/15/87");
  // A register of 76 clients, each with a ledger.
  const std::string ledger = Data("CPP0387.GL1");
  std::vector<std::string> designations;
  // Both loops test the count, so the list ends in the middle of a letter: A0 to G9 make 70, and
  // H0 to H5 the remaining six. H4 is therefore the 75th and H5 the 76th.
  for (char a = 'A'; designations.size() < 76; ++a)
    for (char b = '0'; b <= '9' && designations.size() < 76; ++b) designations.push_back(std::string{a, b});
  std::string control;
  // Runs one past the number of clients, giving 77 records: record 0 has a blank designation and
  // the first client's name, and record k belongs to designations[k - 1].
  for (size_t k = 0; k <= designations.size(); ++k) {
    ClientRecord c = ClientRecord::Blank();
    c.SetDesignation(k == 0 ? "  " : designations[k - 1]);
    c.Set(client_fields::kClientName, "Client " + (k == 0 ? designations[0] : designations[k - 1]));
    control.append(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
  }
  Put(install_.Path("C/QM/CONTROL.GL0"), control);
  // Every client has a ledger for the old month, so the 76th can fail to start only because the
  // list is full.
  for (const std::string& d : designations) PutData("C" + d + "0387.GL1", ledger);

  std::string keys = "2<ENTER>Y<ENTER>2<ENTER>";
  for (const std::string& d : designations) keys += d + "<ENTER>";
  // The 76th reaches the validate prompt, which takes it as ENTER.
  keys += "<ENTER><ENTER><ESC>";
  const ProgramRun run = Run("QLG421", "03/15/87", keys);
  bool full = false;
  // Entry 75 closes the list on row 20, from column 60. The length check comes first because
  // substr throws when the start lies beyond the end of the row. Finding the validate prompt on
  // that same screen shows that the full list led there without F2.
  for (const std::string& screen : run.screens) {
    const std::vector<std::string> rows = SplitLines(screen);
    if (rows.size() > 22 && rows[20].size() > 60 && rows[20].substr(60).rfind(" 75) H4", 0) == 0 &&
        rows[22].find("Press ENTER to validate") != std::string::npos)
      full = true;
  }
  EXPECT_TRUE(full) << run.AllScreens();
  EXPECT_FALSE(run.Shows("76) ")) << run.AllScreens();
  // Index 74 is H4, the last one started; index 75 is H5, which must have no new ledger.
  for (size_t k = 0; k < designations.size(); ++k)
    EXPECT_EQ(Exists("C" + designations[k] + "0487.GL1"), k < 75) << designations[k];
}

// --- carrying balances forward ------------------------------------------

TEST_F(MonthEndProgramTest, ALatePostingCarriedForwardThroughTheMenu) {
  Demo("03/15/87");
  // April is started before March receives its batch, so April's opening balances lack those
  // amounts; that gap is what the carry-forward has to close.
  StartOneClient("03/15/87", "RT", "Y<ENTER>Y<ENTER>");
  const std::string started = Data("CRT0487.GL1");
  // The batch posted to March after April was started.
  ProgramRun run = Run("QLG422", "03/15/87", "4<ENTER>RT<ENTER>N<ENTER><ENTER><ENTER>N<ENTER>");
  // Asserted, because without the posting both months would still agree and there would be nothing
  // to carry forward.
  ASSERT_TRUE(run.Shows("The General Ledger has been updated.")) << run.AllScreens();
  const Ledger march(Data("CRT0387.GL1"));
  // Posting to the old month does not reach the new one by itself.
  EXPECT_EQ(Data("CRT0487.GL1"), started);

  // Not the new month's date: nothing done.
  run = Run("QLG421", "04/15/87", "3<ENTER>RT<ENTER>N<ENTER><ENTER>");
  EXPECT_TRUE(run.Shows("Is 04/15/87 the date of the current (new) month ? N")) << run.AllScreens();
  EXPECT_TRUE(run.Shows(">>> Please return to the Menu & change the System Date (F8) before"));
  EXPECT_EQ(Data("CRT0487.GL1"), started);

  run = Run("QLG421", "04/15/87", "3<ENTER>RT<ENTER>Y<ENTER><ENTER><ENTER><ENTER><ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Update Balances from Old Month")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("  This is done in the Client Control program."));
  EXPECT_TRUE(run.Shows("Ready to create new period's files."));
  EXPECT_TRUE(run.Shows("*** The OLD Month's file should be in the data path ***"));
  EXPECT_TRUE(run.Shows("*** The CURRENT Month's file should also be in the data path ***"));
  EXPECT_TRUE(run.Shows("*** Process complete - Press ENTER to return to the menu :"));
  EXPECT_FALSE(run.Shows("zzzzzzzzzz"));
  const Ledger before(started), april(Data("CRT0487.GL1"));
  // The loop below walks the ledgers by a common index, so their accounts must be equal in number
  // and in the same order.
  ASSERT_EQ(april.accounts.size(), march.accounts.size());
  int moved = 0;
  for (size_t k = 0; k < april.accounts.size(); ++k) {
    const AccountRecord &a = april.accounts[k], &b = before.accounts[k];
    // April has no activity of its own yet, so after the update its balance equals March's.
    EXPECT_NEAR(a.Balance(), march.accounts[k].Balance(), 0.005) << a.AccountNumber();
    // The unclosed balance must move by the same difference as the balance. If a late posting
    // takes an account from 500.00 to 620.00, both rise by 120.00.
    EXPECT_NEAR(a.UnclosedBalance() - b.UnclosedBalance(), a.Balance() - b.Balance(), 0.005) << a.AccountNumber();
    EXPECT_EQ(a.PeriodActivity(), 0);
    // Counts the accounts that changed by more than half a cent. Without a minimum, the
    // comparisons above could not show that the late batch had reached a fair number of accounts.
    moved += std::fabs(a.Balance() - b.Balance()) > 0.005;
  }
  EXPECT_GT(moved, 5) << "the batch's accounts";
  EXPECT_NEAR(april.Sum(), 0, 0.005);
  EXPECT_EQ(Data("CRT0387.GL1"), march.bytes) << "the old month is only read";
}

// What each refusal says; none changes a file.
TEST_F(MonthEndProgramTest, RefusalsOfCarryForwardAndClosing) {
  Demo("03/15/87");
  const std::string pp = Data("CPP0387.GL1");
  // One refusal: the file to set up, the method to put in its header, the date and keys of the
  // run, and a piece of the message expected.
  struct Case {
    const char* name;
    const char* ledger;  // the current ledger, PP's ledger copied
    int method;
    const char* date;
    std::string keys;
    std::string shown;
  };
  // (the windows break the messages between words)
  const std::string notAvailable = ">>> This option is not available for this company. Preparing to return to";
  // Carrying forward is refused for methods 1 and 2, closing for methods 1 and 3, so the cases
  // that test something else use 4 or 2 to get past that check. With a year ending in December,
  // closing belongs to January: February and December are both refused.
  const std::vector<Case> cases = {
      {"carry-forward, method 1", "CPP0487.GL1", 1, "04/15/87", "3<ENTER>PP<ENTER><ENTER>", notAvailable},
      {"carry-forward, method 2", "CPP0487.GL1", 2, "04/15/87", "3<ENTER>PP<ENTER><ENTER>", notAvailable},
      {"closing, method 1", "CPP0188.GL1", 1, "01/15/88", "4<ENTER>PP<ENTER><ENTER>", notAvailable},
      {"closing, method 3", "CPP0188.GL1", 3, "01/15/88", "4<ENTER>PP<ENTER><ENTER>", notAvailable},
      {"closing in February", "CPP0288.GL1", 4, "02/15/88", "4<ENTER>PP<ENTER><ENTER>",
       ">>> 02/15/88 is the incorrect date for this option.  Please change the date"},
      {"closing in December", "CPP1287.GL1", 2, "12/15/87", "4<ENTER>PP<ENTER><ENTER>",
       ">>> 12/15/87 is the incorrect date for this option."},
      {"closing, not the month's date", "CPP0188.GL1", 4, "01/15/88", "4<ENTER>PP<ENTER>N<ENTER><ENTER>",
       ">>> RETURN TO THE MASTER MENU & CHANGE THE SYSTEM DATE <<<"},
      {"closing into an income account", "CPP0188.GL1", 2, "01/15/88",
       "4<ENTER>PP<ENTER>Y<ENTER><ENTER>401<ENTER><ENTER>",
       ">>> Improper F/S Line # set up (52) - must be less than 50. Preparing to"},
      {"carry-forward without the old month", "CPP0587.GL1", 4, "05/15/87",
       "3<ENTER>PP<ENTER>Y<ENTER><ENTER><ENTER><ENTER><ESC>",
       ">>> The correct file is not in the proper path C:\\QM\\DATA\\ <<<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutData(c.ledger, pp);
    // Refusals around a year that ends in December (the demo's year for a
    // March date ends in June).
    SetMethod(c.ledger, c.method, 12);
    // Read after the header was changed, so the comparison shows what the run did and not what the
    // setup did.
    const std::string before = Data(c.ledger);
    const ProgramRun run = Run("QLG421", c.date, c.keys);
    EXPECT_TRUE(run.Shows(c.shown)) << run.AllScreens();
    // A refusal leads back to the menu; it does not end the program.
    EXPECT_NE(run.LastScreen().find("Your choice :"), std::string::npos) << run.LastScreen();
    EXPECT_EQ(Data(c.ledger), before);
    // Several cases use the same file name, and the last one, in May, depends on April's
    // CPP0487.GL1 being absent: a file left by the first cases would stand in as its old month.
    std::filesystem::remove(DataPath(c.ledger));
  }
  EXPECT_EQ(Data("CPP0387.GL1"), pp);
}

// --- the fiscal year-end closing -----------------------------------------

TEST_F(MonthEndProgramTest, TheYearEndClosingThroughTheMenu) {
  Demo("12/15/87");
  // The start crosses the year: from 1287 the new ledger is 0188. It leaves January without
  // activity, which the figures below rely on.
  StartOneClient("12/15/87", "RT", "Y<ENTER>Y<ENTER>");
  const std::string december = Data("CRT1287.GL1");
  const std::string january = Data("CRT0188.GL1");
  const Ledger before(january);

  // An account not in the chart is asked again; F1 redoes the choice.
  ProgramRun run = Run("QLG421", "01/15/88",
                       "4<ENTER>RT<ENTER>Y<ENTER><ENTER>9999<ENTER>3100<ENTER><F1>3100<ENTER>"
                       "<ENTER><ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Perform Year-End Closing Journal Entry")) << run.AllScreens();
  EXPECT_TRUE(run.Shows("This option closes out the balances in all Profit & Loss accounts and"));
  EXPECT_TRUE(run.Shows("Is 01/15/88 the current month's date ?"));
  EXPECT_TRUE(run.Shows(">>> Not on file - please try again <<<"));
  EXPECT_TRUE(run.Shows("RETAINED EARNINGS : 3100       - Retained Earnings"));
  EXPECT_TRUE(run.Shows("Press ENTER to validate (F1 to redo) :"));
  EXPECT_TRUE(run.Shows("Process complete.  Press ENTER to return to the menu :"));

  const Ledger after(Data("CRT0188.GL1"));
  EXPECT_EQ(after.bytes.substr(0, kLedgerRecordLength), january.substr(0, kLedgerRecordLength));
  ASSERT_EQ(after.accounts.size(), before.accounts.size());
  // Taken from January before the closing, since afterwards the income accounts no longer hold the
  // old year's amounts.
  const double netIncome = before.NetIncome();
  EXPECT_LT(netIncome, -1000) << "the demo retailer made a profit";
  for (size_t k = 0; k < after.accounts.size(); ++k) {
    const AccountRecord &a = after.accounts[k], &b = before.accounts[k];
    EXPECT_EQ(a.PeriodActivity(), b.PeriodActivity());
    EXPECT_EQ(a.UnclosedBalance(), b.UnclosedBalance());
    // An income account keeps just the current month's activity. Here that is zero, so these
    // balances are cleared; the period's activity and the unclosed balance stay as they were.
    if (after.Income(a)) {
      EXPECT_EQ(a.Balance(), a.PeriodActivity()) << a.AccountNumber();
    } else if (a.AccountNumber() != PadText("3100", 10)) {
      EXPECT_EQ(a.Balance(), b.Balance()) << a.AccountNumber();
    }
  }
  // With no January activity yet, the whole net income moves over. As an example, -5,000.00 in
  // account 3100 and a net income of -1,200.00 give -6,200.00, a larger credit.
  EXPECT_NEAR(after.Account("3100").Balance(), before.Account("3100").Balance() + netIncome, 0.005);
  // The closing moves amounts from one group of accounts to another, so the total must stay at
  // zero.
  EXPECT_NEAR(after.Sum(), 0, 0.005);
  EXPECT_EQ(Data("CRT1287.GL1"), december);

  // A second closing changes nothing.
  const std::string closed = after.bytes;
  // Once closed, each income balance equals its activity, so nothing is left to move and account
  // 3100 gains nothing more.
  run = Run("QLG421", "01/15/88", "4<ENTER>RT<ENTER>Y<ENTER><ENTER>3100<ENTER><ENTER><ENTER><ESC>");
  EXPECT_TRUE(run.Shows("Process complete.")) << run.AllScreens();
  EXPECT_EQ(Data("CRT0188.GL1"), closed);
}

// --- the walk of a year-end ----------------------------------------------

// The retailer's December closed and January begun, as an accountant does
// it: December's closing entries posted, the new month started for every
// client, the batch that came late posted to December and carried forward,
// January's entries posted, the year closed; then both trial balances.
TEST_F(MonthEndProgramTest, AYearEndWalkedThroughFromTheDemo) {
  Demo("12/31/87");
  ProgramRun run = Run("QLG423", "12/31/87", "4<ENTER>RT<ENTER><ENTER>");
  ASSERT_TRUE(run.Shows("Closing Entry 3 posted.")) << run.AllScreens();  // the annual entry, in December

  run = Run("QLG421", "12/31/87",
            "2<ENTER>Y<ENTER>2<ENTER>RT<ENTER>PP<ENTER>MF<ENTER><F2><ENTER><ENTER><F2><ENTER><ESC>");
  for (const char* d : {"RT", "PP", "MF"}) ASSERT_TRUE(Exists(std::string("C") + d + "0188.GL1")) << d;
  EXPECT_NE(run.printed.find("RT       Last month's batch entries not posted.  New month's file was created."),
            std::string::npos)
      << run.printed;
  // RT's closing entries were posted in December, so only its batch is reported; in the other
  // tests, where they were not, both lines appear.
  EXPECT_EQ(run.printed.find("RT       Last month's closing entries not posted."), std::string::npos);
  const std::string startedJanuary = Data("CRT0188.GL1");

  // The late batch, to December.
  run = Run("QLG422", "12/31/87", "4<ENTER>RT<ENTER>N<ENTER><ENTER><ENTER>N<ENTER>");
  ASSERT_TRUE(run.Shows("The General Ledger has been updated.")) << run.AllScreens();
  // January still has the balances it was started with and lacks the late batch until the
  // carry-forward below.
  EXPECT_EQ(Data("CRT0188.GL1"), startedJanuary);
  // January's closing entries: the depreciation, and the wage accrual
  // reversed.
  run = Run("QLG423", "01/15/88", "5<ENTER>RT<ENTER><ENTER>4<ENTER><ENTER>");
  ASSERT_TRUE(run.Shows("Reversing Entry 2 posted.")) << run.AllScreens();
  ASSERT_TRUE(run.Shows("Closing Entry 1 posted."));
  // The annual entry was posted in December and must not come round again with January's entries.
  EXPECT_FALSE(run.Shows("Closing Entry 3 posted."));
  const Ledger january(Data("CRT0188.GL1"));
  // Adds January's activity in the income accounts, before the carry-forward and the closing
  // change the balances. The figure is used again for January's trial balance at the end.
  const double januaryProfit = [&] {
    double sum = 0;
    for (const AccountRecord& a : january.accounts)
      if (january.Income(a)) sum += a.PeriodActivity();
    return sum;
  }();
  // The reversal and the new accrual cancel, which leaves 960.00. The sign is positive, so by the
  // ledger's convention this is a net expense, not a profit.
  EXPECT_NEAR(januaryProfit, 960, 0.005) << "the accrual reversed and accrued again";

  // The carry-forward goes before the closing, so that the late batch's income is in January's
  // balances when they are moved to retained earnings.
  run = Run("QLG421", "01/15/88", "3<ENTER>RT<ENTER>Y<ENTER><ENTER><ENTER><ENTER><ENTER><ESC>");
  ASSERT_TRUE(run.Shows("*** Process complete")) << run.AllScreens();
  run = Run("QLG421", "01/15/88", "4<ENTER>RT<ENTER>Y<ENTER><ENTER>3100<ENTER><ENTER><ENTER><ESC>");
  ASSERT_TRUE(run.Shows("Process complete.")) << run.AllScreens();

  // Both ledgers are read again: December now includes the late batch, and January has been
  // brought up to date and closed.
  const Ledger dec(Data("CRT1287.GL1")), jan(Data("CRT0188.GL1"));
  const double netIncome = dec.NetIncome();
  EXPECT_LT(netIncome, -1000);
  ASSERT_EQ(jan.accounts.size(), dec.accounts.size());
  for (size_t k = 0; k < jan.accounts.size(); ++k) {
    const AccountRecord &j = jan.accounts[k], &d = dec.accounts[k];
    if (jan.Income(j)) {
      EXPECT_NEAR(j.Balance(), j.PeriodActivity(), 0.005) << "only January's: " << j.AccountNumber();
    } else if (j.AccountNumber() != PadText("3100", 10)) {
      // A balance sheet account runs on across the year: December's final balance plus what
      // January posted to it.
      EXPECT_NEAR(j.Balance(), d.Balance() + j.PeriodActivity(), 0.005) << j.AccountNumber();
    }
  }
  // The year's whole income, late batch included, is added to December's retained earnings.
  // January's activity is not added, as its income stays in the income accounts until the next
  // closing.
  const double retained = dec.Account("3100").Balance() + netIncome;
  EXPECT_NEAR(jan.Account("3100").Balance(), retained, 0.005);
  EXPECT_NEAR(dec.Sum(), 0, 0.005);
  EXPECT_NEAR(jan.Sum(), 0, 0.005);

  // The trial balances, printed: both balance; December's shows the year's
  // income, January's the month's and the year's in retained earnings.
  const auto trialBalance = [&](const std::string& date) {
    // Prints one month's trial balance and keeps the lines the checks need, keyed by their first
    // word. If a word begins several lines, the last one stays.
    const ProgramRun tb = Run("QLG422", date, "3<ENTER>RT<ENTER>4<ENTER><ENTER><ESC>");
    std::map<std::string, std::string> lines;
    for (const std::string& line : SplitLines(tb.printed)) {
      // Reading a word skips the indentation; a blank line leaves first empty, which matches no
      // key.
      std::istringstream words(line);
      std::string first;
      words >> first;
      for (const char* key : {"3100", "Grand", "Y-T-D", "Current"})
        if (first == key) lines[key] = line;
    }
    return lines;
  };
  // Indexing the map with a key that was not printed gives an empty string, so a missing line
  // fails its check instead of stopping the test.
  std::map<std::string, std::string> tb = trialBalance("12/31/87");
  // The dollar sign directly before the point means a total of zero; an amount such as $100.00
  // does not contain this text.
  EXPECT_NE(tb["Grand"].find("$.00"), std::string::npos) << tb["Grand"];
  EXPECT_NE(tb["Y-T-D"].find(Money(netIncome)), std::string::npos) << tb["Y-T-D"] << " " << Money(netIncome);
  EXPECT_NE(tb["3100"].find(Money(dec.Account("3100").Balance())), std::string::npos) << tb["3100"];
  tb = trialBalance("01/15/88");
  EXPECT_NE(tb["Grand"].find("$.00"), std::string::npos) << tb["Grand"];
  // After the closing the year to date holds January alone, so it must show the same amount as the
  // current month.
  EXPECT_NE(tb["Y-T-D"].find(Money(januaryProfit)), std::string::npos) << tb["Y-T-D"] << " " << Money(januaryProfit);
  EXPECT_NE(tb["Current"].find(Money(januaryProfit)), std::string::npos) << tb["Current"];
  // Retained earnings as printed must agree with the figure worked out from December's ledger,
  // which ties the report to the closing.
  EXPECT_NE(tb["3100"].find(Money(retained)), std::string::npos) << tb["3100"] << " " << Money(retained);
}

}  // namespace
}  // namespace qm
