// What the two field-file options share: the field file opened for the
// option, its record count, and a field record's line as the maintenance
// screen and both listings show it under the listing's headings.
#pragma once

#include <string>

#include "reportdefs/client_files.h"

namespace qm {

// The three heading lines over the field record lines.
extern const char* const kFieldHeadings[3];

// A field record's line, positions counted from `leftMargin` + 1.
std::string FieldRecordLine(const FieldRecord& record, int number, int leftMargin);

// Opens the field file for the option as kFieldFile (for reading, or
// created when `create`), the client's files first when no designation was
// chosen yet in this run; the report settings of the field file listing.
void OpenFieldFileForOption(Frame& f, ReportDefsContext& c, bool create);

// The records of the open field file (0 when it is not open).
int FieldCount(Frame& f);

}  // namespace qm
