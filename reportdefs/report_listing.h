// Menu entry 2, "Print Report File Listing": every line of a client's
// report file with its type, description, field, codes and data, for a
// range of pages and levels.
#pragma once

#include <string>
#include <vector>

#include "reportdefs/client_files.h"

namespace qm {

void ListReportFile(Frame& f, ReportDefsContext& c);

// The printed lines of one report record in the report file listing
// (positions as printed, the horizontal tab added by the printer).
std::vector<std::string> ReportListingLines(const ReportLineRecord& record);

}  // namespace qm
