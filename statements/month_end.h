// Month-end runs: every client's statements for a period as one PDF per
// client, through the suite's PDF output.  `gltool statements` is this.
#pragma once

#include <string>
#include <vector>

#include "qmlib/os/file_env.h"
#include "statements/statement.h"

namespace qm {

struct MonthEndOptions {
  std::string home;                       // QM_HOME
  std::vector<std::string> designations;  // empty with `all`: every client of the register
  bool all = false;
  std::string period;     // MMYY
  bool standard = false;  // standard statements even where a report file exists
  SecondPair second = SecondPair::kYearToDate;
  std::string pdfDir;  // host directory the PDFs go to
};

struct MonthEndClient {
  std::string designation;
  std::string pdf;  // the file written ("" when none)
  bool foots = true;
  bool balances = true;
  bool missing = false;  // no ledger for the period
  int problems = 0;      // problems of the report file listed in the PDF
  std::string note;      // what went wrong, for the user
};

// Writes DIR/<designation>-<MMYY>.pdf for each client (the designations
// given, or every client of the register).  File errors are run-time
// errors; a client without a ledger for the period is reported, not
// fatal.
std::vector<MonthEndClient> RunMonthEndStatements(FileEnv& env, const MonthEndOptions& options);

}  // namespace qm
