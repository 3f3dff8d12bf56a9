/*
 * Finds the installation's paths, lists the clients in the register and makes the statements of
 * one client. The ledger is checked first, then the sources are loaded, last year's figures and
 * the standard statements are added where wanted, and the statement is computed from the result.
 * Failures are reported as text in `problem`, and `loaded` is filled only when the whole chain has
 * succeeded.
 */
#include "statements/client_statements.h"

#include "formats/client_control.h"
#include "formats/config_file.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/library.h"
#include "statements/month_ledgers.h"
#include "statements/standard_statements.h"

namespace qm {

InstallationPaths InstallationPathsOf(FileEnv& env, const std::string& home) {
  InstallationPaths paths;
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  // A configuration that did not load leaves both defaults; otherwise each blank path keeps its
  // own default.
  if (config.state == ConfigState::kLoaded) {
    if (!config.config.ProgramPath().empty()) paths.program = config.config.ProgramPath();
    if (!config.config.DataPath().empty()) paths.data = config.config.DataPath();
  }
  return paths;
}

std::vector<RegisteredClient> RegisteredClients(RecordFiles& files, int f, const std::string& programPath) {
  std::vector<RegisteredClient> clients;
  if (!files.FileExists(programPath, kClientControlName)) return clients;
  files.OpenDataFile(f, kClientRecordLength, programPath, kClientControlName, LockMode::kShared, OpenMode::kReadOnly);
  ClientControlFile control(files, f);
  const int n = files.RecordCount(f);
  // Clients start at record 2, so a register with a single record gives an empty list.
  for (int r = 2; r <= n; ++r) {
    const ClientRecord c = control.ReadClient(r);
    if (c.IsDeleted()) continue;
    // Trimmed before the test, because a field of blanks would not count as empty.
    const std::string designation = TrimTrailingBlanks(c.Designation());
    if (!designation.empty() && IsValidDesignationText(designation))
      clients.push_back({designation, TrimTrailingBlanks(c.Get(client_fields::kClientName))});
  }
  files.CloseDataFile(f);
  return clients;
}

ClientStatements ComputeClientStatements(RecordFiles& files, int f, const StatementPlace& place,
                                         const ClientStatementsOptions& options) {
  ClientStatements result;
  const std::string& designation = place.designation;
  // One or two valid characters are required, and this is settled before a file is opened.
  if (designation.empty() || designation.size() > 2 || !IsValidDesignationText(designation)) {
    result.problem = "\"" + designation + "\" is no client designation";
    return result;
  }
  try {
    // Checked before anything is made of it: bytes that are no ledger's
    // would print as figures.
    const MonthLedger ledger = ReadMonthLedger(files, place, place.period);
    // A missing ledger is told from a damaged one by the exact wording of `problem`; changing
    // those texts in ReadMonthLedger would report a missing ledger as damaged.
    if (!ledger.present) {
      // An empty file is what a month start that never began leaves: no
      // ledger either.
      result.noLedger = ledger.problem == "no ledger" || ledger.problem == "an empty ledger";
      result.problem =
          result.noLedger ? "no ledger for " + place.period : ledger.fileName + " is damaged: " + ledger.problem;
      return result;
    }
    std::optional<LoadedSources> loaded = LoadStatementSources(files, f, place);
    if (!loaded) {
      result.noLedger = true;
      result.problem = "no ledger for " + place.period;
      return result;
    }
    // A reference into `loaded`: the additions below alter the sources the caller receives, and
    // `loaded` must not be moved while `s` is in use.
    StatementSources& s = loaded->sources;
    // Last year's ledger before the standard statements, which give its
    // accounts' F/S lines lines of their own.
    if (options.lastYear && IsLastYearPair(options.second)) LoadLastYear(files, place, s);
    // A client without a report file gets the standard statements even when they were not asked
    // for.
    if (options.standard || !loaded->hasReportFile) MakeStandardStatements(s, options.second, options.sections);
    StatementOptions statementOptions;
    statementOptions.second = options.second;
    statementOptions.reportDate = PeriodEndText(place.period);
    // The period begins with its month in two digits: "03" gives 3.
    statementOptions.fiscalMonth = FiscalMonthOf(std::stoi(place.period.substr(0, 2)), s.header.FiscalYearEndMonth());
    result.statement = ComputeStatement(s, statementOptions);
    // Moved last, so made() becomes true only once the statement has been computed.
    result.loaded = std::move(loaded);
  } catch (const RunTimeError& e) {
    result.problem = e.what();
    result.loaded.reset();
  }
  return result;
}

}  // namespace qm
