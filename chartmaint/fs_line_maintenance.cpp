#include "chartmaint/fs_line_maintenance.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "chartmaint/chart_image.h"
#include "chartmaint/file_slots.h"
#include "chartmaint/fs_line_image.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/lock_protocol.h"

namespace qm {
namespace {

// These four match the order of the texts offered in MaintainFsLines, counted from 1; a text moved
// there needs its number moved here.
constexpr int kList = 1;
constexpr int kAdd = 2;
constexpr int kChange = 3;
constexpr int kDelete = 4;
constexpr int kWorkRow = 3;

struct LineFile {
  std::string path;  // DOS directory
  std::string name;
};

void Tell(Frame& f, const std::string& message) { f.AskInWindow("{12}>>> " + message + " <<<"); }

// The records of file 4 as they stand.
FsLineImage ReadOpenFile(Frame& f) {
  // File 4 must be open already. Its record numbers start at 1, and the count has to leave out the
  // end marker, since Bytes appends one of its own.
  std::vector<FsLineImage::Record> records;
  const int n = f.files.RecordCount(kFsLineFile);
  for (int r = 1; r <= n; ++r) {
    f.files.ReadRecord(kFsLineFile, r);
    FsLineImage::Record record;
    std::copy_n(f.files.Buffer(kFsLineFile), kFsLineRecordLength, record.begin());
    records.push_back(record);
  }
  return FsLineImage(std::move(records));
}

// The records of the file (none when it does not exist), only read.
FsLineImage Load(Frame& f, const LineFile& file) {
  if (!f.files.FileExists(file.path, file.name)) return {};
  f.CurrentFile = file.name;
  f.files.OpenDataFile(kFsLineFile, kFsLineRecordLength, file.path, file.name, LockMode::kShared, OpenMode::kReadOnly);
  if (!f.files.IsOpen(kFsLineFile)) return {};
  FsLineImage image = ReadOpenFile(f);
  f.files.CloseDataFile(kFsLineFile);
  return image;
}

// Opens an existing file as file 4 with the exclusive mode; false (the
// user told) when another workstation has it open.
bool OpenExclusive(Frame& f, const LineFile& file) {
  ErrorTrap* trap = f.files.errorTrap();
  f.files.SetErrorTrap(nullptr);
  try {
    f.CurrentFile = file.name;
    f.files.OpenDataFile(kFsLineFile, kFsLineRecordLength, file.path, file.name, LockMode::kAlone);
  } catch (const RunTimeError& e) {
    f.files.SetErrorTrap(trap);
    if (e.number() != kErrFileLocked) throw;
    Tell(f, "The F/S line file " + file.name + " is in use at another workstation.|Nothing was changed.");
    return false;
  }
  f.files.SetErrorTrap(trap);
  return true;
}

// Applies `change` to the file as it stands under the exclusive lock and
// replaces it; `change` may refuse (false) when the file has changed since
// the question was asked.  A file that does not exist yet is made.
void Change(Frame& f, const LineFile& file, const std::function<bool(FsLineImage&)>& change) {
  // Stays empty when there is no file yet, so the first line added creates one holding that line
  // and the end marker.
  FsLineImage image;
  if (f.files.FileExists(file.path, file.name)) {
    if (!OpenExclusive(f, file)) return;
    // Read again under the lock instead of reusing the copy the user was shown; writing that older
    // copy back would undo what another workstation saved in between.
    image = ReadOpenFile(f);
  }
  // A refusal skips the write, and the file is merely closed.
  if (change(image)) {
    const std::string host = f.files.ResolvePath(file.path, file.name);
    RunTrapped(
        f.files.errorTrap(), [&] { return "writing " + file.name; },
        [&] { WriteFileAtomically(f.files.env(), host, image.Bytes()); });
  }
  // The lock on the old file goes only now that the new one stands.
  f.files.CloseDataFile(kFsLineFile);
}

// The line number prompt: 1-99, or 0 when the user typed nothing.
int AskLineNumber(Frame& f, const char* question) {
  for (;;) {
    f.LocateAt(kWorkRow, 0);
    f.ClearToEndOfScreen();
    f.Print(question);
    const Reply reply = f.InputLine();
    if (reply.empty()) return 0;
    const double n = reply.value;
    if (reply.text.find_first_not_of("0123456789") == std::string::npos && n >= 1 && n <= 99 && n == std::floor(n))
      return static_cast<int>(n);
    Tell(f, "An F/S line number is a number from 1 to 99.");
  }
}

// A line name typed at row, "" when the reply is no data.
std::string AskLineName(Frame& f, int row, const std::string& old) {
  for (;;) {
    f.LocateAt(row, 0);
    f.ClearToEndOfScreen();
    if (!old.empty()) {
      f.Print("Old : " + old);
      f.LocateAt(row + 1, 0);
    }
    f.Print("New : ");
    const Reply reply = f.InputField({row + (old.empty() ? 0 : 1), 5}, kFsLineNameLength);
    if (reply.IsCommand()) return "";
    const std::string& name = reply.text;
    bool control = false;
    for (const char c : name) control = control || static_cast<unsigned char>(c) < 32 || c == 127;
    if (name.find_first_not_of(' ') != std::string::npos && !control) return name;
    Tell(f, "A line name is required.");
  }
}

void StartOperation(Frame& f, const std::string& title) {
  f.ClearScreen();
  f.ChoiceQuestion = title;
  f.ShowTitle();
}

void AddLines(Frame& f, const LineFile& file) {
  for (;;) {
    StartOperation(f, "Add F/S Line Names (" + file.name + ")");
    const int n = AskLineNumber(f, "What is the F/S line number (1-99) ? ");
    if (n == 0) return;
    // An early look that spares the user typing a name for a line already taken; the binding test
    // comes under the lock.
    const std::string named = Load(f, file).NameOf(n);
    if (!named.empty()) {
      Tell(f, "Line " + std::to_string(n) + " is already named: " + WithoutTrailingBlanks(named) + ".");
      continue;
    }
    const std::string name = AskLineName(f, kWorkRow + 2, "");
    // An abandoned name leads back to the line number question, and an empty number is what leaves
    // the loop.
    if (name.empty()) continue;
    Change(f, file, [&](FsLineImage& image) {
      // Add does not look for an existing record, so without this test two workstations naming the
      // same line would leave two records for it.
      if (!image.NameOf(n).empty()) {
        Tell(f, "Line " + std::to_string(n) + " was named at another workstation meanwhile.");
        return false;
      }
      image.Add(n, name);
      return true;
    });
  }
}

// The loop that change and delete share: the title, a line number, and
// the work on the line with the name it has, until the user types nothing.
// A line not named in the file is refused before any work.
void ForEachNamedLine(Frame& f, const LineFile& file, const std::string& title,
                      const std::function<void(int n, const std::string& old)>& work) {
  for (;;) {
    StartOperation(f, title + " (" + file.name + ")");
    const int n = AskLineNumber(f, "What is the F/S line number (1-99) ? ");
    if (n == 0) return;
    const std::string old = Load(f, file).NameOf(n);
    if (old.empty()) {
      Tell(f, "Line " + std::to_string(n) + " is not named in " + file.name + ".");
      continue;
    }
    work(n, old);
  }
}

void ChangeLines(Frame& f, const LineFile& file) {
  ForEachNamedLine(f, file, "Change F/S Line Names", [&](int n, const std::string& old) {
    const std::string name = AskLineName(f, kWorkRow + 2, old);
    if (name.empty()) return;
    Change(f, file, [&](FsLineImage& image) {
      if (image.NameOf(n).empty()) {
        Tell(f, "Line " + std::to_string(n) + " was deleted at another workstation meanwhile.");
        return false;
      }
      image.Rename(n, name);
      return true;
    });
  });
}

void DeleteLines(Frame& f, const LineFile& file) {
  ForEachNamedLine(f, file, "Delete F/S Line Names", [&](int n, const std::string& old) {
    f.LocateAt(kWorkRow + 2, 0);
    f.Print("Line " + std::to_string(n) + " : " + old);
    f.LocateAt(kWorkRow + 4, 0);
    f.Print("*** Do you want to DELETE this line ? ");
    if (!f.AskYes()) return;
    Change(f, file, [&](FsLineImage& image) {
      image.Remove(n);
      return true;
    });
  });
}

void ListLines(Frame& f, const LineFile& file) {
  const FsLineImage image = Load(f, file);
  f.ReportTitle = "F/S Line Names";
  f.ReportWidth = 80;
  f.ReportHeading[1] = "File " + file.name;
  f.ReportHeading[2] = "Line  Name";
  f.ReportHeading[3] = "----  ------------------------------";
  // The headings belong to the frame and outlast this report, so the unused fourth one is emptied.
  f.ReportHeading[4].clear();
  f.BeginReport();
  for (const auto& [n, name] : image.Lines()) {
    const std::string number = std::to_string(n);
    // Right-aligns the number under the four-letter heading: 7 gets three blanks before it, 12
    // gets two.
    f.ReportLine(std::string(4 - number.size(), ' ') + number + "  " + name);
    f.CountPrinted();
  }
  f.ReportLine("");
  f.ReportLine(image.Lines().empty() ? "No F/S line is named in this file." : "End of Listing");
  f.CountListed();
  f.EjectPage();
  f.EndReport();
}

// The file to keep, chosen by the user; nothing when none was chosen.
std::optional<LineFile> ChooseFile(Frame& f) {
  // Has to come first, as the paths and names below are built from the chosen client's frame
  // fields.
  EnsureClient(f);
  const LineFile own{f.DataPath[1], ClientFsLineFileName(f.FilePrefix, f.Designation)};
  const LineFile common{f.DataPath[0], CommonFsLineFileName(f.FilePrefix)};
  const std::string ownText = "The client's own F/S line file (" + own.name + ")";
  const std::string commonText = "The common F/S line file (" + common.name + ")";
  f.ClearScreen();
  // The pointers passed here point into ownText and commonText, which must live until the call
  // returns.
  const int choice = ChooseFrom(f, "Which F/S line file do you want to keep", {ownText.c_str(), commonText.c_str()});
  if (choice == 1) return own;
  if (choice == 2) return common;
  return std::nullopt;
}

}  // namespace

// The file is chosen once and kept for all operations that follow; changing to the other file
// means leaving this option and entering it again.
void MaintainFsLines(Frame& f) {
  const std::optional<LineFile> file = ChooseFile(f);
  if (!file) return;
  for (;;) {
    f.ClearScreen();
    const int operation =
        ChooseFrom(f, "What do you want to do with " + file->name,
                   {"List F/S Line Names", "Add F/S Line Names", "Change F/S Line Names", "Delete F/S Line Names"});
    if (operation == kList)
      ListLines(f, *file);
    else if (operation == kAdd)
      AddLines(f, *file);
    else if (operation == kChange)
      ChangeLines(f, *file);
    else if (operation == kDelete)
      DeleteLines(f, *file);
    else
      return;
  }
}

}  // namespace qm
