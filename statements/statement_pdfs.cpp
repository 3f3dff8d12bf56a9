#include "statements/statement_pdfs.h"

#include "formats/client_control.h"
#include "formats/config_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/pdf/pdf_report.h"
#include "qmlib/services/library.h"
#include "records/record_file.h"
#include "statements/file_slots.h"
#include "statements/month_columns.h"
#include "statements/standard_statements.h"
#include "statements/statement_chart_page.h"
#include "statements/statement_files.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

constexpr const char* kDefaultProgramPath = "C:\\QM\\";
constexpr const char* kDefaultDataPath = "C:\\QM\\DATA\\";

std::vector<std::string> RegisteredClients(RecordFiles& files, const std::string& systemPath) {
  std::vector<std::string> clients;
  if (!files.FileExists(systemPath, kClientControlName)) return clients;
  files.OpenDataFile(kStatementFile, kClientRecordLength, systemPath, kClientControlName, LockMode::kShared,
                     OpenMode::kReadOnly);
  ClientControlFile control(files, kStatementFile);
  const int n = files.RecordCount(kStatementFile);
  for (int r = 2; r <= n; ++r) {
    const ClientRecord c = control.ReadClient(r);
    if (c.IsDeleted()) continue;
    const std::string designation = TrimTrailingBlanks(c.Designation());
    if (!designation.empty() && IsValidDesignationText(designation)) clients.push_back(designation);
  }
  files.CloseDataFile(kStatementFile);
  return clients;
}

// The installation's program and data paths: the configuration's, or the
// defaults where it names none.
struct InstallationPaths {
  std::string program = kDefaultProgramPath;
  std::string data = kDefaultDataPath;
};

InstallationPaths PathsOf(FileEnv& env, const std::string& home) {
  InstallationPaths paths;
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  if (config.state == ConfigState::kLoaded) {
    if (!config.config.ProgramPath().empty()) paths.program = config.config.ProgramPath();
    if (!config.config.DataPath().empty()) paths.data = config.config.DataPath();
  }
  return paths;
}

void AddNote(ClientStatementPdf& result, const std::string& note) {
  result.note += (result.note.empty() ? "" : "; ") + note;
}

// The twelve-month income statement in place of the usual statements, as
// <designation>-<MMYY>-months.pdf (landscape: it is wider than 80
// columns), the months whose ledgers are missing or damaged named.
ClientStatementPdf WriteTwelveMonthPdf(FileEnv& env, RecordFiles& files, const StatementPlace& place,
                                       const StatementPdfOptions& options, const StatementSources& s,
                                       ClientStatementPdf result) {
  TwelveMonthOptions monthOptions;
  monthOptions.period = options.period;
  monthOptions.ledgerName = place.prefix + place.designation + place.period + ".GL1";
  monthOptions.reportDate = PeriodEndText(options.period);
  const TwelveMonthStatement statement =
      ComputeTwelveMonthStatement(s, ReadEarlierMonths(files, place, s.header.FiscalYearEndMonth()), monthOptions);
  if (!statement.hasIncomeStatement) {
    result.incomplete = true;
    AddNote(result, "no statement holds income-statement accounts: no twelve-month income statement");
    return result;
  }
  const std::string company = TrimTrailingBlanks(s.header.CompanyName());
  // The statement's text is the code page's, the PDF's UTF-8.
  const std::string pdf = RenderReportPdf(Cp437ToUtf8(TwelveMonthText(statement)),
                                          Cp437ToUtf8(company + " - Twelve-Month Income Statement " +
                                                      options.period.substr(0, 2) + "/" + options.period.substr(2)));
  result.pdf = options.pdfDir + "/" + place.designation + "-" + options.period + "-months.pdf";
  WriteFileAtomically(env, result.pdf, {reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size()});
  result.foots = statement.foots;
  if (!result.foots) AddNote(result, "accounts on no line or on two lines of a month's statement");
  for (const MonthColumn& m : statement.months)
    if (!m.present) {
      result.incomplete = true;
      AddNote(result, m.fileName + ": " + m.problem + " (its column is blank)");
    }
  return result;
}

// One client's statements computed and written as its PDF, and what the
// checks found.
ClientStatementPdf WriteClientPdf(FileEnv& env, RecordFiles& files, const InstallationPaths& paths,
                                  const StatementPdfOptions& options, const std::string& designation) {
  ClientStatementPdf result;
  result.designation = designation;
  if (designation.empty() || designation.size() > 2 || !IsValidDesignationText(designation)) {
    result.missing = true;
    result.note = "\"" + designation + "\" is no client designation";
    return result;
  }
  StatementPlace place{paths.data, paths.program, "C", designation, options.period};
  std::optional<LoadedSources> loaded = LoadStatementSources(files, kStatementFile, place);
  if (!loaded) {
    result.missing = true;
    result.note = "no ledger for period " + options.period.substr(0, 2) + "/" + options.period.substr(2);
    return result;
  }
  StatementSources& s = loaded->sources;
  // Last year's ledger before the standard statements, which give its
  // accounts' F/S lines lines of their own.
  if (IsLastYearPair(options.second) && !options.months) LoadLastYear(files, place, s);
  if (options.standard || !loaded->hasReportFile)
    MakeStandardStatements(s, options.second, ReadFsSectionRules(files, paths.program));
  if (options.months) return WriteTwelveMonthPdf(env, files, place, options, s, std::move(result));
  StatementOptions statementOptions;
  statementOptions.second = options.second;
  statementOptions.reportDate = PeriodEndText(options.period);
  statementOptions.fiscalMonth = FiscalMonthOf(std::stoi(options.period.substr(0, 2)), s.header.FiscalYearEndMonth());
  const Statement statement = ComputeStatement(s, statementOptions);
  result.foots = statement.foots();
  result.balances = statement.balances();
  result.problems = static_cast<int>(statement.problems.size());
  const std::string company = TrimTrailingBlanks(s.header.CompanyName());
  // The page of charts after the statements, where there is anything to
  // draw.
  std::vector<PdfChartPage> charts;
  if (options.charts)
    if (std::optional<PdfChartPage> page = ReadStatementChartPage(files, place, s, statement))
      charts.push_back(std::move(*page));
  // The statements' text is the code page's, the PDF's UTF-8.
  const std::string pdf = RenderReportPdf(
      Cp437ToUtf8(StatementText(statement)),
      Cp437ToUtf8(company + " - Financial Statements " + options.period.substr(0, 2) + "/" + options.period.substr(2)),
      charts);
  result.pdf = options.pdfDir + "/" + designation + "-" + options.period + ".pdf";
  WriteFileAtomically(env, result.pdf, {reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size()});
  if (!result.foots) result.note = "accounts on no line or on two lines of a statement";
  if (!result.balances) AddNote(result, "the balance sheet does not balance");
  if (statement.lastYearBlank || !statement.lastYearFoots) {
    result.incomplete = true;
    for (const std::string& note : statement.ledgerNotes) AddNote(result, note);
  }
  return result;
}

}  // namespace

std::vector<ClientStatementPdf> WriteStatementPdfs(FileEnv& env, const StatementPdfOptions& options) {
  const InstallationPaths paths = PathsOf(env, options.home);
  const DriveMap drives(env, options.home);
  RecordFiles files(drives, 0);
  const std::vector<std::string> designations =
      options.all ? RegisteredClients(files, paths.program) : options.designations;
  std::vector<ClientStatementPdf> results;
  env.MakeDirectories(options.pdfDir);
  for (const std::string& designation : designations)
    results.push_back(WriteClientPdf(env, files, paths, options, designation));
  return results;
}

}  // namespace qm
