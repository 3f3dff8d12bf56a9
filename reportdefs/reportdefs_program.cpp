/*
 * Builds the menu of the report definitions once, on the first call, and returns the same
 * definition afterwards. Each working entry wraps an option function so that the menu can call it
 * with the frame alone.
 */
#include "reportdefs/reportdefs_program.h"

#include "reportdefs/client_files.h"
#include "reportdefs/field_listing.h"
#include "reportdefs/field_maintenance.h"
#include "reportdefs/proof_print.h"
#include "reportdefs/report_copy.h"
#include "reportdefs/report_listing.h"

namespace qm {

const ProgramDefinition& ReportDefsProgram() {
  // One context for all options, living as long as the program: a designation chosen in one option
  // is still chosen in the next.
  static ReportDefsContext context;
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG416";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    const auto with = [](void (*option)(Frame&, ReportDefsContext&)) {
      return [option](Frame& f) { option(f, context); };
    };
    p.options = {
        {"Change Client/System Date", with(ChangeDesignation)},
        {"Print Report File Listing", with(ListReportFile)},
        {"Print Dummy Custom Report", with(PrintDummyReport)},
        {"Perform Field File Maintenance", with(MaintainFieldFile)},
        {"Print Field File Listing", with(ListFieldFile)},
        {"Copy a Report File", with(CopyReportFile)},
        {"Return to Program Menu", nullptr},
    };
    return p;
  }();
  return program;
}

}  // namespace qm
