// Statements as PDF files, without the terminal: every client's (or the
// named clients') statements for one period, one PDF per client, through
// the suite's PDF output.  `gltool statements` is this; it changes no data
// file (the month start and year-end are QLG421's, in monthend/).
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
  std::string pdfDir;  // host directory the PDFs go to
};

struct ClientStatementPdf {
  std::string designation;
  std::string pdf;  // the file written ("" when none)
  bool foots = true;
  bool balances = true;
  bool missing = false;  // no ledger for the period
  int problems = 0;      // problems of the report file listed in the PDF
  // A column prints blank (last year's ledger, or a month's, is missing or
  // damaged) or last year's leaves accounts off its lines: named in the
  // note and in the PDF's checks.
  bool incomplete = false;
  std::string note;  // what went wrong, for the user
};

// Writes DIR/<designation>-<MMYY>.pdf for each client (the designations
// given, or every client of the register).  File errors are run-time
// errors; a client without a ledger for the period is reported, not
// fatal.
std::vector<ClientStatementPdf> WriteStatementPdfs(FileEnv& env, const StatementPdfOptions& options);

}  // namespace qm
