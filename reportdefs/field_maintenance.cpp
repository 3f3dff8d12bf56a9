// Field file maintenance (adding and changing field records) and the field
// file listing.
#include <cmath>

#include "records/number_text.h"
#include "reportdefs/report_defs.h"

namespace qm {
namespace {

constexpr int kPromptRow = 20;
constexpr int kRecordRow = 11;
constexpr int kItems = 9;

const char* const kItemLabel[kItems + 1] = {
    "",        "Desc. Tab",  "Cur. Tab",  "Cur. Format",  "Cur. % Tab", "Cur. % Format",
    "YTD Tab", "YTD Format", "YTD % TAB", "YTD % Format",
};

const char* const kHeadings[3] = {
    "Field  Desc.  ----Cur. Values----  --Cur. %--   ----YTD Values-----  --YTD %---",
    " No.    Tab   Tab     Format       Tab Format   Tab      Format      Tab Format",
    "-----  -----  --- ---------------  --- ------   --- ---------------  --- ------",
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

void SetUpListing(Frame& f) {
  f.ReportTitle = "Field File Listing";
  f.ReportWidth = 80;
  for (int k = 0; k < 3; ++k) f.ReportHeading[static_cast<size_t>(k + 1)] = kHeadings[k];
  f.ReportHeading[4].clear();
}

// Opens the field file for the option: the client's files first when no
// designation was chosen yet in this run.
void OpenForOption(Frame& f, ReportDefsContext& c, bool create) {
  if (!c.designationChosen) OpenClientFiles(f, c);
  f.files.CloseDataFile(kReportFile);
  f.files.CloseDataFile(kFieldFile);
  if (create) {
    f.CurrentFile = kFieldFileName;
    f.files.OpenDataFile(kFieldFile, kFieldRecordLength, f.DataPath[1], kFieldFileName, LockMode::kShared);
  } else {
    OpenFieldFileToRead(f);
  }
  SetUpListing(f);
}

int FieldCount(Frame& f) { return f.files.IsOpen(kFieldFile) ? f.files.RecordCount(kFieldFile) : 0; }

void AtRow(Frame& f, int row, int column) {
  f.LibRow = row;
  f.LibColumn = column;
  f.Locate();
}

// A question on the prompt row, the rows below it cleared first.
void AskOnPromptRow(Frame& f, const std::string& question) {
  AtRow(f, kPromptRow, 0);
  f.ClearToEndOfScreen();
  f.Print(question);
  f.InputLine();
}

void ShowRecordLine(Frame& f, const Editing& e) {
  AtRow(f, kRecordRow, 0);
  f.ClearToEndOfLine();
  f.Print(FieldRecordLine(e.record, e.number, f.LeftMargin).substr(0, 79));
}

void DrawMaintenanceScreen(Frame& f) {
  f.ClearScreen();
  f.ShowTitle();
  AtRow(f, 2, 0);
  f.Print("Field Items:");
  for (int i = 1; i <= kItems; ++i) {
    AtRow(f, 3 + (i - 1) % 3, 25 * ((i - 1) / 3));
    f.Print(PrintNumber(i) + ") " + kItemLabel[i]);
  }
  AtRow(f, 6, 0);
  f.Print(std::string(79, '='));
  for (int k = 0; k < 3; ++k) {
    AtRow(f, 8 + k, 0);
    f.Print(std::string(static_cast<size_t>(f.LeftMargin), ' ') + kHeadings[k]);
  }
}

bool AnswersNo(const Frame& f) { return !f.LibText.empty() && f.LibText[0] == 'N'; }

// A yes/no question printed right after the reply just typed on the
// prompt row (or on `row` at column 0 when row is given).
bool AskYes(Frame& f, const std::string& question, int column, int row = kPromptRow) {
  AtRow(f, row, column);
  if (row != kPromptRow) f.ClearToEndOfLine();
  f.Print(question);
  f.AskYesNo();
  return !AnswersNo(f);
}

// True when a question placed at `column` ends before the screen's last
// column (and leaves room for a one-character reply).
bool Fits(int column, const std::string& question) { return column + static_cast<int>(question.size()) < 79; }

void AskTab(Frame& f, Editing& e, int item) {
  const std::string question = std::string("What is the ") + kItemLabel[item] + " Position ? ";
  for (;;) {
    AskOnPromptRow(f, question);
    if (!f.LibText.empty() && f.InputValue >= 0 && f.InputValue <= kHighestTab) break;
    f.InvalidEntry(0);
  }
  const int tab = static_cast<int>(std::lround(f.InputValue));
  if (item == 1)
    e.record.SetDescTab(tab);
  else
    e.record.SetTab(ColumnOfItem(item), tab);
}

// The number of positions of a picture: 1 to `most`; returns the column
// right after the reply.
int AskPositions(Frame& f, const std::string& question, int most, int* positions) {
  for (;;) {
    AskOnPromptRow(f, question);
    if (!f.LibText.empty() && f.InputValue >= 1 && f.InputValue <= most) break;
    f.InvalidEntry(0);
  }
  *positions = static_cast<int>(std::lround(f.InputValue));
  return static_cast<int>(question.size() + f.LibText.size()) + 1;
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
    AskOnPromptRow(f, "Press ENTER to validate (enter FIELD ITEM NUMBER to change) : ");
    if (f.LibText.empty()) return;
    const double item = f.InputValue;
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
    AskOnPromptRow(f, "What is the FIELD RECORD NUMBER ? ");
    if (f.LibText.empty()) return;
    if (f.InputValue < 1 || f.InputValue > count || f.InputValue != std::floor(f.InputValue)) {
      f.InvalidEntry(0);
      continue;
    }
    Editing e;
    e.number = static_cast<int>(f.InputValue);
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

void PutAtPosition(std::string& line, int position, std::string_view text) {
  const auto column = static_cast<size_t>(std::max(0, position - 1));
  if (line.size() < column) line.resize(column, ' ');
  line += text;
}

std::string FieldRecordLine(const FieldRecord& r, int number, int leftMargin) {
  const auto right = [](int value, size_t width) {
    std::string text = std::to_string(value);
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
  };
  std::string line;
  const int m = leftMargin;
  PutAtPosition(line, m + 1, right(number, 3));
  PutAtPosition(line, m + 8, right(r.DescTab(), 3));
  PutAtPosition(line, m + 14, right(r.Tab(1), 3));
  PutAtPosition(line, m + 18, RightAlignedPicture(r.Format(1)));
  PutAtPosition(line, m + 35, right(r.Tab(2), 3));
  PutAtPosition(line, m + 39, RightAlignedPicture(r.Format(2)));
  PutAtPosition(line, m + 48, right(r.Tab(3), 3));
  PutAtPosition(line, m + 52, RightAlignedPicture(r.Format(3)));
  PutAtPosition(line, m + 69, right(r.Tab(4), 3));
  PutAtPosition(line, m + 73, RightAlignedPicture(r.Format(4)));
  return line;
}

void MaintainFieldFile(Frame& f, ReportDefsContext& c) {
  OpenForOption(f, c, true);
  for (;;) {
    f.ChoiceQuestion = "WHAT DO YOU WANT TO DO";
    f.Choice[1] = "Add a Field Record";
    f.Choice[2] = "Change a Field Record";
    f.Choice[3].clear();
    f.AskChoice();
    if (f.LibValue == 0) return;
    const bool adding = f.InputValue == 1;
    f.ChoiceQuestion = f.Choice[adding ? 1 : 2];
    DrawMaintenanceScreen(f);
    if (adding)
      AddRecords(f);
    else
      ChangeRecords(f);
  }
}

void ListFieldFile(Frame& f, ReportDefsContext& c) {
  OpenForOption(f, c, false);
  const int count = FieldCount(f);
  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.NextLine();
  f.Print("Do you want a HARDCOPY of the Field File Maintenance Report (Y/N) ? ");
  f.AskYesNo();
  if (f.LibText == "Y") {
    f.PrinterChoice = kToPrinter;
    f.BeginReport();
    for (int r = 1; r <= count; ++r) {
      f.files.ReadRecord(kFieldFile, r);
      f.ReportLine(FieldRecordLine(FieldRecord::From(f.files.Buffer(kFieldFile)), r, 0));
      f.CountPrinted();
    }
    f.EjectPage();
    f.EndReport();
    return;
  }
  f.ClearScreen();
  std::string title;
  PutAtPosition(title, 20, "***** Field File Listing *****");
  f.Print(title);
  f.NextLine();
  f.NextLine();
  for (const char* heading : kHeadings) {
    f.Print((std::string(static_cast<size_t>(f.LeftMargin), ' ') + heading).substr(0, 79));
    f.NextLine();
  }
  f.ScrollTop = 5;
  f.SetScrollTop();
  // A screenful at a time: the rows from the scroll top to the pause row.
  constexpr int kRowsPerScreen = 18;
  for (int r = 1; r <= count; ++r) {
    f.files.ReadRecord(kFieldFile, r);
    f.Print(FieldRecordLine(FieldRecord::From(f.files.Buffer(kFieldFile)), r, f.LeftMargin).substr(0, 79));
    f.NextLine();
    if (f.lib.HaltRequested()) throw AbandonWork{};
    if (r % kRowsPerScreen == 0 && r < count) {
      f.Print("Press ENTER to continue, F3 to stop : ");
      f.WaitKey();
      if (f.LibKey == key_codes::kEscape || f.LibKey == key_codes::kF3) throw AbandonWork{};
      f.NextLine();
    }
  }
  f.NextLine();
  std::string prompt;
  PutAtPosition(prompt, f.LeftMargin + 20, "Press ENTER to return to menu : ");
  f.Print(prompt);
  f.InputLine();
  f.ScrollTop = 0;
  f.SetScrollTop();
}

}  // namespace qm
