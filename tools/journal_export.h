// `gltool export-journal`: the posting journal as a plain-text accounting
// journal, so that its postings can be checked or reported by other tools:
// ledger-cli and hledger (the default format) or beancount.
//
// Each run of consecutive journal entries with the same header (source,
// reference and description, date) becomes one transaction: a batch's
// journal entry of more than 11 lines is kept in the journal as several
// entries of at most 11 pairs, and is one transaction again here.  The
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
// F/S line no range holds falls back to the rule.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "records/record_file.h"

namespace qm {

enum class JournalFormat { kLedger, kBeancount };

struct ExportAccount {
  std::string name;  // UTF-8, trimmed
  int fsLine = 0;
};

// An F/S line range and the beancount root its accounts go to.
struct RootRange {
  int first = 0, last = 0;
  std::string root;  // Assets, Liabilities, Equity, Income or Expenses
};

struct JournalExportOptions {
  JournalFormat format = JournalFormat::kLedger;
  std::map<std::string, ExportAccount> chart;  // by trimmed account number
  int firstIncomeStatementLine = 50;
  std::vector<RootRange> roots;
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

// Parses a root mapping file; throws std::runtime_error naming the line.
std::vector<RootRange> ParseRootMapping(const std::string& text);

// The beancount root of an account on F/S line `fsLine`.
std::string BeancountRoot(int fsLine, const JournalExportOptions& options);

}  // namespace qm
