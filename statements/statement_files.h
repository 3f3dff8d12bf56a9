// Reading what a client's statements are made from: the ledger of the
// period, the report file, the installation's field file, the budget file
// and the F/S line names.  Every file is only read; a missing report,
// field or budget file is noted, never created.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"
#include "statements/statement.h"

namespace qm {

// Where a client's files lie (DOS paths, as the configuration gives them).
struct StatementPlace {
  std::string dataPath;    // DataPath slot 1: ledgers, report files, budgets, FIELDING.GL5
  std::string systemPath;  // slot 0: the common F/S line file
  std::string prefix = "C";
  std::string designation;
  std::string period;  // MMYY
};

struct LoadedSources {
  StatementSources sources;
  bool hasReportFile = false;
  std::vector<int> lineRecords;  // the report file's record number of each of sources.lines
};

// Reads everything as file number f (closed again after each file);
// nullopt when the client has no ledger for the period.  File errors are
// run-time errors.
std::optional<LoadedSources> LoadStatementSources(RecordFiles& files, int f, const StatementPlace& place);

// Last year's ledger of the same month into `sources.lastYear`, for last
// year's columns: read as the ledgers of other months are
// (month_ledgers.h), a missing or damaged one kept absent with what is
// wrong, for the check rows to name.
void LoadLastYear(RecordFiles& files, const StatementPlace& place, StatementSources& sources);

// The report date the "^" of a heading stands for: the last day of the
// period in words ("March 31, 2026").
std::string PeriodEndText(std::string_view period);

// The statement as printed text: each page's rows, then the checks on a
// page of their own; pages end with a form feed.
std::string StatementText(const Statement& statement);
// The same for any pages and check rows (the twelve-month statement's).
std::string PrintedText(const std::vector<StatementPage>& pages, const std::vector<std::string>& checkRows);

}  // namespace qm
