// Menu entry 5, "Print Field File Listing": every field record on the
// printer, or on the screen a screenful at a time.
#pragma once

#include "reportdefs/client_files.h"

namespace qm {

void ListFieldFile(Frame& f, ReportDefsContext& c);

}  // namespace qm
