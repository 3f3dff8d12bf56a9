// Menu entry 6, "Copy a Report File": a report file copied to another
// designation.  The copy is written under a temporary name, made durable
// and only then renamed into place, so a copy that fails half way leaves
// no report file behind, and a designation that already has a report file
// is never written to.
#pragma once

#include "reportdefs/client_files.h"

namespace qm {

void CopyReportFile(Frame& f, ReportDefsContext& c);

}  // namespace qm
