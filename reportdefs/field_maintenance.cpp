#include "reportdefs/field_maintenance.h"

#include <cmath>

#include "frame/ask_choice.h"
#include "records/number_text.h"
#include "reportdefs/field_records.h"
#include "reportdefs/file_slots.h"

namespace qm {
namespace {

constexpr int kPromptRow = 20;
constexpr int kRecordRow = 11;
constexpr int kItems = 9;

const char* const kItemLabel[kItems + 1] = {
    "",        "Desc. Tab",  "Cur. Tab",  "Cur. Format",  "Cur. % Tab", "Cur. % Format",
    "YTD Tab", "YTD Format", "YTD % TAB", "YTD % Format",
};

// The value column of a tab item (2, 4, 6, 8) or a picture item (3, 5, 7,
// 9); 0 for the description tab.
int ColumnOfItem(int item) { return item / 2; }
bool IsTabItem(int item) { return item == 1 || item % 2 == 0; }

struct Editing {
  FieldRecord record = FieldRecord::Blank();
  int number = 0;
  bool changeMode = false;
};

// A question on the prompt row, the rows below it cleared first; the reply.
Reply AskOnPromptRow(Frame& f, const std::string& question) {
  f.LocateAt(kPromptRow, 0);
  f.ClearToEndOfScreen();
  f.Print(question);
  return f.InputLine();
}

void ShowRecordLine(Frame& f, const Editing& e) {
  f.LocateAt(kRecordRow, 0);
  f.ClearToEndOfLine();
  f.Print(FieldRecordLine(e.record, e.number, f.LeftMargin).substr(0, 79));
}

void DrawMaintenanceScreen(Frame& f) {
  f.ClearScreen();
  f.ShowTitle();
  f.LocateAt(2, 0);
  f.Print("Field Items:");
  for (int i = 1; i <= kItems; ++i) {
    f.LocateAt(3 + (i - 1) % 3, 25 * ((i - 1) / 3));
    f.Print(PrintNumber(i) + ") " + kItemLabel[i]);
  }
  f.LocateAt(6, 0);
  f.Print(std::string(79, '='));
  for (int k = 0; k < 3; ++k) {
    f.LocateAt(8 + k, 0);
    f.Print(std::string(static_cast<size_t>(f.LeftMargin), ' ') + kFieldHeadings[k]);
  }
}

// A yes/no question printed right after the reply just typed on the
// prompt row (or on `row` at column 0 when row is given); anything but an
// answer starting with N is yes.
bool AskYes(Frame& f, const std::string& question, int column, int row = kPromptRow) {
  f.LocateAt(row, column);
  if (row != kPromptRow) f.ClearToEndOfLine();
  f.Print(question);
  const Reply answer = f.AskYesNo();
  return answer.empty() || answer.text[0] != 'N';
}

// True when a question placed at `column` ends before the screen's last
// column (and leaves room for a one-character reply).
bool Fits(int column, const std::string& question) { return column + static_cast<int>(question.size()) < 79; }

void AskTab(Frame& f, Editing& e, int item) {
  const std::string question = std::string("What is the ") + kItemLabel[item] + " Position ? ";
  Reply reply;
  for (;;) {
    reply = AskOnPromptRow(f, question);
    if (!reply.empty() && reply.value >= 0 && reply.value <= kHighestTab) break;
    f.InvalidEntry(0);
  }
  const int tab = static_cast<int>(std::lround(reply.value));
  if (item == 1)
    e.record.SetDescTab(tab);
  else
    e.record.SetTab(ColumnOfItem(item), tab);
}

// The number of positions of a picture: 1 to `most`; returns the column
// right after the reply.
int AskPositions(Frame& f, const std::string& question, int most, int* positions) {
  Reply reply;
  for (;;) {
    reply = AskOnPromptRow(f, question);
    if (!reply.empty() && reply.value >= 1 && reply.value <= most) break;
    f.InvalidEntry(0);
  }
  *positions = static_cast<int>(std::lround(reply.value));
  return static_cast<int>(question.size() + reply.text.size()) + 1;
}

void AskPicture(Frame& f, Editing& e, int item) {
  const int column = ColumnOfItem(item);
  int positions = 0;
  if (item == 3 || item == 7) {
    const std::string question =
        item == 3 ? "How many positions in the Cur. Format ($) ? " : "How many positions in the YTD Format ? ";
    const int after = AskPositions(f, question, kMostAmountPositions, &positions);
    const std::string dollarQuestion = "Do you want a $ SIGN printed (Y/N) ? ";
    // Right after the reply when the question fits on the row, else on
    // the row below (and the next question one row further down).
    const bool fits = Fits(after, dollarQuestion);
    const bool dollar = AskYes(f, dollarQuestion, fits ? after : 0, fits ? kPromptRow : kPromptRow + 1);
    const bool cents = AskYes(f, "Do you want CENTS printed (Y/N) ? ", 0, fits ? kPromptRow + 1 : kPromptRow + 2);
    e.record.SetFormat(column, AmountPicture(positions, dollar, cents));
  } else {
    const std::string question = std::string("How many positions in the ") + kItemLabel[item] + " ? ";
    const int after = AskPositions(f, question, kMostPercentPositions, &positions);
    const std::string tenthsQuestion = "Do you want TENTHS OF % printed (Y/N) ? ";
    const bool fits = Fits(after, tenthsQuestion);
    const bool tenths = AskYes(f, tenthsQuestion, fits ? after : 0, fits ? kPromptRow : kPromptRow + 1);
    e.record.SetFormat(column, PercentPicture(positions, tenths));
  }
}

// Asks one item and shows the record line again.  A picture whose column
// has tab 0 is left blank while a record is first entered; afterwards the
// tab is asked instead.
void AskItem(Frame& f, Editing& e, int item) {
  if (IsTabItem(item)) {
    AskTab(f, e, item);
  } else if (e.record.Tab(ColumnOfItem(item)) > 0) {
    AskPicture(f, e, item);
  } else if (e.changeMode) {
    AskTab(f, e, item - 1);
  }
  ShowRecordLine(f, e);
}

// The validation prompt: returns when the user accepts the record with an
// empty reply.
void Validate(Frame& f, Editing& e) {
  e.changeMode = true;
  for (;;) {
    const Reply reply = AskOnPromptRow(f, "Press ENTER to validate (enter FIELD ITEM NUMBER to change) : ");
    if (reply.empty()) return;
    const double item = reply.value;
    if (item >= 1 && item <= kItems && item == std::floor(item)) {
      AskItem(f, e, static_cast<int>(item));
    } else {
      f.InvalidEntry(0);
    }
  }
}

void RequestMode(Frame& f, LockMode mode) {
  if (f.files.HeldLockMode(kFieldFile) != mode) f.files.LockDataFile(kFieldFile, mode);
}

[[noreturn]] void AddRecords(Frame& f) {
  RequestMode(f, LockMode::kAlone);
  for (;;) {
    Editing e;
    e.number = FieldCount(f) + 1;
    ShowRecordLine(f, e);
    for (int item = 1; item <= kItems; ++item) AskItem(f, e, item);
    Validate(f, e);
    // Appending moves the end marker one record further.
    e.record.To(f.files.Buffer(kFieldFile));
    f.files.WriteRecord(kFieldFile, FieldCount(f) + 1);
  }
}

void ChangeRecords(Frame& f) {
  RequestMode(f, LockMode::kPosting);
  for (;;) {
    const int count = FieldCount(f);
    const Reply reply = AskOnPromptRow(f, "What is the FIELD RECORD NUMBER ? ");
    if (reply.empty()) return;
    const double n = reply.value;
    if (n < 1 || n > count || n != std::floor(n)) {
      f.InvalidEntry(0);
      continue;
    }
    Editing e;
    e.number = static_cast<int>(n);
    e.changeMode = true;
    f.files.ReadRecord(kFieldFile, e.number);
    f.files.LockRecord(kFieldFile, e.number);
    e.record = FieldRecord::From(f.files.Buffer(kFieldFile));
    ShowRecordLine(f, e);
    Validate(f, e);
    e.record.To(f.files.Buffer(kFieldFile));
    f.files.WriteRecord(kFieldFile, e.number);
    f.files.UnlockRecord(kFieldFile);
  }
}

}  // namespace

void MaintainFieldFile(Frame& f, ReportDefsContext& c) {
  OpenFieldFileForOption(f, c, true);
  static const char* const kActions[] = {"Add a Field Record", "Change a Field Record"};
  for (;;) {
    const int action = ChooseFrom(f, "WHAT DO YOU WANT TO DO", kActions);
    if (action == 0) return;
    // Any other number typed changes a record.
    const bool adding = action == 1;
    f.ChoiceQuestion = kActions[adding ? 0 : 1];
    DrawMaintenanceScreen(f);
    if (adding)
      AddRecords(f);
    else
      ChangeRecords(f);
  }
}

}  // namespace qm
