// A report file as CSV text, into and out of C<designation>.GL5.
//
// One row per record, in record order, after a header row:
//
//   Page,Line,Level,Description,Data 1,Data 2,Field,Sign,Percent,Amount 1,Amount 2,In Use,Reserved 1,Reserved 2,Filler
//   1,0,13,BALANCE SHEET*,As of ^,*,80,Y,0,0,0,Y,0x00000000,0x00000000,0x000000
//   1,5,4,Cash and Cash Equivalents*,1-2,,1,,0,0,0,Y,0x00000000,0x00000000,0x000000
//
// Columns are found by their header names, in any order, compared without
// regard to case, blanks and punctuation.  Page, Line and Level are
// required; a missing column takes the value of a new line (blank texts and
// sign, 0 numbers and amounts, In Use "Y", reserved and filler bytes 0).
//
// The text rules are those of the chart CSV: lines end with LF, no empty
// line, as many fields on every line as in the header, a field bare (blanks
// around it dropped) or wholly quoted (kept exactly, quotes doubled), UTF-8
// converted to the data files' code page.  Numbers are 0-255.  Texts are at
// most their width (Description, Data 1, Data 2: 40; Sign, In Use: 1) and
// are stored blank-padded; a text the CSV cannot carry (control bytes) is
// written as "0x" and two hex digits per byte of the whole field, which is
// longer than any text of the field can be.  Amounts are decimals ("-12.5")
// or, for MBF bytes no double gives back, "0x" and 16 hex digits; the
// reserved and filler bytes are always hex.  Export writes every column, so
// exporting and importing gives the same bytes.
//
// Refused, naming the CSV line: a page outside 1-25, a level above 15, a
// type 1-11 line naming a field record the field file does not hold, rows
// out of ascending order of (page, line, level) or with a key twice, a CSV
// without rows.  A refused import writes nothing.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/report_file.h"
#include "qmlib/os/file_env.h"

namespace qm {

class ReportCsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows of the CSV as records; `fieldRecords` is the number of field
// records the field numbers are checked against.
std::vector<ReportLineRecord> ParseReportCsv(std::string_view text, int fieldRecords);
std::string FormatReportCsv(std::span<const ReportLineRecord> records);

// Where a command's report file and the field file beside it lie (host
// paths).  `target` is a designation, resolved in the data path of the
// installation at `home` (its QM.SYS, else C:\QM\DATA\), or the host path
// of a report file.
struct ReportFilePaths {
  std::string report;
  std::string fields;
};
ReportFilePaths LocateReportFile(FileEnv& env, const std::string& home, const std::string& target);

// The field records of the field file at a host path (0 when missing).
int CountFieldRecords(FileEnv& env, const std::string& fieldPath);

struct ReportImportSummary {
  bool replaced = false;  // a report file was there before
  int records = 0;
};
// `gltool import-report`: the CSV (host path; "-" reads `standardInput`)
// replaces the report file atomically (temporary file, sync, rename).
ReportImportSummary ImportReportFile(FileEnv& env, const ReportFilePaths& paths, const std::string& csvPath,
                                     std::string_view standardInput = {});
// `gltool export-report`: the CSV of a report file; refused for a missing
// file and for one that is no whole number of records.
std::string ExportReportFile(FileEnv& env, const ReportFilePaths& paths);

}  // namespace qm
