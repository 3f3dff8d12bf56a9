// `gltool export-journal`: the posting journal as a plain-text accounting
// journal, so that its postings can be checked or reported by other tools:
// ledger-cli and hledger (the default format) or beancount.
//
// Each run of consecutive journal entries of one entry becomes one
// transaction, grouped as the posting groups a batch's lines and as `gltool
// check` reads them: the same source and date, and the same reference for
// check and payroll entries (a check's vendor line and its cash line differ
// in their descriptions), the same description for the others.  A batch's
// journal entry of more than 11 lines is kept in the journal as several
// entries of at most 11 pairs, and is one transaction again here.  The
// transaction takes its first entry's description.  The
// transaction is dated from the entry's MMDDYY (years 50-99 are 19xx, 00-49
// 20xx), carries the check or payroll reference as its code, and has one
// real posting per pair, on the account named by its number and its ledger
// name ("6100 Rent Expense").  A transaction whose pairs do not sum to zero
// (to the cent) gets the difference on the account "Unbalanced" and a
// warning, so the file always reads and the fault is never silent.
//
// Beancount account names are ROOT:A<number>-<name>, the name's letters and
// digits joined by dashes ("Assets:A1000-Cash-Operating"); the root comes
// from the account's F/S line F and the ledger header's first
// income-statement line I:
//   F < I:   Assets when F < 20, Liabilities when F < 40, else Equity
//   F >= I:  Income when F < I + 10, else Expenses
// or from a mapping file whose lines read "FIRST-LAST ROOT" (or "LINE
// ROOT"), '#' starting a comment; the first range holding F wins, and an
// F/S line no range holds falls back to the rule.  These are the F/S
// sections (fs_sections.h): without a file of its own the export takes the
// installation's section file, as the standard statements do.  The
// ledger-cli form declares each account with the type of its root
// ("account 1000 Cash  ; type: A"; L, E, R for income, X for expenses), so
// that `hledger bs` and `hledger is` report them.
//
// With the opening balances asked for, the first transaction holds every
// account's balance before the period (its balance less its period
// activity), dated the first of the period, so the balances a tool reports
// are the ledger's and not only the period's activity.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "formats/fs_sections.h"
#include "qmlib/os/file_env.h"
#include "records/record_file.h"

namespace qm {

enum class JournalFormat { kLedger, kBeancount };

struct ExportAccount {
  std::string name;  // UTF-8, trimmed
  int fsLine = 0;
  int64_t openingCents = 0;  // the balance less the period activity
};

struct JournalExportOptions {
  JournalFormat format = JournalFormat::kLedger;
  std::map<std::string, ExportAccount> chart;  // by trimmed account number
  std::vector<std::string> chartOrder;         // the chart's numbers in ledger order
  int firstIncomeStatementLine = 50;
  FsSectionRules sections;  // the account roots are the F/S sections
  // YYYY-MM-DD, the first of the period: write the chart's opening
  // balances as the first transaction, dated so ("": none).
  std::string openingDate;
};

struct JournalExportResult {
  int transactions = 0;
  std::vector<std::string> warnings;  // one line each, for standard error
};

// Writes every entry of the journal open as file f.  Records whose counts
// are damaged are read only as far as their entries fit.
JournalExportResult ExportJournal(RecordFiles& files, int f, const JournalExportOptions& options, std::ostream& out);

// The chart (names, F/S lines) and first income-statement line of the
// ledger open as file f, for the options.
void ReadExportChart(RecordFiles& files, int f, JournalExportOptions& options);

// The rules of the account roots: the section file `rootsFile` when one is
// named (std::runtime_error naming the line that does not read), else the
// installation's at host directory `home` (FSSECT.TXT in its system path;
// RunTimeError 203 when it is damaged), else the rule alone.
FsSectionRules ExportSectionRules(FileEnv& env, const std::string& home, const std::string& rootsFile);

// The beancount root of an account on F/S line `fsLine`: its F/S section's
// name (fs_sections.h).
std::string BeancountRoot(int fsLine, const JournalExportOptions& options);

// The first of the period of a journal named C<designation><MMYY>.GL2
// (in any case, with or without its directory) as YYYY-MM-DD; "" for
// another name.
std::string PeriodStartOfJournal(const std::string& path);

}  // namespace qm
