// Menu entry 4, "Perform Field File Maintenance": field records (a column
// layout of tabs and pictures each) added at the end of the field file or
// changed one at a time, nine items per record.
#pragma once

#include "reportdefs/client_files.h"

namespace qm {

void MaintainFieldFile(Frame& f, ReportDefsContext& c);

}  // namespace qm
