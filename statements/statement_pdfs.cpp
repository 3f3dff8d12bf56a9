/*
 * Writes the statement files of the chosen clients for one period and reports per client what was
 * written and what the checks found. The client list is settled first, then each client is
 * computed, rendered to PDF and CSV, and its computed statements are handed on to a summary across
 * clients. A client runs either through the usual statements or, when months are asked for,
 * through the twelve-month income statement instead. An empty output directory or overview path
 * switches that output off, while the computing and the checks still run.
 */
#include "statements/statement_pdfs.h"

#include <algorithm>
#include <filesystem>

#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/pdf/pdf_report.h"
#include "statements/client_statements.h"
#include "statements/file_slots.h"
#include "statements/month_columns.h"
#include "statements/statement_chart_page.h"
#include "statements/statement_csv.h"
#include "statements/statement_files.h"
#include "statements/statement_overview.h"
#include "statements/statement_parts.h"

namespace qm {
namespace {

// Joins notes into one string: "a" and then "b" read "a; b", with no separator before the first.
void AddNote(ClientStatementPdf& result, const std::string& note) {
  result.note += (result.note.empty() ? "" : "; ") + note;
}

// `bytes` as the file `path`, whole or not at all.
void WriteOutput(FileEnv& env, const std::string& path, std::string_view bytes) {
  WriteFileAtomically(env, path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Designation "ABC", period "0395" and suffix ".pdf" give "ABC-0395.pdf".
std::string OutputName(const StatementPdfOptions& options, const std::string& designation, std::string_view suffix) {
  return designation + "-" + options.period + std::string(suffix);
}

// The twelve-month income statement in place of the usual statements, as
// <designation>-<MMYY>-months.pdf (landscape: it is wider than 80
// columns) and its CSV, the months whose ledgers are missing or damaged
// named.
ClientStatementPdf WriteTwelveMonthFiles(FileEnv& env, RecordFiles& files, const StatementPlace& place,
                                         const StatementPdfOptions& options, const StatementSources& s,
                                         ClientStatementPdf result) {
  TwelveMonthOptions monthOptions;
  monthOptions.period = options.period;
  monthOptions.ledgerName = place.prefix + place.designation + place.period + ".GL1";
  monthOptions.reportDate = PeriodEndText(options.period);
  const TwelveMonthStatement statement =
      ComputeTwelveMonthStatement(s, ReadEarlierMonths(files, place, s.header.FiscalYearEndMonth()), monthOptions);
  // Returns before any output, so `pdf` and `csvs` stay unset and the note is the only trace of
  // the client's run.
  if (!statement.hasIncomeStatement) {
    result.incomplete = true;
    AddNote(result, "no statement holds income-statement accounts: no twelve-month income statement");
    return result;
  }
  if (!options.pdfDir.empty()) {
    // The title turns the MMYY period into month and year: "0395" reads "03/95". `substr(2)`
    // throws on a period shorter than two characters.
    const std::string company = TrimTrailingBlanks(s.header.CompanyName());
    // The statement's text is the code page's, the PDF's UTF-8.
    const std::string pdf = RenderReportPdf(Cp437ToUtf8(TwelveMonthText(statement)),
                                            Cp437ToUtf8(company + " - Twelve-Month Income Statement " +
                                                        options.period.substr(0, 2) + "/" + options.period.substr(2)));
    result.pdf = options.pdfDir + "/" + OutputName(options, place.designation, "-months.pdf");
    WriteOutput(env, result.pdf, pdf);
  }
  if (!options.csvDir.empty()) {
    const StatementCsv csv = TwelveMonthCsv(statement);
    result.csvs.push_back(options.csvDir + "/" + OutputName(options, place.designation, "-" + csv.name + ".csv"));
    WriteOutput(env, result.csvs.back(), csv.text);
  }
  result.foots = statement.foots;
  if (!result.foots) AddNote(result, "accounts on no line or on two lines of a month's statement");
  // A month that is not present does not stop the files, which are already written by now; it
  // marks the result incomplete and adds its own note, so several such months give several notes.
  for (const MonthColumn& m : statement.months)
    if (!m.present) {
      result.incomplete = true;
      AddNote(result, m.fileName + ": " + m.problem + " (its column is blank)");
    }
  return result;
}

// One client's statements computed and written as its PDF and CSVs, and
// what the checks found; `statements` keeps what was computed, for the
// overview.
ClientStatementPdf WriteClientFiles(FileEnv& env, RecordFiles& files, const InstallationPaths& paths,
                                    const StatementPdfOptions& options, const FsSectionRules& sections,
                                    const std::string& designation, ClientStatements& statements) {
  ClientStatementPdf result;
  result.designation = designation;
  const StatementPlace place{paths.data, paths.program, "C", designation, options.period};
  ClientStatementsOptions computing;
  computing.standard = options.standard;
  computing.second = options.second;
  computing.sections = sections;
  // Last year's figures are asked for only by the usual statements; the twelve-month path reads
  // its earlier months itself.
  computing.lastYear = !options.months;
  // Assigned to the caller's object before the outcome is tested, so the overview also receives a
  // client whose statements could not be made.
  statements = ComputeClientStatements(files, kStatementFile, place, computing);
  // This test has to come before `loaded` is dereferenced below.
  if (!statements.made()) {
    result.missing = true;
    result.note = statements.problem;
    return result;
  }
  // A reference into the caller's `statements`, which must stay in place until this function
  // returns.
  const StatementSources& s = statements.loaded->sources;
  // Leaves before the usual checks are copied, so `balances` and `problems` keep their initial
  // values on the twelve-month path.
  if (options.months) return WriteTwelveMonthFiles(env, files, place, options, s, std::move(result));
  const Statement& statement = statements.statement;
  result.foots = statement.foots();
  result.balances = statement.balances();
  result.problems = static_cast<int>(statement.problems.size());
  if (!options.pdfDir.empty()) {
    const std::string company = TrimTrailingBlanks(s.header.CompanyName());
    // The page of charts after the statements, where there is anything to
    // draw.
    std::vector<PdfChartPage> charts;
    // Charts are read only when a PDF is wanted. If no page comes back, `charts` stays empty and
    // the PDF holds the statements alone.
    if (options.charts)
      if (std::optional<PdfChartPage> page = ReadStatementChartPage(files, place, s, statement))
        charts.push_back(std::move(*page));
    // The statements' text is the code page's, the PDF's UTF-8.
    const std::string pdf = RenderReportPdf(Cp437ToUtf8(StatementText(statement)),
                                            Cp437ToUtf8(company + " - Financial Statements " +
                                                        options.period.substr(0, 2) + "/" + options.period.substr(2)),
                                            charts);
    result.pdf = options.pdfDir + "/" + OutputName(options, designation, ".pdf");
    WriteOutput(env, result.pdf, pdf);
  }
  if (!options.csvDir.empty())
    for (const StatementCsv& csv : StatementCsvs(statement, s)) {
      result.csvs.push_back(options.csvDir + "/" + OutputName(options, designation, "-" + csv.name + ".csv"));
      WriteOutput(env, result.csvs.back(), csv.text);
    }
  // Plain assignment loses nothing, since no note has been set on this path; the later ones must
  // append.
  if (!result.foots) result.note = "accounts on no line or on two lines of a statement";
  if (!result.balances) AddNote(result, "the balance sheet does not balance");
  // Last year's column being blank or not footing makes the result incomplete, but this year's
  // files have been written all the same.
  if (statement.lastYearBlank || !statement.lastYearFoots) {
    result.incomplete = true;
    for (const std::string& note : statement.ledgerNotes) AddNote(result, note);
  }
  return result;
}

}  // namespace

std::vector<ClientStatementPdf> WriteStatementPdfs(FileEnv& env, const StatementPdfOptions& options) {
  const InstallationPaths paths = InstallationPathsOf(env, options.home);
  const DriveMap drives(env, options.home);
  RecordFiles files(drives, 0);
  // Read even when designations are given, because the names for the overview come from here.
  const std::vector<RegisteredClient> registered = RegisteredClients(files, kStatementFile, paths.program);
  std::vector<RegisteredClient> clients;
  if (options.all) {
    clients = registered;
  } else {
    // The order given is kept. A designation that is not registered still runs, with an empty
    // name, and one given twice runs twice, writing the same file names again.
    for (const std::string& designation : options.designations) {
      const auto known = std::find_if(registered.begin(), registered.end(),
                                      [&](const RegisteredClient& c) { return c.designation == designation; });
      clients.push_back({designation, known == registered.end() ? "" : known->name});
    }
  }
  // Read once and shared, so the computing and the overview go by the same rules for every client.
  const FsSectionRules sections = ReadFsSectionRules(files, paths.program);
  if (!options.pdfDir.empty()) env.MakeDirectories(options.pdfDir);
  if (!options.csvDir.empty()) env.MakeDirectories(options.csvDir);
  std::vector<ClientStatementPdf> results;
  std::vector<ClientOverview> overview;
  for (const RegisteredClient& client : clients) {
    // A fresh object for each client keeps one client's figures out of the next one's overview
    // entry. `WriteClientFiles` fills it, so it must run before `OverviewOfClient`.
    ClientStatements statements;
    results.push_back(WriteClientFiles(env, files, paths, options, sections, client.designation, statements));
    overview.push_back(OverviewOfClient(client.designation, client.name, statements, sections));
  }
  // A bare file name such as "overview.pdf" has an empty parent path, so there is no directory to
  // make. The overview is written even when the client list is empty.
  if (!options.overviewPdf.empty()) {
    const std::string directory = std::filesystem::path(options.overviewPdf).parent_path().string();
    if (!directory.empty()) env.MakeDirectories(directory);
    const OverviewReport report = LayOutOverview(overview, options.period, options.runDate);
    WriteOutput(env, options.overviewPdf, RenderReportPdf(OverviewText(report), report.title));
  }
  return results;
}

}  // namespace qm
