// A chart of accounts as CSV text, into and out of a ledger file.
//
// The CSV is UTF-8 text with a header row and one account a line:
//
//   Account Number,Account Name,F/S Line,S/D Code,Opening Balance
//   1000,Cash - Operating,1,D,48612.37
//   4000,"Sales, Hardware",50,D,-1200.00
//
// Columns are found by their header names, in any order, compared without
// regard to case, blanks and punctuation ("#" reads as "no"):
//   account number  "Account Number", "Account No", "Account #", "Account",
//                   "Acct", "Acct No", "Number", "No"          (required)
//   account name    "Account Name", "Name", "Description", "Title" (required)
//   F/S line        "F/S Line", "FS Line", "F/S", "FS", "Line",
//                   "Statement Line"                            (required)
//   S/D code        "S/D Code", "S/D", "SD", "SD Code"           (required)
//   opening balance "Opening Balance", "Balance", "Opening", "Amount",
//                   "Beginning Balance"                          (optional)
//
// The text rules, strict so that a file that is not what its writer meant
// is refused rather than half understood: lines end with LF (a carriage
// return anywhere is refused); no line is empty; every line has as many
// fields as the header row; a field is either bare (no quote in it; blanks
// around it dropped) or wholly in double quotes (kept exactly, a quote
// written twice, commas allowed, no line break); no control characters; a
// UTF-8 byte-order mark at the start is skipped.  Texts are converted to the
// code page of the data files (CP437); a character it lacks is refused.
// Amounts are decimals with an optional minus and at most two decimals
// (1234.56, -1234.56, 12); credits are negative; an empty field is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"
#include "qmlib/os/file_env.h"

namespace qm {

// A refused import or export.  The message says what is wrong and, for the
// CSV text, on which line ("line 4: ...").
class ChartError : public std::runtime_error {
 public:
  enum class About { kCsv, kLedger, kOptions };
  ChartError(About about, const std::string& message) : std::runtime_error(message), about_(about) {}
  About about() const { return about_; }

 private:
  About about_;
};

// One account as a chart gives it; texts in CP437 as the ledger stores them.
struct ChartAccount {
  std::string number;  // up to 10 characters
  std::string name;    // up to 30
  std::string fsLine;  // "" or the line 1-99 as written ("5", "05")
  std::string sdCode;  // "" or one character
  int64_t balanceCents = 0;
  int line = 0;  // the CSV line it came from; 0 when it came from elsewhere
};

struct ChartCsv {
  std::vector<ChartAccount> accounts;
  int lines = 0;  // the number of lines read, header included
};

// Reads the CSV text; throws ChartError (kCsv) naming the line.  Only the
// text is checked here; the chart's own rules are ImportChart's.
ChartCsv ParseChartCsv(std::string_view text);

// The CSV text of a chart, as ParseChartCsv reads it back: the header row
// above, then one line per account; a field is quoted when it holds a
// comma or a quote or begins or ends with a blank.
std::string FormatChartCsv(std::span<const ChartAccount> accounts);

struct ImportOptions {
  // The company name (CP437) of a ledger built new; nullopt gives the name
  // a chart started from scratch carries, "Change Master File Data".
  std::optional<std::string> company;
  // Empty slots left at the end of a ledger built new, or of one that has
  // to grow.
  int spareSlots = 10;
};

// The header of a ledger built new: blanks and zero bytes with the company
// name (followed by "*" when it fits in the 30 characters; nullopt gives
// "Change Master File Data" as a chart started from scratch has it), the
// fiscal year-end month 12, the first income-statement line "50" and the
// last record in use.  Throws ChartError (kOptions) for a name that is
// empty or longer than 30 characters.
LedgerHeader NewLedgerHeader(const std::optional<std::string>& company, int lastRecordInUse);

// The bytes of the ledger `existing` (128-byte records; empty for none)
// with the accounts added, or throws ChartError.
//
// A new ledger gets NewLedgerHeader, the accounts and `spareSlots` empty
// slots; an account record is blanks and zero bytes with Status 1, its
// number, name, F/S line (right-aligned in its two characters), S/D code,
// and the opening balance as Balance and UnclosedBalance (PeriodActivity
// and the extra amounts 0).  An existing ledger keeps its
// header and every account record byte for byte; the new accounts are
// sorted in by account number (10 bytes, blank-padded, byte order) and the
// records after them keep their bytes.  The file keeps its record count,
// its empty slots taking the new accounts; only when they do not suffice
// does it grow, to the accounts plus `spareSlots` empty slots.
//
// Refused: an account number that is empty, longer than 10 characters, or
// already in the ledger or earlier in the list; a name longer than 30
// characters; an F/S line that is not blank or 1-99; an S/D code of more
// than one character; new opening balances that do not sum to 0; a ledger
// whose length is not whole records, whose accounts are out of order or
// that holds an account after an empty slot.
std::vector<uint8_t> ImportChart(std::span<const uint8_t> existing, std::span<const ChartAccount> accounts,
                                 const ImportOptions& options);

// The accounts in use (records 2..L) of a ledger's bytes, each with its
// current balance rounded to cents.  The three placeholder accounts of a
// chart started from scratch (number "9999", name ">>>Delete this
// account<<<") are left out: they are not accounts of the chart, and they
// share one number.  Throws ChartError (kLedger) when the bytes hold no
// record.
std::vector<ChartAccount> ExportChart(std::span<const uint8_t> ledger);

struct ImportSummary {
  bool created = false;  // the ledger was missing or empty
  int added = 0;         // accounts added
  int accounts = 0;      // accounts in the chart now
  int records = 0;       // records in the file now
};

// `gltool import-chart`: reads the CSV file (host path; "-" reads
// `standardInput`), builds the new ledger in memory and replaces the ledger
// file atomically (temporary file, sync, rename).  A refusal throws
// ChartError and leaves every file as it was.
ImportSummary ImportChartFile(FileEnv& env, const std::string& ledgerPath, const std::string& csvPath,
                              const ImportOptions& options, std::string_view standardInput = {});

// `gltool export-chart`: the CSV text of a ledger file.
std::string ExportChartFile(FileEnv& env, const std::string& ledgerPath);

// One line of CSV text split into its fields (UTF-8 as read) by the text
// rules above; throws ChartError (kCsv) naming `line`.  Other CSV formats of
// the tools read their lines through it.
std::vector<std::string> SplitCsvLine(std::string_view text, int line);

}  // namespace qm
