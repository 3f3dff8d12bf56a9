// The library's windows, messages, choice lists and dates, in process with
// a scripted terminal.
#include "qmlib/services/library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {
namespace {

// The session and the file store live for a whole test, while the terminal and the library are
// made afresh by With, so what one library writes into the session is still there for the next
// one.
class LibraryTest : public ::testing::Test {
 protected:
  // The directory has to exist before anything saves, because the session's file is /s/S1.SES
  // inside the in-memory store.
  LibraryTest() : session_(Session::Create("/s/S1.SES")) { env_.MakeDirectories("/s"); }

  // A library whose terminal will type `script`.
  Library& With(const std::string& script) {
    // Replaces both objects on each call, so a reference returned by an earlier call dangles once
    // With is called again.
    terminal_ = std::make_unique<ScriptedTerminal>(ParseKeyScript(script), TerminalState{}, "");
    library_ = std::make_unique<Library>(session_, env_, *terminal_);
    return *library_;
  }

  MemFileEnv env_;
  Session session_;
  std::unique_ptr<ScriptedTerminal> terminal_;
  std::unique_ptr<Library> library_;
};

TEST_F(LibraryTest, RepliesAndTheirEndKeys) {
  struct Case {
    const char* keys;
    const char* text;
    int key;
  } cases[] = {
      {"abc<ENTER>", "abc", key_codes::kEnter},
      {"ab<BS>c<ENTER>", "ac", key_codes::kEnter},
      {"<F1>", "@", key_codes::kF1},
      {"x<F2>", "*", key_codes::kF2},
      {"x<ESC>", "", key_codes::kEscape},
      {"<CTRL-C>", "\x03", key_codes::kCtrlC},
      {"12<PGDN>", "12", key_codes::kPageDown},
      {"<ENTER>", "", key_codes::kEnter},
      {"abcdef<ENTER>", "abcd", key_codes::kEnter},  // a full field takes no more
  };
  for (const Case& c : cases) {
    Library& lib = With(c.keys);
    const TypedReply reply = lib.InputField(5, 10, 4);
    EXPECT_EQ(reply.text, c.text) << c.keys;
    EXPECT_EQ(reply.key, c.key) << c.keys;
  }
  Library& lib = With("abcdef<ENTER>");
  lib.InputField(5, 10, 4);
  EXPECT_EQ(lib.screen().RowText(5), "          abcd");
  EXPECT_EQ(lib.bellsRung(), 2);
}

// A character no byte of the code page stands for ("日" typed on the
// keyboard) is refused at the key wait with the bell and the reason on the
// bottom line; the reply goes on without it, and the reason goes with the
// reply.
TEST_F(LibraryTest, ACharacterTheFilesCannotHoldIsRefusedWithTheBellAndWhy) {
  terminal_ = std::make_unique<ScriptedTerminal>(
      std::vector<Key>{CharKey('A'), Key{KeyCode::kNotInCodePage}, CharKey('B'), Key{KeyCode::kEnter}}, TerminalState{},
      "");
  library_ = std::make_unique<Library>(session_, env_, *terminal_);
  Library& lib = *library_;
  const TypedReply reply = lib.InputField(5, 10, 10);
  EXPECT_EQ(reply.text, "AB");
  EXPECT_EQ(reply.key, key_codes::kEnter);
  EXPECT_EQ(lib.bellsRung(), 1);
  EXPECT_EQ(lib.screen().RowText(24), "");
  // While the reply is typed, the bottom line says why.
  library_.reset();
  terminal_ = std::make_unique<ScriptedTerminal>(std::vector<Key>{CharKey('A'), Key{KeyCode::kNotInCodePage}},
                                                 TerminalState{}, "", ScriptedTerminal::KeysOut::kThrow);
  library_ = std::make_unique<Library>(session_, env_, *terminal_);
  EXPECT_THROW(library_->InputField(5, 10, 10), KeysRanOut);
  EXPECT_EQ(library_->screen().RowText(5), "          A");
  EXPECT_EQ(library_->screen().RowText(24), "That character is not in the DOS character set: it cannot be stored.");
}

TEST_F(LibraryTest, WindowsDrawOverTheScreenAndRestoreIt) {
  Library& lib = With("");
  lib.Print("Underneath");
  const std::string before = lib.screen().Dump();
  // A size of 1 is raised to the smallest window, 8 text rows, so there is room for the prints
  // that follow.
  lib.OpenWindow("Warning", 1);
  lib.Print("Inside the window");
  const std::string inside = lib.screen().Dump();
  EXPECT_NE(inside.find("Warning"), std::string::npos);
  // The single blank after the border is the margin left by the text area, which starts two
  // columns right of the window's edge.
  EXPECT_NE(inside.find("\u2551 Inside the window"), std::string::npos);
  EXPECT_NE(inside.find("\u2554\u2550"), std::string::npos);
  // A long text wraps inside the window and never crosses its border.
  lib.Print(std::string(200, 'x'));
  // There is a blank margin before the right border too, so an "x" directly against the border
  // means the text ran over its area.
  for (int r = 0; r < Screen::kRows; ++r) {
    const std::string row = lib.screen().RowText(r);
    const size_t x = row.find('x');
    if (x != std::string::npos) {
      EXPECT_EQ(row.find("x\u2551"), std::string::npos) << row;
    }
  }
  lib.CloseWindow();
  // The dump taken before opening must come back whole, title row and borders included.
  EXPECT_EQ(lib.screen().Dump(), before);
}

TEST_F(LibraryTest, MessageCodesAndLineBreaks) {
  // The script holds five keys: "y", "e", "s", Enter, and one more Enter. The key positions
  // checked below count how many of them have been read.
  Library& lib = With("yes<ENTER><ENTER>");
  EXPECT_EQ(lib.FormatMessage("{12}one|two"), "one\rtwo\r");
  // The closing ";" is removed and stops the final line break, while the blanks before it stay.
  EXPECT_EQ(lib.FormatMessage("    The balance is  ;"), "    The balance is  ");
  // Both leading codes are taken off the text; the wait has no effect here, since FormatMessage
  // only returns the text.
  EXPECT_EQ(lib.FormatMessage("{Note}{wait=1.5}x"), "x\r");
  // AskInWindow always reads; ShowInWindow only after a prompt ending in ":".
  EXPECT_EQ(lib.AskInWindow("{Note}This Client has no G/L file ...").text, "yes");
  // No window was open, so AskInWindow opened one for itself and had to close it again.
  EXPECT_FALSE(lib.WindowOpen());
  lib.OpenWindow("Warning", 1);
  // Nothing is read, so the key comes from a reply that was never filled in, which counts as
  // Enter.
  EXPECT_EQ(lib.ShowInWindow("The Chart of Accounts for this company,|    Acme").key, key_codes::kEnter);
  EXPECT_EQ(terminal_->State().keyPosition, 4u);  // nothing read
  // The text ends in ":" and so is a prompt; the fifth key answers it.
  lib.ShowInWindow("Press ENTER to continue ::");
  EXPECT_EQ(terminal_->State().keyPosition, 5u);
  // {wait=} shows the text without reading anything.
  lib.CloseWindow();
  // The wait code wins even over AskInWindow, which would otherwise read a line.
  EXPECT_EQ(lib.AskInWindow("{wait=1.5}... Loading").text, "");
  EXPECT_EQ(terminal_->State().keyPosition, 5u);
}

// A reply typed in a window stands one blank after its question, as the
// screen's prompts have it, and a question ending in a blank gets no
// second one.
TEST_F(LibraryTest, AWindowsReplyStandsOneBlankAfterItsQuestion) {
  struct Case {
    const char* question;
    const char* row;  // the window's row as the reply is typed
  };
  const Case cases[] = {
      {"Do you want the account balance to print ?", "Do you want the account balance to print ? Y"},
      {"Do you want to change the printer type ? ", "Do you want to change the printer type ? Y"},
      {"You must first set it up onto the Chart of Accounts :",
       "You must first set it up onto the Chart of Accounts : Y"},
  };
  for (const Case& c : cases) {
    Library& lib = With("Y<ENTER>");
    lib.OpenWindow("Question", 1);
    EXPECT_EQ(lib.AskInWindow(c.question).text, "Y") << c.question;
    std::string row = lib.screen().RowText(lib.screen().row() - 1);
    const size_t start = row.find(c.question[0]);
    ASSERT_NE(start, std::string::npos) << row;
    row = row.substr(start, std::string(c.row).size());
    EXPECT_EQ(row, c.row);
  }
}

// Choices count from 1. Enter with nothing picked gives 0 and Escape gives -12; Up with nothing
// picked goes to the last entry, an out-of-range 7 is asked again, and a typed number overrides
// the arrow's pick.
TEST_F(LibraryTest, ChoiceListsByNumberArrowsOrNothing) {
  const std::vector<std::string> choices = {"Standard Configuration", "Your Configuration Only"};
  struct Case {
    const char* keys;
    int chosen;
  } cases[] = {
      {"2<ENTER>", 2},         {"<DOWN><ENTER>", 1}, {"<UP><ENTER>", 2},    {"<ENTER>", 0},
      {"7<ENTER>1<ENTER>", 1}, {"<ESC>", -12},       {"<DOWN>2<ENTER>", 2},
  };
  for (const Case& c : cases) {
    Library& lib = With(c.keys);
    EXPECT_EQ(lib.AskChoice("WHICH CONFIGURATION DO YOU WANT TO CHANGE", choices), c.chosen) << c.keys;
  }
}

// Seventeen clients: a page of fifteen and a page of two.
TEST_F(LibraryTest, TheClientListByDesignationBarOrPage) {
  std::vector<ClientEntry> clients;
  for (int k = 0; k < 17; ++k) clients.push_back({"C" + std::to_string(k), "Client " + std::to_string(k)});
  struct Case {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"ab<ENTER>", "AB"},
      {"<DOWN><ENTER>", "C0"},
      {"<UP><ENTER>", "C14"},           // no bar yet: the last of the page
      {"<DOWN><UP><UP><ENTER>", "C0"},  // stops at the first
      {"<PGDN><DOWN><ENTER>", "C15"},   // the first of the second page
      {"<PGDN><UP><ENTER>", "C16"},     // the last of a short page
      {"<PGDN><DOWN><DOWN><DOWN><ENTER>", "C16"},
      {"<DOWN><PGDN><ENTER>", "C15"},            // the bar follows the page
      {"<PGUP><DOWN><ENTER>", "C15"},            // PageUp from the first page is the last
      {"<DOWN>x<ENTER>", "X"},                   // typing is chosen over the bar
      {"<DOWN><DOWN>x<BS><DOWN><ENTER>", "C0"},  // typing took the bar away
      {"abcd<ENTER>", "ABC"},
      {"<ENTER>a.<ENTER>b<ENTER>", "B"},  // nothing, then a refused designation
  };
  for (const Case& c : cases) {
    Library& lib = With(c.keys);
    const ClientChoice choice = lib.ClientList(clients);
    EXPECT_EQ(choice.designation, c.chosen) << c.keys;
    EXPECT_EQ(choice.key, key_codes::kEnter) << c.keys;
  }
  EXPECT_EQ(With("<DOWN><ESC>").ClientList(clients).key, key_codes::kEscape);
  // An empty register: the arrows do nothing, a designation is typed.
  EXPECT_EQ(With("<DOWN><ENTER>b<ENTER>").ClientList({}).designation, "B");
}

// The client offered is under the bar on its page: ENTER takes it, the
// arrows and the pages move from it, typing still wins; one the list does
// not hold is no default.
TEST_F(LibraryTest, TheClientListOffersADefault) {
  std::vector<ClientEntry> clients;
  for (int k = 0; k < 17; ++k) clients.push_back({"C" + std::to_string(k), "Client " + std::to_string(k)});
  struct Case {
    const char* keys;
    const char* offered;
    const char* chosen;
  } cases[] = {
      {"<ENTER>", "C16", "C16"},      {"<DOWN><ENTER>", "C3", "C4"},  {"<UP><ENTER>", "C3", "C2"},
      {"<UP><ENTER>", "C16", "C15"},  {"<PGUP><ENTER>", "C16", "C0"}, {"x<ENTER>", "C3", "X"},
      {"<ENTER>b<ENTER>", "QQ", "B"},  // not in the list: ENTER alone rings
  };
  for (const Case& c : cases) {
    Library& lib = With(c.keys);
    EXPECT_EQ(lib.ClientList(clients, c.offered).designation, c.chosen) << c.keys << " " << c.offered;
  }
  // Its page is the one shown.
  Library& lib = With("<ENTER>");
  lib.ClientList(clients, "C16");
  EXPECT_NE(lib.screen().Dump().find("C16   Client 16"), std::string::npos) << lib.screen().Dump();
}

// An entry as long as the window allows never wraps: the question stays on
// the first line and the entries follow one a line.
TEST_F(LibraryTest, AChoiceListFitsItsLongestEntry) {
  const std::vector<std::string> choices = {
      "Zero out period activity in new month (1 step)", "Option #1 & allow auto year-end closing",
      "Option #1 & allow balances to be copied forward (2 step)", "Option #3 & allow auto year-end closing"};
  TestDir dir;
  // This test builds its own terminal instead of using With, because it needs the screens written
  // to a real file that it can read back.
  ScriptedTerminal terminal(ParseKeyScript("<ENTER>"), TerminalState{}, dir / "screens");
  Library lib(session_, env_, terminal);
  lib.AskChoice("WHICH METHOD DO YOU WANT", choices);
  std::ifstream in(dir / "screens");
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = dump.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(dump.substr(at, end - at));
  int question = -1;
  // The loop does not stop at the first hit, so the last screen showing the question is the one
  // examined.
  for (int r = 0; r < static_cast<int>(lines.size()); ++r)
    if (lines[static_cast<size_t>(r)].find("WHICH METHOD DO YOU WANT") != std::string::npos) question = r;
  ASSERT_GE(question, 0) << dump;
  // Entry k is expected k + 1 lines below the question, so one line lies between the question and
  // entry 1, and entry 4 is five lines down.
  for (int k = 1; k <= 4; ++k)
    EXPECT_NE(lines[static_cast<size_t>(question + 1 + k)].find(std::to_string(k) + ".  " + choices[k - 1]),
              std::string::npos)
        << dump;
}

TEST_F(LibraryTest, TheSystemDateIsCheckedAndChangesThePeriod) {
  session_.SetItem(7, 0, "03/15/87", 0);
  // Only the first four characters, month and year, may change: 0387 becomes 0488 and the rest of
  // the record must survive.
  session_.SetItem(8, 0, "0387  KEPTKEPT", 0);
  // Month 13 and February 29 of a year that is not a leap year are both refused; 040188 is then
  // accepted without slashes and stored as 04/01/88.
  Library& lib = With("13/01/87<ENTER>02/29/87<ENTER>040188<ENTER><ENTER>");
  EXPECT_TRUE(lib.ChangeSystemDate());
  EXPECT_EQ(lib.ItemText(items::kSystemDate), "04/01/88");
  EXPECT_EQ(lib.ItemText(items::kPeriodRecord), "0488  KEPTKEPT");
  // By the next key wait the session file holds the new date.
  lib.WaitKey();
  std::string why;
  // Loading a second session from the file store proves the date was written out, not just held in
  // memory.
  const auto saved = Session::Load(env_, "/s/S1.SES", &why);
  ASSERT_TRUE(saved) << why;
  EXPECT_EQ(saved->ItemText(items::kSystemDate), "04/01/88");

  // IsValidDate is stricter than the entry field: it wants two digits, a slash, two digits, a
  // slash and two digits, so 4/1/87 and 04-01-87 fail. It also knows the month lengths and leap
  // years, and accepts year 00.
  for (const auto& [date, valid] : std::vector<std::pair<const char*, bool>>{{"02/29/88", true},
                                                                             {"02/29/87", false},
                                                                             {"12/31/99", true},
                                                                             {"00/10/87", false},
                                                                             {"04/31/87", false},
                                                                             {"4/1/87", false},
                                                                             {"04-01-87", false},
                                                                             {"01/01/00", true}})
    EXPECT_EQ(IsValidDate(date), valid) << date;
}

TEST_F(LibraryTest, ErrorDialogAnswers) {
  // In the last case neither "x" nor F5 is an answer, so the dialog stays open until "S" gives 2.
  for (const auto& [keys, answer] : std::vector<std::pair<const char*, int>>{
           {"R", 1}, {"<ENTER>", 1}, {"s", 2}, {"A", 3}, {"<ESC>", 3}, {"x<F5>S", 2}}) {
    Library& lib = With(keys);
    EXPECT_EQ(lib.ErrorDialog(61, "Disk full", "C:\\QM\\DATA\\CAB0387.GL1", "writing record 2"), answer) << keys;
    EXPECT_FALSE(lib.WindowOpen());
  }
}

}  // namespace
}  // namespace qm
