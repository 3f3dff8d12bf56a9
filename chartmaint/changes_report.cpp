/*
 * Prints the client's account changes for the current period. PrintAccountChanges first collects
 * the matching log records in memory and closes the log, then sets the frame's title, width and
 * headings before it begins the report. ChangeLines lays out each record in columns that must stay
 * in step with kHeading and kRule.
 */
#include "chartmaint/changes_report.h"

#include "chartmaint/file_slots.h"
#include "frame/client_selection.h"

namespace qm {
namespace {

namespace cf = change_fields;

const std::string kHeading = "  Date    Wkstn  Change    Account     Account Name                    F/S S/D";
const std::string kRule = "--------  -----  --------  ----------  ------------------------------  --  ---";

std::string ActionText(char action) {
  switch (action) {
    case 'A':
      return "Added   ";
    case 'C':
      return "Changed ";
    case 'D':
      return "Deleted ";
    default:
      return "?       ";
  }
}

// Right-aligns the number in five columns: 12 gets three blanks before it. A longer number is not
// cut and shifts the rest of the line.
std::string Workstation(int n) {
  const std::string text = std::to_string(n);
  return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

}  // namespace

std::vector<std::string> ChangeLines(const ChangeRecord& c) {
  std::vector<std::string> lines;
  lines.push_back(c.Get(cf::kChangeDate) + "  " + Workstation(c.Workstation()) + "  " + ActionText(c.Action()) + "  " +
                  c.Get(cf::kAccountNumber) + "  " + c.Get(cf::kAccountName) + "  " + c.Get(cf::kFsLine) + "   " +
                  c.Get(cf::kSdCode));
  // A change gets a second line: 17 blanks and the ten characters of "was" with its padding put
  // the old account number at offset 27, right under the new one.
  if (c.Action() == 'C')
    lines.push_back(std::string(8 + 2 + 5 + 2, ' ') + "was       " + c.Get(cf::kOldAccountNumber) + "  " +
                    c.Get(cf::kOldAccountName) + "  " + c.Get(cf::kOldFsLine) + "   " + c.Get(cf::kOldSdCode));
  return lines;
}

void PrintAccountChanges(Frame& f) {
  EnsureClient(f);
  const std::string name = ChangeLogName(f.FilePrefix, f.Designation);
  std::vector<ChangeRecord> changes;
  // Without a log the list stays empty and the report still prints, ending in the "No account"
  // line.
  if (f.files.FileExists(f.DataPath[1], name)) {
    f.CurrentFile = name;
    f.files.OpenDataFile(kChangeLogFile, kChangeRecordLength, f.DataPath[1], name, LockMode::kShared,
                         OpenMode::kReadOnly);
    if (f.files.IsOpen(kChangeLogFile)) changes = ChangesOfPeriod(f.files, kChangeLogFile, f.CurrentPeriod);
    f.files.CloseDataFile(kChangeLogFile);
  }
  f.ReportTitle = "Chart of Accounts Changes";
  f.ReportWidth = kChangesReportWidth;
  // The page header names the client's period already.
  f.ReportHeading[1] = kHeading;
  f.ReportHeading[2] = kRule;
  f.ReportHeading[3].clear();
  f.ReportHeading[4].clear();
  f.BeginReport();
  for (const ChangeRecord& c : changes) {
    for (const std::string& line : ChangeLines(c)) {
      f.ReportLine(line);
      f.CountPrinted();
    }
  }
  f.ReportLine("");
  // The total counts records, not printed lines: a single 'C' record prints two lines but ends as
  // "1 change".
  f.ReportLine(changes.empty() ? "No account was added, changed or deleted this period."
                               : "End of Listing: " + std::to_string(changes.size()) +
                                     (changes.size() == 1 ? " change" : " changes"));
  f.CountListed();
  f.EjectPage();
  f.EndReport();
}

}  // namespace qm
