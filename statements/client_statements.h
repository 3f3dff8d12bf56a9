// One client's statements for a period as the runs over many clients make
// them (`gltool statements`, its PDFs and CSVs, and the overview of the
// clients): the custom statements of the client's report file, or the
// standard ones without one (or when asked for), checked and computed
// without a question.  A client whose statements cannot be made (no
// ledger for the period, a damaged file) says why, and a run over several
// clients goes on with the next.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/fs_sections.h"
#include "qmlib/os/file_env.h"
#include "records/record_file.h"
#include "statements/statement.h"
#include "statements/statement_files.h"

namespace qm {

// The installation's program and data paths: its configuration's, or the
// defaults where it names none.
struct InstallationPaths {
  std::string program = "C:\\QM\\";
  std::string data = "C:\\QM\\DATA\\";
};
InstallationPaths InstallationPathsOf(FileEnv& env, const std::string& home);

struct RegisteredClient {
  std::string designation;
  std::string name;  // the register's client name, trailing blanks dropped
};
// The clients of the register (in the program path), in its order; none
// without a register.  Read as file number f.
std::vector<RegisteredClient> RegisteredClients(RecordFiles& files, int f, const std::string& programPath);

struct ClientStatements {
  // Why there are no statements: the designation is none, the client has
  // no ledger for the period, or a file is damaged (named); empty when
  // they were made.
  std::string problem;
  bool noLedger = false;
  std::optional<LoadedSources> loaded;  // what they were made from
  Statement statement;
  bool made() const { return loaded.has_value(); }
};

struct ClientStatementsOptions {
  bool standard = false;  // the standard statements even where a report file exists
  SecondPair second = SecondPair::kYearToDate;
  FsSectionRules sections;  // the installation's (ReadFsSectionRules), for the standard statements
  // Last year's ledger read for last year's choices of second pair (the
  // twelve-month statement has no second pair, and its lines are this
  // year's alone).
  bool lastYear = true;
};

// The statements of the client and period of `place`, read as file number
// f.  The ledger is checked before it is used: a damaged one makes no
// figures.  A file error on the way is the client's problem, not the
// run's.
ClientStatements ComputeClientStatements(RecordFiles& files, int f, const StatementPlace& place,
                                         const ClientStatementsOptions& options);

}  // namespace qm
