// Statements as files, without the terminal: every client's (or the named
// clients') statements for one period, as one PDF per client through the
// suite's PDF output, as CSV for spreadsheets (statement_csv.h), and the
// overview of all of them on one page (statement_overview.h).  `gltool
// statements` is this; it changes no data file (the month start and
// year-end are QLG421's, in monthend/).
#pragma once

#include <string>
#include <vector>

#include "qmlib/os/file_env.h"
#include "statements/statement.h"

namespace qm {

struct StatementPdfOptions {
  std::string home;                       // QM_HOME
  std::vector<std::string> designations;  // empty with `all`: every client of the register
  bool all = false;
  std::string period;     // MMYY
  bool standard = false;  // standard statements even where a report file exists
  SecondPair second = SecondPair::kYearToDate;
  // The twelve-month income statement (month_columns.h) instead of the
  // usual statements, as DIR/<designation>-<MMYY>-months.pdf.
  bool months = false;
  // The page of charts after the statements (statement_chart_page.h).
  bool charts = true;
  std::string pdfDir;  // host directory the PDFs go to ("": none)
  // Host directory of the CSVs, DIR/<designation>-<MMYY>-<statement>.csv
  // ("": none).
  std::string csvDir;
  // Host path of the overview's PDF ("": none), and the run date its
  // heading names (MM/DD/YY).
  std::string overviewPdf;
  std::string runDate;
};

struct ClientStatementPdf {
  std::string designation;
  std::string pdf;                // the file written ("" when none)
  std::vector<std::string> csvs;  // the CSV files written
  bool foots = true;
  bool balances = true;
  bool missing = false;  // no statements: no ledger for the period, or a damaged file
  int problems = 0;      // problems of the report file listed in the PDF
  // A column prints blank (last year's ledger, or a month's, is missing or
  // damaged) or last year's leaves accounts off its lines: named in the
  // note and in the PDF's checks.
  bool incomplete = false;
  std::string note;  // what went wrong, for the user
};

// Writes DIR/<designation>-<MMYY>.pdf and the CSVs for each client (the
// designations given, or every client of the register), then the
// overview.  A client without a ledger for the period, or whose files are
// damaged, is reported and the run goes on; other file errors (writing
// the output) are run-time errors.
std::vector<ClientStatementPdf> WriteStatementPdfs(FileEnv& env, const StatementPdfOptions& options);

}  // namespace qm
