// Opening a client's report file and the installation's field file, and
// menu entry 1, "Change Client/System Date", which chooses the client
// whose files the other options use.
//
// The program keeps, beside the frame, whether a designation was chosen in
// this run and the active end of its report file.  Every option opens what
// it needs; the menu closes everything.
#pragma once

#include "formats/field_file.h"
#include "formats/report_file.h"
#include "frame/frame.h"

namespace qm {

struct ReportDefsContext {
  // Set by opening the client's files, cleared by "Change Client/System Date".
  bool designationChosen = false;
  // The last report record whose inUse is "Y" (0 when none).
  int activeEnd = 0;
};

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

// "Change Client/System Date": the date and another client, whose files
// are opened at once.
void ChangeDesignation(Frame& f, ReportDefsContext& c);

}  // namespace qm
