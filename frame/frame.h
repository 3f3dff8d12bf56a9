// The program frame: the state every program of the suite shares and the
// routines that draw its screens, ask its questions and read its replies.
//
// One Frame per program holds what the programs call their global state:
// the library's call variables, the reply and its number, the client, date
// and paths, the report settings.  Routines take it explicitly.  Screens are
// drawn only through these routines and the library, so every program looks
// and behaves alike.
//
// Leaving the current work is an exception: ESC (when NoAbandon is 0) and
// "abandon" in the error dialog throw AbandonWork, which the menu loop
// catches; the abort key throws ProgramExit.
#pragma once

#include <array>
#include <compare>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/dos_names.h"
#include "qmlib/services/library.h"
#include "qmlib/services/report_output.h"
#include "records/error_trap.h"
#include "records/record_file.h"

namespace qm {

class Frame;

// Ends the program with an exit code (the abort key, a hand-over that
// failed); unwinds to the program's main routine.
struct ProgramExit {
  int code;
};

// A place on the screen: 0-based row and column, within the open window.
struct ScreenPosition {
  int row = 0;
  int column = 0;
  // Reading order: row by row, left to right.
  friend auto operator<=>(const ScreenPosition&, const ScreenPosition&) = default;
};

// What the user gave in answer to a question.  The reply routines return
// it; the frame keeps the same values as its own state (LibText,
// InputValue, LibKey) for the routines built on the library's interface.
struct Reply {
  std::string text;  // as typed, CP437 (in capitals from AskYesNo)
  // The text read as a number: 0 when it holds a capital D, a capital E or
  // "%" (no exponent or type suffix is a number), negative when it holds
  // a "-" anywhere (150- is -150).
  double value = 0;
  int key = key_codes::kEnter;  // the key that ended the reply
  // ENTER alone, or a single command character (F1's "@", F2's "*", ...):
  // a command to the screen, not data.
  bool command = true;

  bool empty() const { return text.empty(); }
  bool IsCommand() const { return command; }
  friend bool operator==(const Reply& reply, std::string_view s) { return reply.text == s; }
};

enum class ProgramFamily {
  kFour,   // the 4.00 programs: shared files, items 26 and 28, DataPath slots 2-10
  kLater,  // budgets, chart listing, DOS utilities: no sharing, options by number alone
};

struct MenuOption {
  std::string text;
  std::function<void(Frame&)> run;  // empty: "Return to Program Menu"
};

struct ProgramDefinition {
  std::string name;     // "QLG422"
  std::string version;  // "4.00"
  ProgramFamily family = ProgramFamily::kFour;
  std::vector<MenuOption> options;
  // Runs at start-up before the library check (item 13); the menu program
  // uses it to take charge of the session.
  std::function<void(Frame&)> onStart;
  // A program whose menu is its own (the configuration program's choice
  // list): runs after start-up in place of the menu loop, and again after
  // ESC or an abandoned error; it leaves by handing over to another program.
  std::function<void(Frame&)> ownMenu;
  // Program-specific loading once a client's ledger is open (payroll
  // control values for the batch program), and program-specific totals once
  // the client is chosen (the batch total).
  std::function<void(Frame&)> onClientLedgerOpened;
  std::function<void(Frame&)> onClientChosen;
  // Program-specific cases of the error trap, asked first; returns true
  // when it handled the error (its answer in *choice).
  std::function<bool(Frame&, const RunTimeError&, ErrorChoice*)> trapCases;
};

// The error trap: shows the library's error dialog and turns the answer
// into retry, skip or abandon.
class FrameErrorTrap : public ErrorTrap {
 public:
  explicit FrameErrorTrap(Frame& frame) : frame_(frame) {}
  ErrorChoice Handle(const RunTimeError& error, std::string_view statement) override;

 private:
  Frame& frame_;
};

class Frame {
 public:
  Frame(Library& lib, const DriveMap& drives, const ProgramDefinition& program);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Library& lib;
  const DriveMap& drives;
  const ProgramDefinition& program;
  RecordFiles files;
  FrameErrorTrap trap;
  ReportOutput report;

  // --- the library's call variables ---------------------------------------
  double LibValue = 0;
  std::string LibText = "Quillmarkplus";
  int LibSub = 0;
  int LibKey = 0;
  int LibRow = 0;
  int LibColumn = 0;

  // --- screen and reply state ---------------------------------------------
  int FieldLength = 0;
  int ScrollTop = 0;
  int PromptRow = 0;
  int PromptColumn = 0;
  double InputValue = 0;
  int NoAbandon = 0;
  int WindowRow = 0;
  int WindowColumn = 0;
  std::array<std::string, 16> Choice{};  // 1..15; the first empty one ends the list
  std::string ChoiceQuestion;
  std::string ReportTitle;
  int ReportWidth = 80;
  std::array<std::string, 5> ReportHeading{};  // 1..4
  // 1 asks where each report goes (the last answer the default); a program
  // that asked its own question sets kToPrinter or kToScreen before
  // BeginReport.  EndReport sets it back to 1.
  int PrinterChoice = 1;
  // The words a printed report's spool file is named by when the title
  // does not tell it apart ("Posting Register"); cleared by EndReport.
  std::string ReportFileName;
  int LinesOnPage = 0;
  int LinesJustPrinted = 0;

  // --- program state --------------------------------------------------------
  std::string CurrentFile;
  std::string CommandChars;
  std::string FilePrefix = "C";
  std::string CompanyName;
  std::string Designation;
  std::string SystemDate;
  std::string PeriodRecord;
  std::string CurrentPeriod;
  int ClientState = 0;
  std::string PayrollDesignation;
  // Set when a client is chosen: the sum of the chart's balances, L (the
  // last account record in use) and the header's first income-statement
  // line (the balance-sheet split).
  double LedgerSum = 0;
  int LastAccountRecord = 1;
  int FirstIncomeStatementLine = 0;
  std::array<std::string, 11> DataPath{};
  int LeftMargin = 0;
  int LinesPerPage = 0;
  int LastPrintLine = 0;
  std::string ProgramName;
  std::string ProgramVersion;
  int MenuIdentity = 0;
  int BuiltMenuIdentity = 0;
  bool MenuBuilt = false;
  int ShareMode = 0;
  int ClientLocked = 0;
  int RejectedLines = 0;
  // Set while a posting log is being recovered, and while this program
  // posts (its own log is its own business): opening files then checks no
  // log (posting_recovery.h).
  bool RecoveringPosting = false;
  bool PostingInProgress = false;
  // Damaged files the user chose to go on with (damaged_files.h), each with
  // what was wrong: the same damage is not asked about again.
  std::set<std::string> AcceptedDamage;
  // Host directories already rid of the temporary files of ended programs
  // (posting_recovery.cpp): each is looked through once a run.
  std::set<std::string> TemporariesCleared;
  static constexpr int SharedBase = kSharedBase;
  static constexpr int AccountLength = 10;
  static constexpr int MaxPostingsPerEntry = 11;
  static constexpr int ClientSelectMode = 2;
  static constexpr const char* MoneyFormat = "$$##,###,###.##-";
  static constexpr const char* MoneyFormatShort = "$$#,###,###.##-";
  // Pictures of the batch's small numbers: a line number, a reference, a
  // source code.
  static constexpr const char* LineNumberPicture = "###";
  static constexpr const char* ReferencePicture = "######";
  static constexpr const char* SourcePicture = "#";
  std::array<std::string, 8> SourceName{};  // 1..7
  // Starts a report heading on a line of its own.
  static constexpr const char* HeadingLineBreak = "\r";
  static constexpr const char* Quote = "\"";
  // Blanks the character behind the cursor and leaves the cursor there (a
  // blank, then two steps back).
  static constexpr const char* EraseBehindCursor = " \x1d\x1d";

  // --- positioning and output ----------------------------------------------
  // The cursor to (row, column) of the open window; off the screen (row 25,
  // column 81) it stays where it is and the bell sounds.
  void LocateAt(int row, int column) {
    LibRow = row;
    LibColumn = column;
    Locate();
  }
  // `text` centred on `row` (shifted by PromptColumn, which is then reset).
  void PrintCentredAt(int row, std::string_view text) {
    LibRow = row;
    LibText = std::string(text);
    PrintCentred();
  }
  // The same on a row cleared first, and with it the rest of the screen
  // unless `wholeScreen` is false.
  void PrintCentredOnClearLineAt(int row, std::string_view text, bool wholeScreen = true) {
    LibRow = row;
    LibText = std::string(text);
    PrintCentredOnClearLine(wholeScreen);
  }
  void Print(std::string_view text) { lib.Print(text); }
  void ClearScreen();
  void ClearToEndOfLine() { lib.ClearToEndOfLine(); }
  void ClearToEndOfScreen() { lib.ClearToEndOfScreen(); }
  void NextLine() { lib.NewLine(); }
  void SetScrollTop() { lib.SetScrollTop(ScrollTop); }
  void Bell() { lib.Bell(); }
  void ShowTitle() { lib.ShowTitle(ChoiceQuestion); }
  void SetColours();
  void SetHighlightColours();

  // --- replies ---------------------------------------------------------------
  // Each reads one reply and returns it; ESC (unless NoAbandon is set)
  // leaves for the menu and Ctrl-C ends the program before anything is
  // returned.
  //
  // A line typed at the cursor.
  Reply InputLine();
  // A field of at most `length` characters at `at`; a data reply is shown
  // again at that place, one column to the right, when the column is above
  // 0.
  Reply InputField(ScreenPosition at, int length);
  // A line typed at the cursor, in capitals: callers compare it with "Y",
  // "N" or the letters they offer.
  Reply AskYesNo();
  // The same asked in the open window.
  Reply AskYesNoInWindow(std::string_view text);
  // True when the user answers "Y" (a line typed at the cursor).
  bool AskYes() { return AskYesNo() == "Y"; }
  // Waits for one key; its library code, and in `value` a typed
  // character's code.
  KeyPress WaitKey();
  // Waits for a key and forgets it (the library's "n = 2" variant).
  void WaitAnyKey() { lib.WaitKey(); }
  // `text` at a position the library places (PromptRow, PromptColumn).
  void PromptAt(std::string_view text);
  // The numbered list of Choice[1..] under ChoiceQuestion; the number
  // chosen, 0 when nothing was (callers apply their default), and with
  // `belowOneAnswers` kChoseBelowOne for a number below 1 typed.
  // ChooseFrom (ask_choice.h) is the form programs use.
  int AskChoice(bool belowOneAnswers = false);
  static constexpr int kChoseBelowOne = -1;
  // True when `text` as a reply is a command (ENTER alone, "@", "*", ...),
  // not data.
  bool IsCommandText(std::string_view text) const;
  // What every reply routine does with the key that ended a reply, for the
  // answers of the library's own dialogs: ESC (unless NoAbandon is set)
  // leaves for the menu.
  void LeaveOnKey(int key);

  // --- windows and messages ------------------------------------------------
  // A window of `size` rows titled `title` ("Warning", a lookup's title).
  void OpenWindow(std::string_view title, int size);
  void CloseWindow();
  // Scrolls the open window from `row`; the row to write at next.
  int ScrollWindow(int row);
  // `text` in the window as a question, and the reply.
  Reply AskInWindow(std::string_view text);
  // `text` in the window (a line, "Press ENTER to continue ::"), and the
  // reply or key that followed.
  Reply ShowInWindow(std::string_view text);
  // A titled window with the bell, `text` and "Press ENTER to continue ::",
  // closed once the key is pressed.
  void NoticeWindow(std::string_view title, std::string_view text) {
    Bell();
    OpenWindow(title, 1);
    ShowInWindow(text);
    ShowInWindow("Press ENTER to continue ::");
    CloseWindow();
  }
  std::string FormatMessage(std::string_view text);
  void InvalidEntry(int messageNumber = 0) { lib.InvalidEntry(messageNumber); }

  // --- reports -----------------------------------------------------------------
  void BeginReport();
  void SetReportHeadings();
  // One report line (TAB positions already laid out) to the printer or the
  // screen; LinesJustPrinted counts it.
  void ReportLine(std::string_view text);
  void CountPrinted();
  void CountListed();
  void EjectPage();
  void EjectIfUsed();
  void EndReport();
  // Reports a program lays out on the screen itself (its headings drawn
  // above ScrollTop): each line goes through the report viewer, which
  // pauses at full screens, pages back and scrolls sideways; F3 there halts
  // the report (the next CountPrinted or CountListed sees the halt key).
  void ShowLine(std::string_view text);
  // Ends such a report: waits at `prompt` (ESC leaves for the menu), or
  // without a prompt leaves `roomAfter` rows for what the program prints
  // next.
  void EndShown(std::string_view prompt, int roomAfter = 0);

  // --- the menu loop and leaving ---------------------------------------------
  // Leaves for the menu program (item 10), or, when `programChosen`, for the
  // program CurrentFile already names.
  [[noreturn]] void ReturnToMenuProgram(bool programChosen = false);
  [[noreturn]] void AbortProgram();
  // Runs another program in place of this one (the session saved first).
  [[noreturn]] void RunInPlace(const std::string& program);
  // Raises a library answer n > 0 as run-time error n.
  void RaiseError(int n);

 private:
  // The library-variable forms the routines above are built on: their
  // input in LibRow, LibColumn and LibText.
  void Locate();
  void PrintCentred();
  void PrintCentredOnClearLine(bool wholeScreen);
  // ESC and Ctrl-C after a reply kept in LibKey and LibText.
  void CheckLeave();
  Reply Keep(const Reply& reply);
  void AfterReportCount();
};

// `text` with its small letters a-z in capitals, as the library's capitals
// service makes them (other characters, accented ones included, stay).
std::string Capitals(std::string_view text);

// A count (line number, record number) through a picture of "#"s: a value
// wider than the picture is printed in full, widening the field, where an
// amount would be starred.
std::string FormatCounter(std::string_view picture, double value);
// The same appended to `out`.
void AppendCounter(std::string& out, std::string_view picture, double value);

// Opens the terminal a program runs on (`OpenTerminal` of the curses
// terminal for the real programs); passed in so that the frame, and every
// test that links it, does not depend on ncurses.
using TerminalOpener = std::unique_ptr<Terminal> (*)(const TerminalState& state);

// Exit code of a program ended by an error no dialog could take (the
// session failing while the program starts or ends, and the user not
// choosing to go on); the terminal is restored and the error printed first.
constexpr int kExitUncaughtError = 3;

// Start-up, the menu loop and leaving: the whole life of a program.
// Returns the process exit code.
int RunProgram(const ProgramDefinition& program, TerminalOpener openTerminal);

}  // namespace qm
