// gltool: look into the general ledger's data files from the command line.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/journal_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/session.h"
#include "records/record_file.h"
#include "tools/budget_csv.h"
#include "tools/chart_csv.h"
#include "tools/demo_installation.h"
#include "tools/dump.h"
#include "tools/journal_export.h"

#ifndef QM_VERSION
#define QM_VERSION "0.0.0"
#endif

namespace {

void Usage(std::ostream& out) {
  out << "Usage: gltool COMMAND [ARGUMENTS]\n"
         "\n"
         "Commands:\n"
         "  dump FILE [--kind KIND]   print every record of a data file as tab-separated text\n"
         "  import-chart LEDGER CSVFILE [--company NAME]\n"
         "                            build a ledger (*.GL1) from a chart of accounts in CSV, or add the\n"
         "                            CSV's accounts to an existing ledger; CSVFILE - reads standard input\n"
         "  export-chart LEDGER [CSVFILE]\n"
         "                            write a ledger's chart of accounts as CSV (standard output by default)\n"
         "  export-journal JOURNAL [OUTFILE]\n"
         "                            write a posting journal (*.GL2) as a ledger-cli journal (standard\n"
         "                            output by default): one transaction per entry, its pairs as virtual\n"
         "                            postings, e.g. for `ledger -f OUTFILE bal`\n"
         "  export-budgets LEDGER [CSVFILE]\n"
         "                            write the budgets of the client of a ledger (*.GL1) as CSV (standard\n"
         "                            output by default): the budget file C<designation>.GL9 beside the\n"
         "                            ledger, one line per budget (account, name, F/S line, then one\n"
         "                            column per fiscal month, named from the ledger's fiscal year-end)\n"
         "  demo DIR [--date MM/DD/YY] [--force]\n"
         "                            build a demo installation in DIR (a QM_HOME): configuration, client\n"
         "                            register, three clients' ledgers for the period of the date (default\n"
         "                            QM_DATE, else today), F/S lines, template ledger, payroll and payables\n"
         "\n"
         "The chart CSV is UTF-8 text with a header row naming the columns (any order, case and punctuation\n"
         "ignored): account number, account name, F/S line, S/D code, and optionally opening balance, e.g.\n"
         "  Account Number,Account Name,F/S Line,S/D Code,Opening Balance\n"
         "  1000,Cash - Operating,1,D,1234.56\n"
         "  4000,\"Sales, Hardware\",50,D,-1234.56\n"
         "Lines end with LF; no empty lines; a field with a comma or quote is quoted (quotes doubled).\n"
         "Numbers are at most 10 characters, names 30, F/S lines blank or 1-99, S/D codes 1 character.\n"
         "Amounts have at most two decimals, credits negative; the new opening balances must sum to 0.\n"
         "Accounts are sorted in by number (byte order of the 10-character number); existing accounts and\n"
         "the header are kept; a number already in the ledger is refused.  A new ledger gets a header of\n"
         "blanks and zero bytes with the company name (default \"Change Master File Data\"), fiscal\n"
         "year-end month 12 and first income-statement line 50, and 10 empty slots after the accounts.\n"
         "Anything refused is reported with its line, exit code 1, and no file is changed.  export-chart\n"
         "leaves out the three \"9999\" placeholders of a chart started from scratch.\n"
         "\n"
         "Options:\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "The kind of file comes from its name, or from --kind:\n";
  for (const qm::DumpKind& kind : qm::DumpKinds()) out << "  " << kind.name << "\t" << kind.description << "\n";
}

int Dump(const std::vector<std::string>& args) {
  std::string path;
  std::string kindName;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--kind" && k + 1 < args.size()) {
      kindName = args[++k];
    } else if (args[k].rfind("--kind=", 0) == 0) {
      kindName = args[k].substr(7);
    } else if (path.empty() && (args[k].empty() || args[k][0] != '-')) {
      path = args[k];
    } else {
      std::cerr << "gltool dump: unexpected argument '" << args[k] << "'\n";
      return 2;
    }
  }
  if (path.empty()) {
    std::cerr << "gltool dump: no file given\n";
    return 2;
  }
  const qm::DumpKind* kind = kindName.empty() ? qm::DumpKindForFile(path) : qm::FindDumpKind(kindName);
  if (kind == nullptr) {
    std::cerr << "gltool dump: "
              << (kindName.empty() ? "cannot tell the kind of file '" + path + "'; use --kind"
                                   : "no such kind '" + kindName + "'")
              << "\n";
    return 2;
  }
  qm::DriveMap drives(qm::PosixEnv(), qm::InstallationHome());
  qm::RecordFiles files(drives, 0);
  files.OpenHostFile(1, kind->recordLength, path, qm::OpenMode::kReadOnly);
  qm::DumpRecords(files, 1, *kind, std::cout);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

int ImportChartCommand(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  qm::ImportOptions options;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--company" && k + 1 < args.size()) {
      const std::optional<std::string> name = qm::Utf8ToCp437(args[++k]);
      if (!name) {
        std::cerr << "gltool import-chart: the company name holds a character the data files cannot hold\n";
        return 2;
      }
      options.company = *name;
    } else if (args[k] == "-" || args[k].empty() || args[k][0] != '-') {
      paths.push_back(args[k]);
    } else {
      std::cerr << "gltool import-chart: unexpected argument '" << args[k] << "'\n";
      return 2;
    }
  }
  if (paths.size() != 2) {
    std::cerr << "gltool import-chart: give the ledger file and the CSV file (see gltool --help)\n";
    return 2;
  }
  std::string input;
  if (paths[1] == "-") input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  try {
    const qm::ImportSummary s = qm::ImportChartFile(qm::PosixEnv(), paths[0], paths[1], options, input);
    std::cout << paths[0] << ": " << (s.created ? "created with " : "") << s.added << " account"
              << (s.added == 1 ? "" : "s") << " added; " << s.accounts << " in the chart, " << s.records
              << " records\n";
  } catch (const qm::ChartError& e) {
    std::cerr << "gltool import-chart: " << e.what() << "\n"
              << "Nothing was written.\n";
    return 1;
  }
  return 0;
}

int ExportJournalCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "gltool export-journal: give the journal file and, optionally, the file to write\n";
    return 2;
  }
  qm::DriveMap drives(qm::PosixEnv(), qm::InstallationHome());
  qm::RecordFiles files(drives, 0);
  files.OpenHostFile(1, qm::kJournalRecordLength, args[0], qm::OpenMode::kReadOnly);
  std::ostringstream text;
  qm::ExportJournal(files, 1, text);
  const std::string out = text.str();
  if (args.size() == 1 || args[1] == "-") {
    std::cout << out;
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  qm::WriteFileAtomically(qm::PosixEnv(), args[1], {reinterpret_cast<const uint8_t*>(out.data()), out.size()});
  return 0;
}

int ExportChartCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "gltool export-chart: give the ledger file and, optionally, the CSV file to write\n";
    return 2;
  }
  try {
    const std::string csv = qm::ExportChartFile(qm::PosixEnv(), args[0]);
    if (args.size() == 1 || args[1] == "-") {
      std::cout << csv;
      std::cout.flush();
      return std::cout ? 0 : 1;
    }
    qm::WriteFileAtomically(qm::PosixEnv(), args[1], {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()});
  } catch (const qm::ChartError& e) {
    std::cerr << "gltool export-chart: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int ExportBudgetsCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "gltool export-budgets: give the ledger file and, optionally, the CSV file to write\n";
    return 2;
  }
  try {
    const std::string csv = qm::ExportBudgetsFile(qm::PosixEnv(), args[0]);
    if (args.size() == 1 || args[1] == "-") {
      std::cout << csv;
      std::cout.flush();
      return std::cout ? 0 : 1;
    }
    qm::WriteFileAtomically(qm::PosixEnv(), args[1], {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()});
  } catch (const qm::BudgetExportError& e) {
    std::cerr << "gltool export-budgets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int DemoCommand(const std::vector<std::string>& args) {
  std::string dir;
  qm::DemoOptions options;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--date" && k + 1 < args.size()) {
      options.date = args[++k];
    } else if (args[k] == "--force") {
      options.force = true;
    } else if (dir.empty() && !args[k].empty() && args[k][0] != '-') {
      dir = args[k];
    } else {
      std::cerr << "gltool demo: unexpected argument '" << args[k] << "'\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "gltool demo: give the directory to build the installation in\n";
    return 2;
  }
  // The date the suite would start with: QM_DATE when set, else today.
  if (options.date.empty()) {
    const char* env = std::getenv("QM_DATE");
    options.date = env != nullptr && *env != '\0' ? env : qm::TodayAsSystemDate();
  }
  if (!qm::IsValidDate(options.date)) {
    std::cerr << "gltool demo: the date must be written MM/DD/YY (such as 03/15/87), not \"" << options.date << "\"\n";
    return 2;
  }
  try {
    const std::vector<std::string> written = qm::WriteDemoInstallation(qm::PosixEnv(), dir, options);
    std::cout << "Demo installation in " << dir << " for " << options.date << ": " << written.size()
              << " files written\n";
  } catch (const qm::DemoError& e) {
    std::cerr << "gltool demo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage(std::cerr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Usage(std::cout);
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "gltool " << QM_VERSION << "\n";
    return 0;
  }
  try {
    if (args[0] == "dump") return Dump({args.begin() + 1, args.end()});
    if (args[0] == "import-chart") return ImportChartCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-chart") return ExportChartCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-budgets") return ExportBudgetsCommand({args.begin() + 1, args.end()});
    if (args[0] == "demo") return DemoCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-journal") return ExportJournalCommand({args.begin() + 1, args.end()});
  } catch (const qm::RunTimeError& e) {
    std::cerr << "gltool: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "gltool: unknown command '" << args[0] << "'\n";
  Usage(std::cerr);
  return 2;
}
