/*
 * Loads the sources for each client, computes the statements, renders their text as a PDF and
 * writes it to the output directory. The config file may first replace the default program and
 * data paths, on which the register and the ledgers are then looked up. One RecordFiles and one
 * file number serve the whole run, so the register is closed before the first client is loaded. A
 * client that is skipped still gets its entry, which keeps the results in the order of the
 * designations.
 */
#include "statements/month_end.h"

#include "formats/client_control.h"
#include "formats/config_file.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/pdf/pdf_report.h"
#include "qmlib/services/library.h"
#include "records/record_file.h"
#include "statements/statement_files.h"

namespace qm {
namespace {

constexpr int kFile = 1;
constexpr const char* kDefaultProgramPath = "C:\\QM\\";
constexpr const char* kDefaultDataPath = "C:\\QM\\DATA\\";

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> RegisteredClients(RecordFiles& files, const std::string& systemPath) {
  std::vector<std::string> clients;
  // Without a register file the list is empty, so a run over all clients returns no results.
  if (!files.FileExists(systemPath, kClientControlName)) return clients;
  files.OpenDataFile(kFile, kClientRecordLength, systemPath, kClientControlName, LockMode::kShared,
                     OpenMode::kReadOnly);
  ClientControlFile control(files, kFile);
  const int n = files.RecordCount(kFile);
  // Records count from 1 and the first one is passed over: with n = 4, records 2, 3 and 4 are
  // read.
  for (int r = 2; r <= n; ++r) {
    const ClientRecord c = control.ReadClient(r);
    if (c.IsDeleted()) continue;
    const std::string designation = Trimmed(c.Designation());
    if (!designation.empty() && IsValidDesignationText(designation)) clients.push_back(designation);
  }
  // Frees the file number, which LoadStatementSources is given next for every client.
  files.CloseDataFile(kFile);
  return clients;
}

}  // namespace

std::vector<MonthEndClient> RunMonthEndStatements(FileEnv& env, const MonthEndOptions& options) {
  std::string programPath = kDefaultProgramPath;
  std::string dataPath = kDefaultDataPath;
  const ConfigLoad config = ConfigFile::Load(env, options.home + "/" + std::string(kStandardConfigName));
  if (config.state == ConfigState::kLoaded) {
    // Each path is replaced on its own, so a config that names one of them leaves the other at its
    // default.
    if (!config.config.ProgramPath().empty()) programPath = config.config.ProgramPath();
    if (!config.config.DataPath().empty()) dataPath = config.config.DataPath();
  }
  const DriveMap drives(env, options.home);
  RecordFiles files(drives, 0);
  const std::vector<std::string> designations =
      options.all ? RegisteredClients(files, programPath) : options.designations;
  // The period must begin with digits, as std::stoi throws otherwise; "0326" gives 3.
  const int month = std::stoi(options.period.substr(0, 2));

  std::vector<MonthEndClient> results;
  env.MakeDirectories(options.pdfDir);
  for (const std::string& designation : designations) {
    MonthEndClient result;
    result.designation = designation;
    // Designations from the options have not passed the register's filter, and they become part of
    // file names, so they are checked here.
    if (designation.empty() || designation.size() > 2 || !IsValidDesignationText(designation)) {
      result.missing = true;
      result.note = "\"" + designation + "\" is no client designation";
      results.push_back(result);
      continue;
    }
    StatementPlace place{dataPath, programPath, "C", designation, options.period};
    std::optional<LoadedSources> loaded = LoadStatementSources(files, kFile, place);
    if (!loaded) {
      result.missing = true;
      result.note = "no ledger for period " + options.period.substr(0, 2) + "/" + options.period.substr(2);
      results.push_back(result);
      continue;
    }
    StatementSources& s = loaded->sources;
    // The standard layout has to be in the sources before ComputeStatement reads them; a client
    // without a report file gets it even when it was not asked for.
    if (options.standard || !loaded->hasReportFile) MakeStandardStatements(s, options.second);
    StatementOptions statementOptions;
    statementOptions.second = options.second;
    statementOptions.reportDate = PeriodEndText(options.period);
    statementOptions.fiscalMonth = FiscalMonthOf(month, s.header.FiscalYearEndMonth());
    const Statement statement = ComputeStatement(s, statementOptions);
    result.foots = statement.foots();
    result.balances = statement.balances();
    result.problems = static_cast<int>(statement.problems.size());
    const std::string company = Trimmed(s.header.CompanyName());
    const std::string pdf =
        RenderReportPdf(StatementText(statement), company + " - Financial Statements " + options.period.substr(0, 2) +
                                                      "/" + options.period.substr(2));
    result.pdf = options.pdfDir + "/" + designation + "-" + options.period + ".pdf";
    // The length goes along with the pointer because PDF data is binary and may hold zero bytes.
    // Statements that do not foot or balance are written too; the note only reports it.
    WriteFileAtomically(env, result.pdf, {reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size()});
    if (!result.foots) result.note = "accounts on no line or on two lines of a statement";
    // Adds to the footing note instead of replacing it, with "; " between them when both apply.
    if (!result.balances)
      result.note += std::string(result.note.empty() ? "" : "; ") + "the balance sheet does not balance";
    results.push_back(result);
  }
  return results;
}

}  // namespace qm
