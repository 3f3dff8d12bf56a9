#include "reportdefs/field_records.h"

#include "reportdefs/file_slots.h"
#include "reportdefs/print_position.h"

namespace qm {

const char* const kFieldHeadings[3] = {
    "Field  Desc.  ----Cur. Values----  --Cur. %--   ----YTD Values-----  --YTD %---",
    " No.    Tab   Tab     Format       Tab Format   Tab      Format      Tab Format",
    "-----  -----  --- ---------------  --- ------   --- ---------------  --- ------",
};

std::string FieldRecordLine(const FieldRecord& r, int number, int leftMargin) {
  std::string line;
  const int m = leftMargin;
  PutAtPosition(line, m + 1, RightAligned(number, 3));
  PutAtPosition(line, m + 8, RightAligned(r.DescTab(), 3));
  PutAtPosition(line, m + 14, RightAligned(r.Tab(1), 3));
  PutAtPosition(line, m + 18, RightAlignedPicture(r.Format(1)));
  PutAtPosition(line, m + 35, RightAligned(r.Tab(2), 3));
  PutAtPosition(line, m + 39, RightAlignedPicture(r.Format(2)));
  PutAtPosition(line, m + 48, RightAligned(r.Tab(3), 3));
  PutAtPosition(line, m + 52, RightAlignedPicture(r.Format(3)));
  PutAtPosition(line, m + 69, RightAligned(r.Tab(4), 3));
  PutAtPosition(line, m + 73, RightAlignedPicture(r.Format(4)));
  return line;
}

void OpenFieldFileForOption(Frame& f, ReportDefsContext& c, bool create) {
  if (!c.designationChosen) OpenClientFiles(f, c);
  f.files.CloseDataFile(kReportFile);
  f.files.CloseDataFile(kFieldFile);
  if (create) {
    f.CurrentFile = kFieldFileName;
    f.files.OpenDataFile(kFieldFile, kFieldRecordLength, f.DataPath[1], kFieldFileName, LockMode::kShared);
  } else {
    OpenFieldFileToRead(f);
  }
  f.ReportTitle = "Field File Listing";
  f.ReportWidth = 80;
  for (int k = 0; k < 3; ++k) f.ReportHeading[static_cast<size_t>(k + 1)] = kFieldHeadings[k];
  f.ReportHeading[4].clear();
}

int FieldCount(Frame& f) { return f.files.IsOpen(kFieldFile) ? f.files.RecordCount(kFieldFile) : 0; }

}  // namespace qm
