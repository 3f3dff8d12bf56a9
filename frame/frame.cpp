// The screen, reply, window and report routines of the frame.
#include "frame/frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "frame/damaged_files.h"
#include "frame/posting_recovery.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {

Frame::Frame(Library& library, const DriveMap& driveMap, const ProgramDefinition& definition)
    : lib(library),
      drives(driveMap),
      program(definition),
      files(driveMap, 0),
      trap(*this),
      report(library, driveMap.env(), driveMap.home()) {
  files.SetErrorTrap(&trap);
  // Recovery runs first, so the damage check sees the file as recovery leaves it. This hook and
  // the session trap below keep `this`, which stays valid because a Frame cannot be copied.
  files.SetOpenHook([this](std::string_view path, std::string_view name) {
    RecoverBeforeOpening(*this, path, name);
    CheckBeforeOpening(*this, path, name);
  });
  // Alone these characters are commands, in a longer reply they are data: "@" is a command, "@1"
  // is not.
  CommandChars = std::string("@*=\\_|{}[]") + '\x08' + '\x1b' + '\r';
  // The session file is written like any data file: a failing write (a full
  // disk where the sessions live) is shown in the error dialog.
  lib.SetSessionWriteTrap([this](const RunTimeError& error) {
    switch (trap.Handle(error, "saving the session")) {
      case ErrorChoice::kRetry:
        return true;
      case ErrorChoice::kSkip:
        return false;
      case ErrorChoice::kAbandon:
        break;
    }
    throw AbandonWork{};
  });
}

// The library outlives the frame, and the trap set in the constructor would otherwise call into a
// destroyed object.
Frame::~Frame() { lib.SetSessionWriteTrap(nullptr); }

ErrorChoice FrameErrorTrap::Handle(const RunTimeError& error, std::string_view statement) {
  Frame& f = frame_;
  if (f.program.trapCases) {
    ErrorChoice choice = ErrorChoice::kRetry;
    if (f.program.trapCases(f, error, &choice)) return choice;
  }
  std::string file = error.file().empty() ? f.CurrentFile : error.file();
  std::string what(statement);
  if (error.number() == kErrFileLocked && !error.detail().empty()) {
    // The holder the refusal names: "CRT0387.GL1 is in use at workstation 3 (...)".
    file += " is " + error.detail();
  } else if (!error.detail().empty()) {
    what += what.empty() ? error.detail() : " - " + error.detail();
  }
  const int answer = f.lib.ErrorDialog(error.number(), ErrorMeaning(error.number()), file, what);
  f.LibValue = answer;
  // 3 abandons and 2 skips; any other answer tries again.
  if (answer == 3) return ErrorChoice::kAbandon;
  if (answer == 2) return ErrorChoice::kSkip;
  return ErrorChoice::kRetry;
}

// 0 and negative answers are no error and pass through.
void Frame::RaiseError(int n) {
  if (n > 0) throw RunTimeError(n, CurrentFile);
}

// --- positioning and output ---------------------------------------------------

void Frame::Locate() {
  // Counted from 1 for the comparison with 24 usable rows and 80 columns: outside a window, LibRow
  // 23 gives 24 and fits, while 24 gives 25 and rings the bell.
  const int row = LibRow + WindowRow + 1;
  const int column = LibColumn + WindowColumn + 1;
  if (row < 25 && column < 81) {
    lib.MoveCursor(row - 1, column - 1);
  } else {
    Bell();
  }
}

void Frame::PrintCentred() {
  // A text of 20 characters with PromptColumn 0 starts at (80 - 20) / 2 - 5 = 25. A text too long
  // to centre starts at 0.
  const int column = std::max(0, (80 - static_cast<int>(LibText.size())) / 2 + PromptColumn - 5);
  PromptColumn = 0;
  LibColumn = column;
  Locate();
  Print(LibText);
}

void Frame::PrintCentredOnClearLine(bool wholeScreen) {
  LibColumn = 0;
  Locate();
  if (wholeScreen)
    ClearToEndOfScreen();
  else
    ClearToEndOfLine();
  PrintCentred();
}

void Frame::ClearScreen() {
  lib.MoveCursor(0, 0);
  lib.ClearToEndOfScreen();
}

void Frame::SetColours() {
  int foreground = lib.SharedByte(91);
  int background = lib.SharedByte(92);
  // Text in the background's own colour could not be read, so equal bytes, such as two zeros, give
  // 7 on 0.
  if (foreground == background) {
    foreground = 7;
    background = 0;
  }
  lib.SetColours(foreground, background);
}

void Frame::SetHighlightColours() {
  int foreground = lib.SharedByte(93);
  int background = lib.SharedByte(92);
  if (foreground == background) {
    foreground = 15;
    background = 0;
  }
  lib.SetColours(foreground, background);
}

// --- replies ---------------------------------------------------------------------

namespace {

// The reply as the frame keeps it: the number it reads as and whether it is
// a command.
Reply MakeReply(const Frame& f, const TypedReply& typed) {
  Reply reply;
  reply.text = typed.text;
  reply.key = typed.key;
  reply.value = ReplyValue(typed.text);
  reply.command = f.IsCommandText(typed.text);
  return reply;
}

}  // namespace

bool Frame::IsCommandText(std::string_view text) const {
  return text.empty() || (text.size() == 1 && CommandChars.find(text[0]) != std::string::npos);
}

std::string Capitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return capitals;
}

// Every reply passes through here: the frame's own copy of it, then ESC
// and Ctrl-C.
Reply Frame::Keep(const Reply& reply) {
  // The state is set before CheckLeave, which reads LibKey and LibText from it and may throw; a
  // handler then finds the reply that led there. LibValue becomes the length of the text, while
  // the number goes to InputValue.
  LibText = reply.text;
  LibKey = reply.key;
  LibValue = static_cast<double>(reply.text.size());
  InputValue = reply.value;
  CheckLeave();
  return reply;
}

Reply Frame::InputLine() { return Keep(MakeReply(*this, lib.InputLine())); }

Reply Frame::InputField(ScreenPosition at, int length) {
  const int row = at.row + WindowRow;
  const int column = at.column + WindowColumn;
  const Reply reply = Keep(MakeReply(*this, lib.InputField(row, column, std::max(1, length))));
  if (at.column > 0 && !reply.IsCommand()) {
    lib.MoveCursor(row, column);
    Print(" " + reply.text);
  }
  // The position serves one question, so a later Locate starts from 0 again unless it is set anew.
  LibRow = 0;
  LibColumn = 0;
  FieldLength = 0;
  return reply;
}

void Frame::LeaveOnKey(int key) {
  if (key == key_codes::kEscape && NoAbandon == 0) throw AbandonWork{};
}

// NoAbandon holds back ESC but not Ctrl-C, which arrives as a reply of the single character 3.
void Frame::CheckLeave() {
  LeaveOnKey(LibKey);
  if (LibText == "\x03") AbortProgram();
}

Reply Frame::AskYesNo() {
  TypedReply typed = lib.InputLine();
  // Put in capitals before MakeReply, so LibText, the value and the command test all work on the
  // same text. A reply of "1e2" has the value 0 here, since it now holds a capital E.
  typed.text = Capitals(typed.text);
  return Keep(MakeReply(*this, typed));
}

Reply Frame::AskYesNoInWindow(std::string_view text) {
  TypedReply typed = lib.AskInWindow(text);
  typed.text = Capitals(typed.text);
  return Keep(MakeReply(*this, typed));
}

KeyPress Frame::WaitKey() {
  // Does not go through Keep: ESC comes back to the caller, who can pass it to LeaveOnKey, and
  // LibText and InputValue keep the last reply.
  const KeyPress key = lib.WaitKey();
  LibKey = key.code;
  LibValue = key.value;
  return key;
}

void Frame::PromptAt(std::string_view text) {
  lib.PromptAt(PromptRow, PromptColumn, text);
  PromptRow = 0;
  PromptColumn = 0;
}

int Frame::AskChoice(bool belowOneAnswers) {
  std::vector<std::string> list;
  for (int k = 1; k <= 15 && !Choice[static_cast<size_t>(k)].empty(); ++k)
    list.push_back(Choice[static_cast<size_t>(k)]);
  const int chosen = lib.AskChoice(ChoiceQuestion, list, belowOneAnswers);
  if (chosen == Library::kChoiceBelowOne) {
    LibKey = key_codes::kEnter;
    LibText = "0";
    InputValue = 0;
    LibValue = 1;
    return kChoseBelowOne;
  }
  // The library's answer for ESC. The text is emptied first so that CheckLeave does not act on an
  // earlier reply; with NoAbandon set it returns, and the choice counts as none.
  if (chosen == -12) {
    LibKey = key_codes::kEscape;
    LibText.clear();
    CheckLeave();
    LibValue = 0;
    InputValue = 0;
    return 0;
  }
  if (chosen == -3) {
    LibText = "\x03";
    CheckLeave();
  }
  LibKey = key_codes::kEnter;
  LibText.clear();
  if (chosen > 0) LibText = std::to_string(chosen);
  InputValue = chosen > 0 ? chosen : 0;
  // Here LibValue tells whether a number was chosen, and is not the length of the text as after
  // Keep: choice 12 gives the text "12" and LibValue 1.
  LibValue = chosen > 0 ? 1 : 0;
  return chosen > 0 ? chosen : 0;
}

// --- windows and messages -------------------------------------------------------

void Frame::OpenWindow(std::string_view title, int size) { lib.OpenWindow(title, size); }

void Frame::CloseWindow() {
  lib.CloseWindow();
  SetColours();
}

int Frame::ScrollWindow(int row) { return lib.ScrollWindow(row); }

Reply Frame::AskInWindow(std::string_view text) { return Keep(MakeReply(*this, lib.AskInWindow(text))); }

Reply Frame::ShowInWindow(std::string_view text) { return Keep(MakeReply(*this, lib.ShowInWindow(text))); }

std::string Frame::FormatMessage(std::string_view text) { return lib.FormatMessage(text); }

// --- reports -------------------------------------------------------------------------

void Frame::BeginReport() {
  LibSub = PrinterChoice;
  int key = 0;
  const int width = report.Begin(ReportTitle, ReportWidth, PrinterChoice, &key);
  // ESC leaves before the headings are set or a first page is started. The emptied text keeps an
  // earlier reply from being taken for Ctrl-C.
  LibKey = key;
  LibText.clear();
  CheckLeave();
  ReportWidth = std::abs(width);
  SetReportHeadings();
}

void Frame::SetReportHeadings() {
  lib.StoreItemText(items::kCompanyName, CompanyName);
  report.SetOrigin(Designation, Designation.empty() ? "" : CurrentPeriod, ReportFileName);
  report.SetHeadings(ReportTitle, std::span<const std::string>(ReportHeading.data() + 1, 4), CompanyName);
  RunTrapped(
      &trap, [] { return std::string("starting the report"); }, [&] { LinesOnPage = report.StartFirstPage(); });
  LinesJustPrinted = 0;
}

void Frame::ReportLine(std::string_view text) {
  RunTrapped(
      &trap, [] { return std::string("printing a report line"); }, [&] { report.Line(text); });
  ++LinesJustPrinted;
}

// Not the same test as LeaveOnKey: there any NoAbandon but 0 holds ESC back, here 1 alone does.
void Frame::AfterReportCount() {
  if (LibKey == key_codes::kEscape) {
    if (NoAbandon == 1) return;
    throw AbandonWork{};
  }
}

void Frame::CountPrinted() {
  int key = 0;
  RunTrapped(
      &trap, [] { return std::string("printing the report"); },
      [&] { LinesOnPage = report.Count(LinesJustPrinted, &key); });
  // Set back before AfterReportCount can throw, or the next count would take in these lines again.
  LinesJustPrinted = 0;
  LibKey = key;
  AfterReportCount();
}

void Frame::CountListed() { CountPrinted(); }

void Frame::EjectPage() {
  RunTrapped(
      &trap, [] { return std::string("ending a report page"); }, [&] { report.EjectPage(LinesOnPage); });
  LinesOnPage = 0;
}

void Frame::EjectIfUsed() {
  // A page with no more than two lines on it counts as unused.
  if (LinesOnPage > 2) EjectPage();
}

void Frame::EndReport() {
  LibValue = LinesOnPage;
  int key = 0;
  RunTrapped(
      &trap, [] { return std::string("finishing the report"); },
      [&] { PrinterChoice = report.End(LinesOnPage, &key); });
  // The settings are reset before CheckLeave, so that leaving with ESC does not hand this report's
  // destination and file name to the next one.
  PrinterChoice = kAskDestination;
  ReportFileName.clear();
  LibKey = key;
  LibText.clear();
  CheckLeave();
}

// Adds to `out` without clearing it. In "###", 7 becomes two blanks and a 7, while 1234 is written
// whole and makes the field one column wider.
void AppendCounter(std::string& out, std::string_view picture, double value) {
  // A count (a whole number from 0 up) in a picture of "#" only: its
  // digits, right-aligned, whatever their number.
  if (value >= 0 && value < 1e9 && value == std::floor(value) && !picture.empty() &&
      picture.find_first_not_of('#') == std::string_view::npos) {
    // Below 1e9 there are at most nine digits, so 16 bytes hold them.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(value)).ptr;
    const auto n = static_cast<size_t>(end - digits);
    if (n < picture.size()) out.append(picture.size() - n, ' ');
    out.append(digits, n);
    return;
  }
  std::string text = FormatPicture(picture, value);
  // A star marks a number too wide for the picture. -1234 in "###" gets past this test and is
  // printed as "-1234"; values that are not finite or reach 1e15 keep the picture's text, so that
  // llround gets a number it can hold.
  if (text.find('*') == std::string::npos || !std::isfinite(value) || std::fabs(value) >= 1e15) {
    out += text;
    return;
  }
  std::string digits = std::to_string(std::llround(value));
  if (digits.size() < picture.size()) out.append(picture.size() - digits.size(), ' ');
  out += digits;
}

std::string FormatCounter(std::string_view picture, double value) {
  std::string text;
  AppendCounter(text, picture, value);
  return text;
}

void Frame::ShowLine(std::string_view text) { report.ShowLine(text); }

void Frame::EndShown(std::string_view prompt, int roomAfter) {
  LibKey = report.EndShown(prompt, roomAfter);
  LibText.clear();
  CheckLeave();
}

}  // namespace qm
