/*
 * Copies one report file to a second designation by way of memory. AskSource reads the source's
 * records into a vector and closes the file again, AskDestination finds a designation without
 * records, and WriteCopy writes the vector under a temporary name and renames it. Nothing is
 * written until both questions are answered. The two questions loop until an answer is acceptable,
 * while WriteCopy reports by its return value or lets an exception go on.
 */
#include "reportdefs/report_copy.h"

#include <optional>
#include <vector>

#include "formats/report_file.h"
#include "frame/client_selection.h"
#include "reportdefs/file_slots.h"
#include "reportdefs/print_position.h"

namespace qm {
namespace {

std::string Quoted(const std::string& text) { return Frame::Quote + text + Frame::Quote; }

// Opens the file read-only just to take its size, so it has to be there already: the callers test
// FileExists first or, as in WriteCopy, hold the file open.
uint64_t BytesOf(Frame& f, const std::string& name) {
  return f.files.env().Open(f.files.ResolvePath(f.DataPath[1], name), OpenMode::kReadOnly)->Size();
}

// A designation typed for the copy, in capitals; nullopt (after the
// invalid-entry signal) when no file name can carry it.
std::optional<std::string> AskDesignation(Frame& f, int row, const std::string& question) {
  f.PrintCentredOnClearLineAt(row, question);
  f.NextLine();
  // In capitals, as designations are.
  const std::string designation = f.AskYesNo().text;
  // The length is tested before IsValidDesignation sees the text: ABC has three characters and is
  // refused at once.
  if (designation.empty() || designation.size() > 2 || !IsValidDesignation(designation)) {
    f.InvalidEntry(6);
    return std::nullopt;
  }
  return designation;
}

// The source: a designation whose report file holds whole records; its
// records read into memory.
std::string AskSource(Frame& f, std::vector<uint8_t>* records) {
  for (;;) {
    const std::optional<std::string> source = AskDesignation(f, 5, "What is the source file designation ?");
    if (!source) continue;
    const std::string name = ReportFileName(f.FilePrefix, *source);
    if (!f.files.FileExists(f.DataPath[1], name) || BytesOf(f, name) == 0) {
      f.InvalidEntry(6);
      continue;
    }
    const uint64_t bytes = BytesOf(f, name);
    // A remainder means that the last record is cut short: two records and 10 more bytes leave 10,
    // and the question comes again.
    if (bytes % kReportLineRecordLength != 0) {
      f.Bell();
      f.PrintCentredOnClearLineAt(
          9, ">>> " + name + " holds " + std::to_string(bytes) + " bytes, no whole number of records: not copied.");
      continue;
    }
    f.CurrentFile = name;
    f.files.OpenDataFile(kReportFile, kReportLineRecordLength, f.DataPath[1], name, LockMode::kShared,
                         OpenMode::kReadOnly);
    const int n = f.files.RecordCount(kReportFile);
    // Starts afresh on each pass, so the vector holds the records of the file returned and no
    // others.
    records->clear();
    for (int r = 1; r <= n; ++r) {
      f.files.ReadRecord(kReportFile, r);
      const uint8_t* record = f.files.Buffer(kReportFile);
      records->insert(records->end(), record, record + kReportLineRecordLength);
    }
    f.files.CloseDataFile(kReportFile);
    if (n == 0) {
      f.InvalidEntry(6);
      continue;
    }
    return *source;
  }
}

std::string AskDestination(Frame& f, const std::string& source) {
  for (;;) {
    const std::optional<std::string> destination = AskDesignation(f, 7, "What is the destination file designation ?");
    if (!destination) continue;
    // Both sides are in capitals, so ab typed for the source AB is caught too.
    if (*destination == source) {
      f.InvalidEntry(6);
      continue;
    }
    const std::string name = ReportFileName(f.FilePrefix, *destination);
    // A file of zero bytes counts as free; WriteCopy deletes it before the rename.
    if (f.files.FileExists(f.DataPath[1], name) && BytesOf(f, name) > 0) {
      f.Bell();
      f.PrintCentredOnClearLineAt(9, ">>> This file designation is already being used.");
      f.PromptRow = 2;
      f.PromptAt("Press ENTER to try again :");
      f.InputLine();
      continue;
    }
    return *destination;
  }
}

void RemoveQuietly(Frame& f, const std::string& name) {
  const std::string host = f.files.ResolvePath(f.DataPath[1], name);
  try {
    if (f.files.env().Exists(host)) f.files.env().Remove(host);
  } catch (const RunTimeError&) {
    // A temporary file left behind is no report file; the next copy to the
    // designation replaces it.
  }
}

// Writes the records under the temporary name and renames it into place.
// False when an operation was skipped in the error dialog: then nothing is
// in place.
bool WriteCopy(Frame& f, const std::string& destination, const std::vector<uint8_t>& records) {
  const std::string name = ReportFileName(f.FilePrefix, destination);
  const std::string temporary = f.FilePrefix + destination + ".TMP";
  const std::string& path = f.DataPath[1];
  // Divides without remainder, since AskSource turns other sizes away.
  const int n = static_cast<int>(records.size() / kReportLineRecordLength);
  // An empty report file is no report file: the copy takes its place.
  if (f.files.FileExists(path, name)) f.files.DeleteDataFile(0, path, name);
  if (f.files.FileExists(path, temporary)) f.files.DeleteDataFile(0, path, temporary);
  try {
    f.CurrentFile = temporary;
    f.files.OpenDataFile(kCopyTemporary, kReportLineRecordLength, path, temporary, LockMode::kDeleting);
    bool whole = f.files.IsOpen(kCopyTemporary);
    if (whole) {
      f.files.WriteRecords(kCopyTemporary, 1, n, records.data());
      // Synced before the rename, so that the final name does not come to stand for data still
      // waiting to be written.
      f.files.SyncDataFile(kCopyTemporary);
      // A write skipped in the error dialog raises nothing here, so success is read from the
      // record count and the byte size together.
      whole =
          f.files.RecordCount(kCopyTemporary) == n && BytesOf(f, temporary) == static_cast<uint64_t>(records.size());
      f.files.CloseDataFile(kCopyTemporary);
    }
    if (whole) {
      f.CurrentFile = name;
      f.files.ChangeFileName(path, temporary, name);
      // The rename is judged by the directory: the new name has to be there and the temporary one
      // gone.
      if (f.files.FileExists(path, name) && !f.files.FileExists(path, temporary)) return true;
    }
  } catch (...) {
    // Closed before it is removed; the same exception then goes on to the caller.
    f.files.CloseDataFile(kCopyTemporary);
    RemoveQuietly(f, temporary);
    throw;
  }
  RemoveQuietly(f, temporary);
  return false;
}

}  // namespace

// The context stays unused: the copy asks for its own designations and leaves the one chosen for
// the other options alone.
void CopyReportFile(Frame& f, ReportDefsContext&) {
  f.ChoiceQuestion = "Copy a Report File";
  f.ClearScreen();
  f.ShowTitle();
  f.LocateAt(3, 0);
  f.Print("This option allows you to copy a report file to another designation.");

  std::vector<uint8_t> records;
  const std::string source = AskSource(f, &records);
  const std::string destination = AskDestination(f, source);

  f.LocateAt(2, 0);
  f.ClearToEndOfScreen();
  f.NextLine();
  f.Print("Copying file " + Quoted(source) + " to file " + Quoted(destination) + " . . .");
  f.NextLine();
  std::string done;
  if (WriteCopy(f, destination, records)) {
    PutAtPosition(done, f.LeftMargin + 25, ". . . copy successfully completed.");
  } else {
    f.Bell();
    done = ">>> The copy was not completed: no report file was written for " + Quoted(destination) + ".";
  }
  f.Print(done);
  f.NextLine();
  f.PromptRow = 2;
  f.PromptAt("Press ENTER to return to the menu :");
  f.InputLine();
}

}  // namespace qm
