// gltool: look into the general ledger's data files from the command line.
#include <getopt.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/library.h"
#include "qmlib/services/session.h"
#include "records/record_file.h"
#include "statements/statement_pdfs.h"
#include "tools/bank_import_command.h"
#include "tools/budget_csv.h"
#include "tools/chart_csv.h"
#include "tools/data_check.h"
#include "tools/demo_installation.h"
#include "tools/dump.h"
#include "tools/fs_sections_command.h"
#include "tools/journal_export.h"
#include "tools/report_csv.h"

#ifndef QM_VERSION
// Used when the build passes no version of its own; the guard lets a definition from the
// compiler's command line win.
#define QM_VERSION "0.0.0"
#endif

namespace {

// Each command's usage: its synopsis and what it does, as `gltool --help`
// lists them and `gltool COMMAND --help` prints it alone.
struct CommandUsage {
  const char* name;
  const char* text;
  const char* notes;  // the CSV notes the command's files follow, or nullptr
  bool kinds;         // the kinds of file dump knows follow
};

constexpr const char* kChartCsvNotes =
    "The chart CSV is UTF-8 text with a header row naming the columns (any order, case and punctuation\n"
    "ignored): account number, account name, F/S line, S/D code, and optionally opening balance, e.g.\n"
    "  Account Number,Account Name,F/S Line,S/D Code,Opening Balance\n"
    "  1000,Cash - Operating,1,D,1234.56\n"
    "  4000,\"Sales, Hardware\",50,D,-1234.56\n"
    "Lines end with LF or CR LF; no empty lines; a byte-order mark is skipped.  Fields are separated by\n"
    "commas, semicolons or tabs, whichever the header row uses; a field holding the separator or a quote\n"
    "is quoted (quotes doubled).  With semicolons or tabs an amount may have a decimal comma (12,50).\n"
    "Numbers are at most 10 characters, names 30, F/S lines blank or 1-99, S/D codes 1 character.\n"
    "Amounts have at most two decimals, credits negative; the new opening balances must sum to 0.\n"
    "Accounts are sorted in by number (byte order of the 10-character number); existing accounts and\n"
    "the header are kept; a number already in the ledger is refused.  A new ledger gets a header of\n"
    "blanks and zero bytes with the company name (default \"Change Master File Data\"), fiscal\n"
    "year-end month 12 and first income-statement line 50, and 10 empty slots after the accounts.\n"
    "Anything refused is reported with its line, exit code 1, and no file is changed.  export-chart\n"
    "leaves out the three \"9999\" placeholders of a chart started from scratch.\n";

constexpr const char* kReportCsvNotes =
    "The report CSV has one row per report line, in ascending order of page, line and level:\n"
    "  Page,Line,Level,Description,Data 1,Data 2,Field,Sign,Percent,Amount 1,Amount 2,In Use,Reserved 1,\n"
    "  Reserved 2,Filler\n"
    "Page, Line and Level are required (pages 1-25, levels up to 15); texts are at most 40 characters\n"
    "(Sign and In Use 1); Field must name a record of the field file for types 1-11; bytes the CSV\n"
    "cannot carry as text are written 0x and hex digits.  Export then import gives the same bytes.\n"
    "Anything refused is reported with its CSV line, exit code 1, and no file is changed.\n";

constexpr const char* kOptionNotes =
    "Options are written --name VALUE or --name=VALUE, before or after the files.\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

const CommandUsage kCommands[] = {
    {"dump", "  dump FILE [--kind KIND]   print every record of a data file as tab-separated text\n", nullptr, true},
    {"import-chart",
     "  import-chart LEDGER CSVFILE [--company NAME]\n"
     "                            build a ledger (*.GL1) from a chart of accounts in CSV, or add the\n"
     "                            CSV's accounts to an existing ledger; CSVFILE - reads standard input\n",
     kChartCsvNotes, false},
    {"export-chart",
     "  export-chart LEDGER [CSVFILE]\n"
     "                            write a ledger's chart of accounts as CSV (standard output by default)\n",
     kChartCsvNotes, false},
    {"export-journal",
     "  export-journal JOURNAL [OUTFILE] [--format ledger|beancount] [--ledger FILE] [--roots FILE]\n"
     "                 [--opening]\n"
     "                            write a posting journal (*.GL2) as a plain-text journal (standard output\n"
     "                            by default) for `ledger -f OUTFILE bal`, `hledger -f OUTFILE bal` or\n"
     "                            (--format beancount) `bean-check OUTFILE`: one balanced transaction per\n"
     "                            journal entry, its pairs as postings on \"NUMBER NAME\" accounts named\n"
     "                            from the ledger beside the journal (same name, .GL1; or --ledger).  An\n"
     "                            entry that does not balance gets its difference on the account\n"
     "                            Unbalanced and a warning on standard error.  Beancount accounts are\n"
     "                            ROOT:A<number>-<name>; the root comes from the F/S line F and the\n"
     "                            ledger's first income-statement line I: below I, Assets for F < 20,\n"
     "                            Liabilities for F < 40, else Equity; from I on, Income for F < I + 10,\n"
     "                            else Expenses.  The installation's F/S sections (the FSSECT.TXT of\n"
     "                            QM_HOME's system path, see sections) override it where it has them,\n"
     "                            and --roots FILE instead of them, in lines \"FIRST-LAST ROOT\" (e.g.\n"
     "                            \"20-39 Liabilities\"; '#' starts a comment).  The ledger form\n"
     "                            declares each account with its root's type (\"account 1000 Cash  ; type:\n"
     "                            A\"), so `hledger bs` and `hledger is` report them.  --opening writes the\n"
     "                            accounts' balances before the period (the ledger's balance less its\n"
     "                            period activity) as the first transaction, dated the first of the\n"
     "                            journal's period (C<designation><MMYY>.GL2), so the balances reported\n"
     "                            are the ledger's\n",
     nullptr, false},
    {"import-report",
     "  import-report DESIGNATION CSVFILE\n"
     "                            replace a client's report file (C<designation>.GL5 in the data path of\n"
     "                            QM_HOME, or a .GL5 file named by its path) with the lines of a CSV;\n"
     "                            CSVFILE - reads standard input\n",
     kReportCsvNotes, false},
    {"export-report",
     "  export-report DESIGNATION [CSVFILE]\n"
     "                            write a client's report file as CSV (standard output by default)\n",
     kReportCsvNotes, false},
    {"import-bank",
     "  import-bank DESIGNATION CSVFILE --profile NAME [--rules FILE] [--write] [--period MMYY]\n"
     "             [--skip-duplicates|--keep-duplicates]\n"
     "                            read a bank statement (CSV) under a bank profile of QM_HOME and print\n"
     "                            the preview QLG425 shows: each row with its offset account (the\n"
     "                            client's rules C<designation>.GLR, or --rules FILE) and its marks (D a\n"
     "                            duplicate of an earlier import, P outside the period).  --write adds\n"
     "                            two batch lines per row to C<designation>.GL6; when rows are marked as\n"
     "                            duplicates, --skip-duplicates or --keep-duplicates says what to do with\n"
     "                            them.  A refusal names the CSV line and the reason; nothing is written\n",
     nullptr, false},
    {"import-bank-profiles",
     "  import-bank-profiles FILE\n"
     "                            add the bank profiles of FILE (the text of BANKPROF.TXT) to those of\n"
     "                            QM_HOME, replacing the profiles of the same names\n",
     nullptr, false},
    {"export-budgets",
     "  export-budgets LEDGER [CSVFILE]\n"
     "                            write the budgets of the client of a ledger (*.GL1) as CSV (standard\n"
     "                            output by default): the budget file C<designation>.GL9 beside the\n"
     "                            ledger, one line per budget (account, name, F/S line, then one\n"
     "                            column per fiscal month, named from the ledger's fiscal year-end)\n",
     nullptr, false},
    {"check",
     "  check DIR|DESIGNATION|--all\n"
     "                            verify a client's data files: record counts against file sizes, end\n"
     "                            markers, the ledger sorted with its empty slots at the end, amounts\n"
     "                            that can be amounts, batch lines well formed, every journal entry\n"
     "                            balanced, the chart in balance, no posting left unfinished; the\n"
     "                            closing entries, budgets, report files, the chart change log and the\n"
     "                            field, entity and configuration files with the checks the programs\n"
     "                            make before opening them; temporary files of ended programs and\n"
     "                            posting logs set aside (with the lines found applied).  DIR checks\n"
     "                            every data file in a directory; DESIGNATION a client's files in the\n"
     "                            data path of QM_HOME; --all the register, QM.SYS, the entity file and\n"
     "                            every client in the register.  Each problem is one line (file, record,\n"
     "                            what is wrong); exit code 0 when all is well, 1 when anything is wrong\n",
     nullptr, false},
    {"statements",
     "  statements [--all | DESIGNATION...] [--period MMYY] [--standard]\n"
     "             [--second ytd|prior|budget|variance|last-year|last-year-ytd|year-variance]\n"
     "             [--months] [--no-charts] [--pdf DIR] [--csv DIR] [--overview FILE]\n"
     "                            write each client's financial statements for the period (default: the\n"
     "                            month of QM_DATE or today) as DIR/<designation>-<MMYY>.pdf: the custom\n"
     "                            statements of the client's report file (C<designation>.GL5), or the\n"
     "                            standard balance sheet and income statement from the F/S lines for a\n"
     "                            client without one (or for every client with --standard); --second\n"
     "                            chooses the second pair of columns: last-year the same month a year\n"
     "                            earlier, last-year-ytd its year to date, year-variance this year's\n"
     "                            year to date less last year's (amount and percent of last year's),\n"
     "                            from last year's ledger C<designation><MM><YY-1>.GL1.  A page of charts\n"
     "                            follows the statements: the fiscal year's months as bars of income and\n"
     "                            expenses with a line of net income, each from that month's ledger (a\n"
     "                            missing or damaged one named under the chart), and each budgeted\n"
     "                            income-statement line's budget to date against its year to date, the\n"
     "                            variance beside; --no-charts leaves it out.  --months writes\n"
     "                            the twelve-month income statement instead, landscape, as\n"
     "                            DIR/<designation>-<MMYY>-months.pdf: a column for each month of the\n"
     "                            fiscal year to the period, each from that month's ledger, and the\n"
     "                            year to date.  --csv DIR writes each statement as a spreadsheet's CSV\n"
     "                            (RFC 4180, UTF-8), DIR/<designation>-<MMYY>-<statement>.csv, the\n"
     "                            statement named from its title (balance-sheet, income-statement,\n"
     "                            twelve-month-income-statement, or the report file's heading in small\n"
     "                            letters and dashes): a header row of Description and the columns'\n"
     "                            captions as printed, then a row per printed line, each amount a plain\n"
     "                            number (-1234.56) as the statement rounds it, blank where it prints\n"
     "                            blank.  --overview FILE writes one page over the clients as a PDF: a\n"
     "                            line per client with total assets, liabilities and equity (with the\n"
     "                            year's net income), the month's and the year's income and net income,\n"
     "                            by the installation's F/S sections, and the verdict of its statements'\n"
     "                            checks (ok, does not foot, out of balance, no ledger, a damaged file\n"
     "                            named), and a total line.  Give at least one of --pdf, --csv and\n"
     "                            --overview.  QM_HOME names the installation.  Exits 1 naming each\n"
     "                            client whose statement does not foot (an account on no line or on\n"
     "                            two) or whose balance sheet does not balance, each client without a\n"
     "                            ledger for the period or whose ledger is damaged (no statements of it\n"
     "                            are written; the others are), and each whose last year's or month's\n"
     "                            ledger is missing or damaged (named; its column prints blank)\n",
     nullptr, false},
    {"sections",
     "  sections [FILE | --remove] [--first LINE]\n"
     "                            print the F/S sections of the installation (QM_HOME), the sections the\n"
     "                            standard statements, the charts and the beancount roots place each F/S\n"
     "                            line in: \"FIRST-LAST SECTION\" lines for lines 0-99, SECTION one of\n"
     "                            Assets, Liabilities, Equity, Income and Expenses, as FSSECT.TXT in the\n"
     "                            system path has them.  Lines it does not name are marked \"rule\": for\n"
     "                            a ledger's first income-statement line I (--first, default 50) below\n"
     "                            I Assets for lines below 20, Liabilities below 40, else Equity; from I\n"
     "                            on Income for I to I + 9, else Expenses.  FILE (- reads standard input),\n"
     "                            lines of that form with '#' starting a comment, is checked (a refusal\n"
     "                            names its line, exit code 1, nothing written) and installed whole as\n"
     "                            FSSECT.TXT; --remove deletes it, so the rule stands.  The output reads\n"
     "                            back as such a file\n",
     nullptr, false},
    {"demo",
     "  demo DIR [--date MM/DD/YY] [--force]\n"
     "                            build a demo installation in DIR (a QM_HOME): configuration, client\n"
     "                            register, three clients' ledgers for the period of the date (default\n"
     "                            QM_DATE, else today), F/S lines, template ledger, payroll and payables,\n"
     "                            a batch to post, closing entries, report and field files, budgets;\n"
     "                            --force writes over an installation DIR already holds\n",
     nullptr, false},
};

void PrintKinds(std::ostream& out) {
  out << "The kind of file comes from its name, or from --kind:\n";
  for (const qm::DumpKind& kind : qm::DumpKinds()) out << "  " << kind.name << "\t" << kind.description << "\n";
}

void Usage(std::ostream& out) {
  out << "Usage: gltool COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const CommandUsage& c : kCommands) out << c.text;
  out << "\n" << kChartCsvNotes << "\n" << kReportCsvNotes << "\n" << kOptionNotes << "\n";
  PrintKinds(out);
}

const CommandUsage* FindCommand(const std::string& name) {
  for (const CommandUsage& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// One command's usage alone, with the notes its files follow.
void CommandHelp(const CommandUsage& c, std::ostream& out) {
  out << "Usage: gltool " << c.name << " [ARGUMENTS]\n\n" << c.text;
  if (c.notes != nullptr) out << "\n" << c.notes;
  out << "\n" << kOptionNotes;
  if (c.kinds) {
    out << "\n";
    PrintKinds(out);
  }
}

// "--help" (or "-h") among a command's arguments, before a "--" that ends
// its options.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (size_t k = 1; k < args.size() && args[k] != "--"; ++k)
    if (args[k] == "--help" || args[k] == "-h") return true;
  return false;
}

// The options and operands of one command, parsed the one way every command
// is: getopt_long, so "--date=03/15/87" and "--date 03/15/87" both work and
// options may come before or after the operands ("--" ends the options).
struct Parsed {
  std::map<std::string, std::string> options;  // long name -> value ("" for a flag)
  // In the order given, with the option words and their values taken out. A lone "-" counts as an
  // operand, which the commands read as standard input or output.
  std::vector<std::string> operands;
  // False once getopt has refused an option. Its message is already on standard error, so the
  // commands just return 2.
  bool ok = true;
};

// One long option a command accepts. The name is written without the leading dashes, and its
// pointer goes straight into getopt's table, so the text must live until the parse is over; string
// literals do.
struct OptionDefinition {
  const char* name;
  bool takesValue;
};

// Translates the definitions into getopt's table, rebuilds an argument vector with the command as
// program name, and collects options and operands. Counting the operands and judging option values
// is left to the caller. Since no short options are declared, a word such as "-x" is refused; an
// operand that begins with a dash has to follow "--".
Parsed ParseCommand(const char* command, const std::vector<std::string>& args,
                    std::initializer_list<OptionDefinition> options) {
  Parsed parsed;
  // With a null flag and the value 0, getopt_long returns 0 for a recognized long option and
  // reports which one through index. That is why the loop below needs no code per option.
  std::vector<option> table;
  for (const OptionDefinition& wanted : options)
    table.push_back({wanted.name, wanted.takesValue ? required_argument : no_argument, nullptr, 0});
  // getopt_long finds the end of the table by an entry of zeros, having no other way to know its
  // length.
  table.push_back({nullptr, 0, nullptr, 0});
  // getopt puts argv[0] in front of its messages, so an error reads "gltool dump: ..." like the
  // messages the commands print themselves.
  std::string programName = std::string("gltool ") + command;
  std::vector<std::string> storage = {programName};
  // The strings are copied because getopt takes pointers to non-const characters. Storage must be
  // complete before the next loop takes those pointers, as a later insertion could move the
  // strings and leave argv dangling.
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  // The closing null follows the convention for argv and is not counted, hence the size() - 1
  // passed as the argument count.
  argv.push_back(nullptr);
  optind = 0;  // a fresh scan (GNU getopt)
  opterr = 1;
  int index = 0;
  for (;;) {
    // A leading "-" keeps operands in place, "-" alone among them.
    const int c = getopt_long(static_cast<int>(argv.size() - 1), argv.data(), "-", table.data(), &index);
    if (c == -1) break;
    if (c == 1) {
      // The leading "-" in the option string makes getopt hand over an operand as if it were the
      // argument of an option with code 1, so operands arrive here in their original order.
      parsed.operands.push_back(optarg);
    } else if (c == 0) {
      // The name is taken from the table and not from the command line, so an abbreviation getopt
      // accepts is stored in full: "--per 0387" for statements lands under "period". An option
      // given twice keeps its last value.
      parsed.options[table[static_cast<size_t>(index)].name] = optarg == nullptr ? "" : optarg;
    } else {
      // The scan goes on after a refused option, so that one run reports the other bad options as
      // well.
      parsed.ok = false;  // getopt has said what is wrong
    }
  }
  // getopt stops at "--" and leaves optind on the word after it. What remains is taken as operands
  // unread, even words that begin with dashes.
  for (int k = optind; k < static_cast<int>(argv.size() - 1); ++k)
    parsed.operands.push_back(argv[static_cast<size_t>(k)]);
  return parsed;
}

// Picks the kind, opens the file read-only as number 1 and prints it to standard output. Returns 2
// for a command line that cannot be used and 1 when the output could not be written; a
// qm::RunTimeError passes through to main.
int Dump(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("dump", args, {{"kind", true}});
  if (!p.ok) return 2;
  if (p.operands.size() != 1) {
    std::cerr << "gltool dump: " << (p.operands.empty() ? "no file given" : "give one file") << "\n";
    return 2;
  }
  const std::string path = p.operands[0];
  // An empty value counts as no option, so "--kind=" falls back to the file name.
  const std::string kindName = p.options.count("kind") ? p.options.at("kind") : "";
  // A given kind replaces the judgment by name entirely, which lets a renamed or copied file be
  // dumped. The message below depends on which of the two lookups failed.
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
  // Buffered output may fail as late as the flush, for example on a full disk, so the stream is
  // tested after it and the exit code reports the failure.
  std::cout.flush();
  return std::cout ? 0 : 1;
}

// Adds the accounts of a CSV to a ledger, or creates the ledger, through ImportChartFile. This
// function settles the arguments and standard input first, so a mistake there returns 2 before a
// file is touched.
int ImportChartCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("import-chart", args, {{"company", true}});
  if (!p.ok) return 2;
  const std::vector<std::string>& paths = p.operands;
  qm::ImportOptions options;
  if (p.options.count("company")) {
    // The command line is taken as UTF-8, while the data files hold CP437. A character without a
    // CP437 code is refused here, since it could not be stored as typed.
    const std::optional<std::string> name = qm::Utf8ToCp437(p.options.at("company"));
    if (!name) {
      std::cerr << "gltool import-chart: the company name holds a character the data files cannot hold\n";
      return 2;
    }
    options.company = *name;
  }
  if (paths.size() != 2) {
    std::cerr << "gltool import-chart: give the ledger file and the CSV file (see gltool --help)\n";
    return 2;
  }
  std::string input;
  // Standard input is read to its end here and passed along as text. For a named file the text
  // stays empty and the importer has the path to go by.
  if (paths[1] == "-") input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  try {
    const qm::ImportSummary s = qm::ImportChartFile(qm::PosixEnv(), paths[0], paths[1], options, input);
    std::cout << paths[0] << ": " << (s.created ? "created with " : "") << s.added << " account"
              << (s.added == 1 ? "" : "s") << " added; " << s.accounts << " in the chart, " << s.records
              << " records\n";
  } catch (const qm::ChartError& e) {
    // The second sentence is a promise to the user: it holds as long as ImportChartFile raises
    // ChartError before it writes. Keep that order when changing the import.
    std::cerr << "gltool import-chart: " << e.what() << "\n"
              << "Nothing was written.\n";
    return 1;
  }
  return 0;
}

// The ledger beside a journal: CDDMMYY.GL2 -> CDDMMYY.GL1 in the same
// directory, in whatever case it was copied.
std::string LedgerBeside(const std::string& journal) {
  namespace fs = std::filesystem;
  const fs::path path(journal);
  std::string stem = path.filename().string();
  // A name shorter than four characters has no room for an extension such as ".GL2", so the search
  // is given up; the empty result means that no ledger was found.
  if (stem.size() < 4) return "";
  // Changes just the last character: CAB0387.GL2 becomes CAB0387.GL1, and cab0387.gl2 becomes
  // cab0387.gl1.
  std::string wanted = stem.substr(0, stem.size() - 1) + "1";
  // With an error code the directory iterator does not throw on a directory it cannot open. It
  // equals the end iterator instead, the loop is skipped and the caller gets the empty string.
  std::error_code ignored;
  // A bare file name has an empty parent path, which cannot be listed, so the current directory
  // stands in.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // The directory is searched because the two files may differ in case on a case-sensitive file
  // system. The name is returned as it stands on disk; if two names differ in case alone, the
  // first one listed is taken.
  for (const auto& entry : fs::directory_iterator(dir, ignored))
    if (qm::EqualNoCase(entry.path().filename().string(), wanted)) return entry.path().string();
  return "";
}

int ExportJournalCommand(const std::vector<std::string>& args) {
  const Parsed p =
      ParseCommand("export-journal", args, {{"format", true}, {"ledger", true}, {"roots", true}, {"opening", false}});
  if (!p.ok) return 2;
  if (p.operands.empty() || p.operands.size() > 2) {
    std::cerr << "gltool export-journal: give the journal file and, optionally, the file to write\n";
    return 2;
  }
  qm::JournalExportOptions options;
  const std::string format = p.options.count("format") ? p.options.at("format") : "ledger";
  if (format == "beancount") {
    options.format = qm::JournalFormat::kBeancount;
  } else if (format != "ledger") {
    std::cerr << "gltool export-journal: --format is ledger or beancount, not \"" << format << "\"\n";
    return 2;
  }
  qm::DriveMap drives(qm::PosixEnv(), qm::InstallationHome());
  qm::RecordFiles files(drives, 0);
  const std::string ledger = p.options.count("ledger") ? p.options.at("ledger") : LedgerBeside(p.operands[0]);
  if (ledger.empty()) {
    std::cerr << "gltool export-journal: warning: no ledger beside " << p.operands[0]
              << "; accounts carry their numbers only (use --ledger FILE)\n";
  } else {
    files.OpenHostFile(2, qm::kLedgerRecordLength, ledger, qm::OpenMode::kReadOnly);
    qm::ReadExportChart(files, 2, options);
    files.CloseDataFile(2);
  }
  if (p.options.count("opening")) {
    options.openingDate = qm::PeriodStartOfJournal(p.operands[0]);
    if (options.openingDate.empty() || ledger.empty()) {
      std::cerr << "gltool export-journal: --opening needs a journal named C<designation><MMYY>.GL2 and its "
                   "ledger\n";
      return 2;
    }
  }
  const std::string roots = p.options.count("roots") ? p.options.at("roots") : "";
  try {
    options.sections = qm::ExportSectionRules(qm::PosixEnv(), qm::InstallationHome(), roots);
  } catch (const std::runtime_error& e) {
    // The file given is the command's to fix; the installation's is a
    // damaged file, its name in the message.
    std::cerr << "gltool export-journal: " << (roots.empty() ? "" : roots + ": ") << e.what() << "\n";
    return roots.empty() ? 1 : 2;
  }
  files.OpenHostFile(1, qm::kJournalRecordLength, p.operands[0], qm::OpenMode::kReadOnly);
  std::ostringstream text;
  const qm::JournalExportResult result = qm::ExportJournal(files, 1, options, text);
  for (const std::string& warning : result.warnings) std::cerr << "gltool export-journal: warning: " << warning << "\n";
  const std::string out = text.str();
  if (p.operands.size() == 1 || p.operands[1] == "-") {
    std::cout << out;
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  qm::WriteFileAtomically(qm::PosixEnv(), p.operands[1], {reinterpret_cast<const uint8_t*>(out.data()), out.size()});
  return 0;
}

// Writes a ledger's accounts as CSV to a file or standard output. The empty option list still goes
// through the parser, so an unknown option is refused and not mistaken for a file name.
int ExportChartCommand(const std::vector<std::string>& all) {
  const Parsed p = ParseCommand("export-chart", all, {});
  if (!p.ok) return 2;
  const std::vector<std::string>& args = p.operands;
  if (args.empty() || args.size() > 2) {
    std::cerr << "gltool export-chart: give the ledger file and, optionally, the CSV file to write\n";
    return 2;
  }
  try {
    // The complete CSV exists before a destination is opened, so a ledger refused with ChartError
    // leaves an existing output file as it was.
    const std::string csv = qm::ExportChartFile(qm::PosixEnv(), args[0]);
    if (args.size() == 1 || args[1] == "-") {
      std::cout << csv;
      // As in Dump, the flush comes before the test so that a late write error reaches the exit
      // code.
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

// Replaces or creates a client's report file from a CSV. Both operands are required, because a
// missing CSV name does not fall back to standard input; that takes an explicit "-".
int ImportReportCommand(const std::vector<std::string>& all) {
  const Parsed p = ParseCommand("import-report", all, {});
  if (!p.ok) return 2;
  const std::vector<std::string>& args = p.operands;
  if (args.size() != 2) {
    std::cerr << "gltool import-report: give the designation (or report file) and the CSV file (see gltool --help)\n";
    return 2;
  }
  std::string input;
  if (args[1] == "-") input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  try {
    // Turns the first operand, a designation or the path of a report file, into the paths the
    // import works on. It stands inside the try, so an operand that cannot be resolved is reported
    // like a bad CSV, with exit code 1.
    const qm::ReportFilePaths paths = qm::LocateReportFile(qm::PosixEnv(), qm::InstallationHome(), args[0]);
    const qm::ReportImportSummary s = qm::ImportReportFile(qm::PosixEnv(), paths, args[1], input);
    // The wording tells the user whether an earlier report file was overwritten: "replaced with 12
    // report lines" as against "created with 1 report line".
    std::cout << paths.report << ": " << (s.replaced ? "replaced with " : "created with ") << s.records
              << " report line" << (s.records == 1 ? "" : "s") << "\n";
  } catch (const qm::ReportCsvError& e) {
    std::cerr << "gltool import-report: " << e.what() << "\n"
              << "Nothing was written.\n";
    return 1;
  }
  return 0;
}

int ImportBankCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("import-bank", args,
                                {{"profile", true},
                                 {"rules", true},
                                 {"write", false},
                                 {"period", true},
                                 {"skip-duplicates", false},
                                 {"keep-duplicates", false}});
  if (!p.ok) return 2;
  return qm::ImportBank(qm::PosixEnv(), qm::InstallationHome(), p.operands, p.options, std::cout, std::cerr);
}

int ImportBankProfilesCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("import-bank-profiles", args, {});
  if (!p.ok) return 2;
  return qm::ImportBankProfiles(qm::PosixEnv(), qm::InstallationHome(), p.operands, std::cout, std::cerr);
}

// The reverse of ImportReportCommand: it resolves its first operand through the same
// LocateReportFile, so a designation names the same file in both directions. The CSV name may be
// left out here, and then the text goes to standard output.
int ExportReportCommand(const std::vector<std::string>& all) {
  const Parsed p = ParseCommand("export-report", all, {});
  if (!p.ok) return 2;
  const std::vector<std::string>& args = p.operands;
  if (args.empty() || args.size() > 2) {
    std::cerr << "gltool export-report: give the designation (or report file) and, optionally, the CSV file to write\n";
    return 2;
  }
  try {
    const qm::ReportFilePaths paths = qm::LocateReportFile(qm::PosixEnv(), qm::InstallationHome(), args[0]);
    // The whole text is made before the destination is chosen, so a ReadCsvError-free result is
    // what reaches the output; a refused report file writes nothing.
    const std::string csv = qm::ExportReportFile(qm::PosixEnv(), paths);
    if (args.size() == 1 || args[1] == "-") {
      std::cout << csv;
      std::cout.flush();
      return std::cout ? 0 : 1;
    }
    qm::WriteFileAtomically(qm::PosixEnv(), args[1], {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()});
  } catch (const qm::ReportCsvError& e) {
    std::cerr << "gltool export-report: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Takes the ledger and not the budget file as its operand, since the column names depend on the
// ledger's fiscal year-end. ExportBudgetsFile does the reading; this function chooses the
// destination and turns BudgetExportError into exit code 1.
int ExportBudgetsCommand(const std::vector<std::string>& all) {
  const Parsed p = ParseCommand("export-budgets", all, {});
  if (!p.ok) return 2;
  const std::vector<std::string>& args = p.operands;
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

int StatementsCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("statements", args,
                                {{"all", false},
                                 {"period", true},
                                 {"standard", false},
                                 {"pdf", true},
                                 {"csv", true},
                                 {"overview", true},
                                 {"second", true},
                                 {"months", false},
                                 {"no-charts", false}});
  if (!p.ok) return 2;
  qm::StatementPdfOptions options;
  options.home = std::filesystem::absolute(qm::InstallationHome()).lexically_normal().string();
  options.all = p.options.count("all") > 0;
  options.standard = p.options.count("standard") > 0;
  options.months = p.options.count("months") > 0;
  options.charts = p.options.count("no-charts") == 0;
  options.designations = p.operands;
  if (options.all == !options.designations.empty()) {
    std::cerr << "gltool statements: give --all or the client designations\n";
    return 2;
  }
  for (const char* output : {"pdf", "csv", "overview"})
    if (p.options.count(output) && p.options.at(output).empty()) {
      std::cerr << "gltool statements: --" << output << " needs a " << (output[0] == 'o' ? "file" : "directory")
                << "\n";
      return 2;
    }
  if (!p.options.count("pdf") && !p.options.count("csv") && !p.options.count("overview")) {
    std::cerr << "gltool statements: give where they go: --pdf DIR, --csv DIR or --overview FILE\n";
    return 2;
  }
  if (p.options.count("pdf")) options.pdfDir = p.options.at("pdf");
  if (p.options.count("csv")) options.csvDir = p.options.at("csv");
  if (p.options.count("overview")) options.overviewPdf = p.options.at("overview");
  const char* dateEnv = std::getenv("QM_DATE");
  options.runDate = dateEnv != nullptr && qm::IsValidDate(dateEnv) ? dateEnv : qm::TodayAsSystemDate();
  if (p.options.count("period")) {
    options.period = p.options.at("period");
  } else {
    options.period = options.runDate.substr(0, 2) + options.runDate.substr(6, 2);
  }
  const bool periodOk = options.period.size() == 4 &&
                        options.period.find_first_not_of("0123456789") == std::string::npos &&
                        std::stoi(options.period.substr(0, 2)) >= 1 && std::stoi(options.period.substr(0, 2)) <= 12;
  if (!periodOk) {
    std::cerr << "gltool statements: the period must be written MMYY (such as 0326), not \"" << options.period
              << "\"\n";
    return 2;
  }
  if (p.options.count("second")) {
    const std::string& second = p.options.at("second");
    if (second == "ytd") {
      options.second = qm::SecondPair::kYearToDate;
    } else if (second == "prior") {
      options.second = qm::SecondPair::kPriorMonth;
    } else if (second == "budget") {
      options.second = qm::SecondPair::kBudget;
    } else if (second == "variance") {
      options.second = qm::SecondPair::kVariance;
    } else if (second == "last-year") {
      options.second = qm::SecondPair::kLastYearMonth;
    } else if (second == "last-year-ytd") {
      options.second = qm::SecondPair::kLastYearToDate;
    } else if (second == "year-variance") {
      options.second = qm::SecondPair::kYearVariance;
    } else {
      std::cerr << "gltool statements: --second takes ytd, prior, budget, variance, last-year, last-year-ytd or "
                   "year-variance, not \""
                << second << "\"\n";
      return 2;
    }
  }
  const std::vector<qm::ClientStatementPdf> results = qm::WriteStatementPdfs(qm::PosixEnv(), options);
  int failed = 0;
  for (const qm::ClientStatementPdf& r : results) {
    std::vector<std::string> written = r.csvs;
    if (!r.pdf.empty()) written.insert(written.begin(), r.pdf);
    for (size_t k = 0; k < written.size(); ++k) std::cout << (k == 0 ? r.designation + ": " : ", ") << written[k];
    if (r.problems > 0 && !written.empty())
      std::cout << " (" << r.problems << " problem" << (r.problems == 1 ? "" : "s") << " of the report file listed)";
    if (!written.empty()) std::cout << "\n";
    if (r.missing || !r.foots || !r.balances || r.incomplete) {
      std::cerr << "gltool statements: client " << r.designation << ": " << r.note << "\n";
      ++failed;
    }
  }
  if (!options.overviewPdf.empty()) std::cout << "overview: " << options.overviewPdf << "\n";
  if (results.empty()) std::cerr << "gltool statements: no clients in the register\n";
  return failed > 0 || results.empty() ? 1 : 0;
}

int SectionsCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("sections", args, {{"first", true}, {"remove", false}});
  if (!p.ok) return 2;
  return qm::FsSectionsCommand(qm::PosixEnv(), qm::InstallationHome(), p.operands, p.options, std::cin, std::cout,
                               std::cerr);
}

// Settles the directory and the date, then leaves the writing to WriteDemoInstallation. The date
// comes from --date, then QM_DATE, then today, and whichever is used must be valid, or the command
// returns 2 before it writes.
int DemoCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("demo", args, {{"date", true}, {"force", false}});
  if (!p.ok) return 2;
  if (p.operands.size() > 1) {
    std::cerr << "gltool demo: unexpected argument '" << p.operands[1] << "'\n";
    return 2;
  }
  // A missing operand and an empty one are treated alike, so an unset shell variable in quotes is
  // refused with the same message.
  const std::string dir = p.operands.empty() ? "" : p.operands[0];
  qm::DemoOptions options;
  if (p.options.count("date")) options.date = p.options.at("date");
  options.force = p.options.count("force") > 0;
  if (dir.empty()) {
    std::cerr << "gltool demo: give the directory to build the installation in\n";
    return 2;
  }
  // The date the suite would start with: QM_DATE when set, else today.
  if (options.date.empty()) {
    const char* env = std::getenv("QM_DATE");
    // An empty QM_DATE counts as unset. A malformed one is kept, so that the check below can name
    // it in its message.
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

// Runs one of three checks and prints the problems followed by a summary. The exit code is 1 as
// soon as there is one problem, which lets a script rely on it without reading the text.
int CheckCommand(const std::vector<std::string>& args) {
  const Parsed p = ParseCommand("check", args, {{"all", false}});
  if (!p.ok) return 2;
  const bool all = p.options.count("all") != 0;
  // With --all an operand would be ambiguous and is refused; without it exactly one is needed.
  if (all ? !p.operands.empty() : p.operands.size() != 1) {
    std::cerr << "gltool check: give a directory, a client designation or --all\n";
    return 2;
  }
  qm::FileEnv& env = qm::PosixEnv();
  qm::CheckResult result;
  std::string what;
  if (all) {
    result = qm::CheckAllClients(env, qm::InstallationHome());
    what = "the clients of " + qm::InstallationHome();
  } else if (env.IsDirectory(p.operands[0])) {
    // The directory test comes before the designation test, so if the current directory holds a
    // directory named AB, "check AB" checks that directory and not client AB.
    result = qm::CheckDirectory(env, p.operands[0]);
    what = p.operands[0];
  } else if (p.operands[0].size() <= 2 && qm::IsValidDesignationText(p.operands[0])) {
    // The length is tested along with the text, since a designation has at most two characters; a
    // mistyped directory name therefore usually ends in the message below.
    result = qm::CheckClient(env, qm::InstallationHome(), p.operands[0]);
    what = "client " + p.operands[0];
  } else {
    std::cerr << "gltool check: \"" << p.operands[0] << "\" is neither a directory nor a client designation\n";
    return 2;
  }
  for (const qm::FileProblem& problem : result.problems) std::cout << qm::ProblemLine(problem) << "\n";
  const size_t n = result.problems.size();
  // A sample summary is "5 files of client AB checked: 2 problems". It is printed even when
  // nothing is wrong, so the user can see how many files were looked at.
  std::cout << result.filesChecked << " file" << (result.filesChecked == 1 ? "" : "s") << " of " << what
            << " checked: " << (n == 0 ? "all is well" : std::to_string(n) + (n == 1 ? " problem" : " problems"))
            << "\n";
  return n == 0 ? 0 : 1;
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
  const CommandUsage* command = FindCommand(args[0]);
  if (command != nullptr && AsksForHelp(args)) {
    CommandHelp(*command, std::cout);
    return 0;
  }
  try {
    if (args[0] == "dump") return Dump({args.begin() + 1, args.end()});
    if (args[0] == "import-chart") return ImportChartCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-chart") return ExportChartCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-budgets") return ExportBudgetsCommand({args.begin() + 1, args.end()});
    if (args[0] == "check") return CheckCommand({args.begin() + 1, args.end()});
    if (args[0] == "statements") return StatementsCommand({args.begin() + 1, args.end()});
    if (args[0] == "demo") return DemoCommand({args.begin() + 1, args.end()});
    if (args[0] == "import-report") return ImportReportCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-report") return ExportReportCommand({args.begin() + 1, args.end()});
    if (args[0] == "import-bank") return ImportBankCommand({args.begin() + 1, args.end()});
    if (args[0] == "import-bank-profiles") return ImportBankProfilesCommand({args.begin() + 1, args.end()});
    if (args[0] == "export-journal") return ExportJournalCommand({args.begin() + 1, args.end()});
    if (args[0] == "sections") return SectionsCommand({args.begin() + 1, args.end()});
  } catch (const qm::RunTimeError& e) {
    std::cerr << "gltool: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "gltool: unknown command '" << args[0] << "'\n";
  Usage(std::cerr);
  return 2;
}
