// Month-end statements speed: 75 clients of 1,000 accounts each, every one
// with a custom report file (a balance sheet and an income statement over
// its F/S lines, percentages of sales) and the twelve month ledgers of its
// fiscal year, printed with `gltool statements --all`: once the statements
// with their page of charts (the months' income and expenses drawn from
// every month's ledger), once the twelve-month income statement (a column
// a month, each from its own ledger), one PDF per client each.  Prints the
// time of each run and of both together.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fixture_files.h"
#include "formats/client_control.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/ledger_file.h"
#include "formats/report_file.h"
#include "qmlib/os/file_env.h"

namespace fs = std::filesystem;

namespace {

using bench::Append;
using bench::Designation;
using bench::Write;

// Both numbers also set what is expected at the end: one PDF for each client, and kAccounts + 1
// ledger records.
constexpr int kClients = 75;
constexpr int kAccounts = 1000;

qm::ReportLineRecord Line(int page, int line, int level, const std::string& description, const std::string& data,
                          int field, char sign, int percent) {
  qm::ReportLineRecord r = qm::ReportLineRecord::Blank(page, line, level);
  r.SetText(qm::report_fields::kDescription, description);
  r.SetText(qm::report_fields::kData, data);
  r.SetByte(qm::report_fields::kFieldNo, field);
  r.SetText(qm::report_fields::kSign, std::string(1, sign));
  r.SetByte(qm::report_fields::kPercent, percent);
  return r;
}

// Page 1: the balance sheet in ranges of ten F/S lines with the year's
// income in the equity; page 2: the income statement line by line.
std::vector<uint8_t> ReportFile() {
  std::vector<uint8_t> out;
  Append(out, Line(1, 0, qm::kLineHeading, "BALANCE SHEET*", "As of ^", 80, 'Y', 0));
  int row = 0;
  for (int from = 1; from < 50; from += 10)
    Append(out, Line(1, ++row, qm::kLineFsRange, "Lines " + std::to_string(from),
                     std::to_string(from) + "-" + std::to_string(std::min(from + 9, 49)), 1, from < 20 ? '+' : '-', 0));
  Append(out, Line(1, ++row, qm::kLineFsRange, "Net Income", "50-99", 1, '-', 0));
  Append(out, Line(1, ++row, qm::kLineTotalLine, "", "", 1, 'S', 0));
  Append(out, Line(1, ++row, qm::kLineSuperTotal, "Difference", "", 1, '+', 0));
  Append(out, Line(2, 0, qm::kLineHeading, "STATEMENT OF INCOME*", "For the Period Ended ^", 80, 'Y', 0));
  row = 0;
  Append(out, Line(2, ++row, qm::kLinePointer, "", "50-59", 0, '-', 1));
  for (int fs = 50; fs <= 99; ++fs)
    Append(out, Line(2, ++row, qm::kLineFsRange, "Line " + std::to_string(fs), std::to_string(fs), 2,
                     fs < 60 ? '-' : '+', 1));
  Append(out, Line(2, ++row, qm::kLineTotalLine, "", "", 2, 'S', 0));
  Append(out, Line(2, ++row, qm::kLineSuperTotal, "NET INCOME", "", 2, '-', 1));
  Append(out, Line(2, ++row, qm::kLineTotalLine, "", "", 2, 'G', 0));
  return out;
}

// Two records, one with a single amount column and one with four, followed by an end record.
std::vector<uint8_t> FieldFile() {
  std::vector<uint8_t> out;
  qm::FieldRecord bs = qm::FieldRecord::Blank();
  bs.SetDescTab(3);
  bs.SetTab(1, 50);
  bs.SetFormat(1, "$#######,###.##");
  Append(out, bs);
  qm::FieldRecord is = qm::FieldRecord::Blank();
  is.SetDescTab(3);
  // Columns count from 1, so the first entry of both arrays is a filler.
  const int tabs[] = {0, 34, 47, 54, 67};
  const char* pictures[] = {"", "#####,###.##", "###.#", "#####,###.##", "###.#"};
  for (int c = 1; c <= 4; ++c) {
    is.SetTab(c, tabs[c]);
    is.SetFormat(c, pictures[c]);
  }
  Append(out, is);
  // Adds one zeroed record and marks its first two bytes as the end. The offsets count back from
  // the new size, so the resize has to come first.
  out.resize(out.size() + qm::kFieldRecordLength, 0);
  out[out.size() - qm::kFieldRecordLength] = qm::kEndMarkerByte;
  out[out.size() - qm::kFieldRecordLength + 1] = qm::kEndMarkerByte;
  return out;
}

void Build(const fs::path& home) {
  const fs::path data = home / "C" / "QM" / "DATA";
  fs::create_directories(data);
  qm::ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\")
      .WriteAtomically(qm::PosixEnv(), home / "QM.SYS");
  std::vector<uint8_t> control;
  const std::vector<uint8_t> report = ReportFile();
  for (int c = 0; c < kClients; ++c) {
    qm::ClientRecord client = qm::ClientRecord::Blank();
    client.SetDesignation(Designation(c));
    client.Set(qm::client_fields::kClientName, "Client " + Designation(c));
    if (c == 0) {
      qm::ClientRecord placeholder = client;
      placeholder.SetDesignation("  ");
      Append(control, placeholder);
    }
    Append(control, client);

    qm::LedgerHeader header;
    header.bytes.fill(' ');
    header.SetCompanyName("Client " + Designation(c) + " Incorporated*");
    header.SetFiscalYearEndMonth(12);
    header.SetFirstIncomeStatementLine("50");
    header.SetLastRecordInUse(kAccounts + 1);
    // Each month's ledger of the year: the month's own activity, the
    // balances as they stand at its end.
    std::vector<double> balance(kAccounts, 0);
    for (int month = 1; month <= 12; ++month) {
      std::vector<uint8_t> ledger;
      Append(ledger, header);
      double balances = 0;
      double activities = 0;
      for (int a = 0; a < kAccounts; ++a) {
        qm::AccountRecord account;
        account.SetStatus(1);
        account.SetAccountNumber(std::to_string(1000 + a * 9));
        account.SetAccountName("Account " + std::to_string(a));
        account.SetFsLineText(std::to_string(1 + a * 99 / kAccounts));
        double activity = ((a * 6271 + c * 7907 + month * 4111) % 20000 - 10000) / 100.0;
        if (a == kAccounts - 1) activity = -activities;
        balance[static_cast<size_t>(a)] += activity;
        if (a == kAccounts - 1) balance[static_cast<size_t>(a)] = -balances;
        activities += activity;
        balances += balance[static_cast<size_t>(a)];
        account.SetBalance(balance[static_cast<size_t>(a)]);
        account.SetPeriodActivity(activity);
        Append(ledger, account);
      }
      char period[8];
      std::snprintf(period, sizeof period, "%02d26", month);
      Write(data / ("C" + Designation(c) + period + ".GL1"), ledger);
    }
    Write(data / ("C" + Designation(c) + ".GL5"), report);
  }
  Write(home / "C" / "QM" / "CONTROL.GL0", control);
  Write(data / "FIELDING.GL5", FieldFile());
}

// Runs gltool statements over every client with `options`, its PDFs in
// DIR; the seconds it took, or -1 when it failed or wrote too few PDFs.
double Run(const fs::path& home, const std::string& options, const fs::path& dir) {
  const std::string command = std::string("QM_HOME='") + home.string() + "' '" + QM_GLTOOL +
                              "' statements --all --period 1226 " + options + " --pdf '" + dir.string() +
                              "' >/dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int pdfs = 0;
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir)) pdfs += entry.path().extension() == ".pdf";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || pdfs != kClients) {
    std::fprintf(stderr, "bench_statements: gltool statements %s failed (status %d, %d PDFs)\n", options.c_str(),
                 status, pdfs);
    return -1;
  }
  return seconds;
}

}  // namespace

int main() {
  const fs::path home = fs::temp_directory_path() / ("qm_bench_statements_" + std::to_string(getpid()));
  fs::remove_all(home);
  Build(home);
  const double statements = Run(home, "", home / "PDF");
  const double months = Run(home, "--months", home / "MONTHS");
  fs::remove_all(home);
  if (statements < 0 || months < 0) return 1;
  std::printf("statements: %d clients of %d accounts, twelve month ledgers each, with gltool statements --all:\n",
              kClients, kAccounts);
  std::printf("  custom statements with their page of charts  %.2f s\n", statements);
  std::printf("  the twelve-month income statement            %.2f s\n", months);
  std::printf("  both                                         %.2f s (goal: under 3 s)\n", statements + months);
  return 0;
}
