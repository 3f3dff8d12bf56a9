// Menu entry 3, "Print Dummy Custom Report", the proof print: the layout of
// a client's statement with placeholders in place of the amounts, page by
// page, each line at its line number, printed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reportdefs/client_files.h"

namespace qm {

void PrintDummyReport(Frame& f, ReportDefsContext& c);

// The proof print's view of a field record: each column's placeholder (its
// picture proper and "-") and the columns 1-4 in ascending tab order (equal
// tabs keep their column order).
struct ColumnPlaceholders {
  std::array<std::string, kValueColumns + 1> placeholder{};
  std::array<std::string, kValueColumns + 1> picture{};  // the pictures proper
  std::array<int, kValueColumns> order{1, 2, 3, 4};
};
ColumnPlaceholders MakePlaceholders(const FieldRecord& record);

// The page index of the proof print: the highest page (1-25) of the file
// and, for every page 0..25, the number of the last record of that page (a
// page without records takes the value of the page before; page 0 is 0).
struct PageIndex {
  int highestPage = 0;
  std::array<int, kHighestReportPage + 1> lastRecord{};
};
PageIndex BuildPageIndex(const std::vector<ReportKey>& keys);

}  // namespace qm
