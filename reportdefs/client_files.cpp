/*
 * Brings the user to a client whose report file can be read, and opens that file and the field
 * file read-only. OpenClientFiles loops over the choice of a client: InspectReportFile sorts the
 * report file by its size before it is opened, and unusable ones lead to a notice and another
 * choice. OpenReportFile then opens it and records its last line in use in the context. The field
 * file is checked last, and only after that does the context count the client as chosen.
 */
#include "reportdefs/client_files.h"

#include <cstdint>

#include "frame/client_selection.h"
#include "records/number_text.h"
#include "reportdefs/file_slots.h"

namespace qm {
namespace {

const std::string& DataDirectory(const Frame& f) { return f.DataPath[1]; }

std::string ReportName(const Frame& f) { return ReportFileName(f.FilePrefix, f.Designation); }

// The length of a file in bytes (the file exists).
uint64_t FileBytes(Frame& f, const std::string& name) {
  // The size in bytes is needed because a count of whole records would hide a partial one at the
  // end.
  return f.files.env().Open(f.files.ResolvePath(DataDirectory(f), name), OpenMode::kReadOnly)->Size();
}

std::string Plural(uint64_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

enum class ReportState { kMissing, kEmpty, kNoWholeRecord, kPartialTail, kWhole };

// Judges by size alone, without opening the report slot. For a record length L, L - 1 bytes are
// kNoWholeRecord, L + 1 kPartialTail and 2L kWhole. Zero is tested first, as it is also less than
// L. A missing file leaves *bytes at 0.
ReportState InspectReportFile(Frame& f, uint64_t* bytes) {
  *bytes = 0;
  if (!f.files.FileExists(DataDirectory(f), ReportName(f))) return ReportState::kMissing;
  *bytes = FileBytes(f, ReportName(f));
  if (*bytes == 0) return ReportState::kEmpty;
  if (*bytes < kReportLineRecordLength) return ReportState::kNoWholeRecord;
  if (*bytes % kReportLineRecordLength != 0) return ReportState::kPartialTail;
  return ReportState::kWhole;
}

std::string DamageText(Frame& f, uint64_t bytes) {
  return "The report file " + ReportName(f) + " holds " + Plural(bytes, "byte") + ", which is no whole number of " +
         std::to_string(kReportLineRecordLength) + "-byte records.";
}

void FindActiveEnd(Frame& f, ReportDefsContext& c) {
  c.activeEnd = 0;
  // Searching from the end finds the last line in use at once and lets unused lines before it
  // stand. With 10 records of which 8 to 10 are unused, activeEnd becomes 7; with none in use it
  // stays 0.
  for (int r = f.files.RecordCount(kReportFile); r >= 1; --r) {
    f.files.ReadRecord(kReportFile, r);
    if (ReportLineRecord::From(f.files.Buffer(kReportFile)).InUse()) {
      c.activeEnd = r;
      return;
    }
  }
}

// The message of a field file that is not there (or was empty and is
// deleted again); waits for a key.
void ShowMissingFieldFile(Frame& f, const std::string& why) {
  const std::string full = JoinDosPath(DataDirectory(f), kFieldFileName);
  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.NextLine();
  f.Print(">>> The Field File '" + full + "' is not on drive/path " + DataDirectory(f) + ".");
  f.NextLine();
  f.Print("    Please copy this file to drive " + DataDirectory(f) + " to continue.");
  f.NextLine();
  if (!why.empty()) {
    f.Print("    " + why);
    f.NextLine();
  }
  f.NextLine();
  f.Print("    Press ENTER to return to menu : ");
  // Escape leaves by exception. After another key the caller goes on, so a client can be chosen
  // without a field file.
  if (f.WaitKey().code == key_codes::kEscape) throw AbandonWork{};
}

// The field file, once the report file is open: deleted again when it
// holds nothing but an end marker.  A file with bytes that are no field
// records is reported and kept.
void CheckFieldFile(Frame& f) {
  if (!f.files.FileExists(DataDirectory(f), kFieldFileName)) {
    ShowMissingFieldFile(f, "");
    return;
  }
  // With records present the file stays open in its slot for later readers.
  if (OpenFieldFileToRead(f) > 0) return;
  const uint64_t bytes = FileBytes(f, kFieldFileName);
  const uint8_t* record = f.files.Buffer(kFieldFile);
  f.files.ReadRecord(kFieldFile, 1);
  // Both the exact length of one record and the two marker bytes are required, so a longer file
  // that merely begins with a marker is not deleted.
  const bool onlyMarker = bytes == kFieldRecordLength && record[0] == kEndMarkerByte && record[1] == kEndMarkerByte;
  if (bytes == 0 || onlyMarker) {
    f.files.DeleteDataFile(kFieldFile, DataDirectory(f), kFieldFileName);
    ShowMissingFieldFile(f, "");
    return;
  }
  // Closed before the message, so the file is not held open while it waits for a key.
  f.files.CloseDataFile(kFieldFile);
  ShowMissingFieldFile(
      f, "(The file there holds " + Plural(bytes, "byte") + " but no field record; it is left as it is.)");
}

}  // namespace

// A result of 0 covers a missing file, a failed open and a file without records. CheckFieldFile
// therefore tests for existence first and looks at the bytes afterwards.
int OpenFieldFileToRead(Frame& f) {
  if (!f.files.FileExists(DataDirectory(f), kFieldFileName)) return 0;
  f.CurrentFile = kFieldFileName;
  f.files.OpenDataFile(kFieldFile, kFieldRecordLength, DataDirectory(f), kFieldFileName, LockMode::kShared,
                       OpenMode::kReadOnly);
  return f.files.IsOpen(kFieldFile) ? f.files.RecordCount(kFieldFile) : 0;
}

bool OpenReportFile(Frame& f, ReportDefsContext& c) {
  uint64_t bytes = 0;
  const ReportState state = InspectReportFile(f, &bytes);
  // A partial tail is let through: its whole records can still be read.
  if (state == ReportState::kMissing || state == ReportState::kEmpty || state == ReportState::kNoWholeRecord)
    return false;
  f.CurrentFile = ReportName(f);
  f.files.OpenDataFile(kReportFile, kReportLineRecordLength, DataDirectory(f), ReportName(f), LockMode::kShared,
                       OpenMode::kReadOnly);
  // activeEnd is set only on success; after false it keeps its former value.
  if (!f.files.IsOpen(kReportFile) || f.files.RecordCount(kReportFile) == 0) return false;
  FindActiveEnd(f, c);
  return true;
}

void OpenClientFiles(Frame& f, ReportDefsContext& c) {
  for (;;) {
    ChooseDesignation(f);
    uint64_t bytes = 0;
    const ReportState state = InspectReportFile(f, &bytes);
    if (state == ReportState::kEmpty) {
      // A report file of no records is no report file: it goes again.
      f.files.DeleteDataFile(kReportFile, DataDirectory(f), ReportName(f));
    }
    // An empty file has just been deleted, so from here it is treated like a missing one.
    if (state == ReportState::kMissing || state == ReportState::kEmpty) {
      f.NoticeWindow("No Report File", "Client " + f.Designation + " has no report file " + ReportName(f) + " on " +
                                           DataDirectory(f) + ".|Choose another client.");
      f.ClientLocked = 0;
      continue;
    }
    if (state == ReportState::kNoWholeRecord) {
      f.NoticeWindow("Damaged Report File", DamageText(f, bytes) + "|It is left as it is; choose another client.");
      f.ClientLocked = 0;
      continue;
    }
    // This notice does not send the user back. A file of two and a half records is announced as 2
    // whole records and then opened.
    if (state == ReportState::kPartialTail)
      f.NoticeWindow("Damaged Report File", DamageText(f, bytes) + "|Only its " +
                                                Plural(bytes / kReportLineRecordLength, "whole record") +
                                                " are read; nothing is written to it.");
    if (!OpenReportFile(f, c)) continue;
    break;
  }
  f.CompanyName = kReportFileCompanyName;
  f.lib.StoreItemText(2, f.CompanyName);
  // Escape in here throws past the next line, so designationChosen is not set for abandoned work.
  CheckFieldFile(f);
  c.designationChosen = true;
}

void ChangeDesignation(Frame& f, ReportDefsContext& c) {
  f.ClientLocked = 0;
  ReadDateAndPeriod(f);
  // Cleared before the new choice, so that leaving it halfway does not keep the former client
  // marked as chosen.
  c.designationChosen = false;
  OpenClientFiles(f, c);
}

}  // namespace qm
