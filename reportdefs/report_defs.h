// QLG416, the custom report definitions: a client's report file listed,
// proof-printed ("dummy custom report") and copied to another designation,
// and the installation's field file kept and listed.
//
// The program keeps, beside the frame, whether a designation was chosen in
// this run and the active end of its report file.  Every option opens what
// it needs; the menu closes everything.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/field_file.h"
#include "formats/report_file.h"
#include "frame/frame.h"

namespace qm {

// The file numbers the options open their files as.
constexpr int kReportFile = 1;
constexpr int kFieldFile = 2;
constexpr int kCopyTarget = 3;

struct ReportDefsContext {
  // Set by opening the client's files, cleared by "Change Client/System Date".
  bool designationChosen = false;
  // The last report record whose inUse is "Y" (0 when none).
  int activeEnd = 0;
};

// --- opening ------------------------------------------------------------
// The client's files, as the first option that needs them opens them: the
// designation from the client list, its report file (a missing or empty
// one sends the user back to the list; one whose length is no whole number
// of records is reported and never deleted), the active end, the company
// name "G/L REPORT FILE", and the field file (an empty one is deleted again
// and reported; the option goes on).  Leaves the report file open as
// kReportFile and the field file, when it holds records, as kFieldFile.
void OpenClientFiles(Frame& f, ReportDefsContext& c);
// The report file of the chosen designation, for reading, as kReportFile;
// its active end into the context.  False (nothing open, nothing created)
// when it is missing or holds no records.
bool OpenReportFile(Frame& f, ReportDefsContext& c);
// The field file for reading as kFieldFile; its record count (0 when it is
// missing: nothing is created).
int OpenFieldFileToRead(Frame& f);

// --- the menu options ---------------------------------------------------------
void ChangeDesignation(Frame& f, ReportDefsContext& c);  // 1
void ListReportFile(Frame& f, ReportDefsContext& c);     // 2
void PrintDummyReport(Frame& f, ReportDefsContext& c);   // 3
void MaintainFieldFile(Frame& f, ReportDefsContext& c);  // 4
void ListFieldFile(Frame& f, ReportDefsContext& c);      // 5
void CopyReportFile(Frame& f, ReportDefsContext& c);     // 6

const ProgramDefinition& ReportDefsProgram();

// --- the parts the options print, for tests -----------------------------------
// Puts `text` at the 1-based print position `position` of `line`, padding
// with blanks (a line already past it is only extended).
void PutAtPosition(std::string& line, int position, std::string_view text);
// A field record's line as the maintenance screen and both listings show
// it, positions counted from `leftMargin` + 1.
std::string FieldRecordLine(const FieldRecord& record, int number, int leftMargin);
// The printed lines of one report record in the report file listing
// (positions as printed, the horizontal tab added by the printer).
std::vector<std::string> ReportListingLines(const ReportLineRecord& record);

// The proof print's view of a field record: each column's placeholder (its
// picture proper and "-") and the columns 1-4 in ascending tab order (equal
// tabs keep their column order).
struct ColumnPlaceholders {
  std::array<std::string, kValueColumns + 1> placeholder{};
  std::array<std::string, kValueColumns + 1> picture{};  // the pictures proper
  std::array<int, kValueColumns> order{1, 2, 3, 4};
};
ColumnPlaceholders MakePlaceholders(const FieldRecord& record);

// The page index of the proof print: the highest page (1-25) of the file
// and, for every page 0..25, the number of the last record of that page (a
// page without records takes the value of the page before; page 0 is 0).
struct PageIndex {
  int highestPage = 0;
  std::array<int, kHighestReportPage + 1> lastRecord{};
};
PageIndex BuildPageIndex(const std::vector<ReportKey>& keys);

}  // namespace qm
