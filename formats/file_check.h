// What can be wrong with a client's data files, found before any work
// starts on them.
//
// The programs check each file as they open it (the frame's open hook, or
// the reader of the file) and show what they find in the error dialog;
// `gltool check` runs the same checks and more over a client's whole set of
// files and the installation's.  A problem names the file, the record
// (numbered from 1 as the programs number them; 0 for the file as a whole)
// and what is wrong, in words a user can act on.
//
// Every file:        a size that is a whole number of records (a partial
//                    last record is never read, so an account or a client
//                    would silently go missing).
// Amounts (MBF):     an exponent that makes the amount 1e14 or more in
//                    size: no amount this system keeps reaches it, so the
//                    bytes are damage (eight 0xFF bytes read as -1.7e38).
// Ledger (GL1):      account numbers from record 2 on in ascending order
//                    (repeats allowed), then only empty slots (status 0,
//                    number ten bytes 255) to the end; amounts plausible.
// Client control:    designations sorted, valid (two letters/digits) or
//                    the blank placeholder of record 1 or a deleted slot.
// Batch (GL6):       an end-marker record after the lines; each line's
//                    source 1-7, posted flag Y, N or R, amount and reference
//                    plausible.
// Journal (GL2):     each record's byte count and entry count agree with
//                    the entries packed in it, each entry has 1-11 pairs
//                    whose amounts are plausible.
// F/S lines (GL3):   the size only.
// Closing (GL7):     every record as ClosingSlotDamage (formats/closing_file.h)
//                    says.
// Budgets (GL9):     as FindBudgetDamage (formats/budget_file.h) says: the
//                    records in order, markers at the end, amounts plausible.
// Report (GL5):      every record's page 1-25, level 0-15, in-use byte "Y",
//                    "N", blank or 0, the keys in ascending order, amounts
//                    plausible.
// Field file:        FIELDING.GL5: the end marker after the field records,
//                    every print position 0-132, every picture printable.
// Change log (GLC):  every record's action A, C or D, its period MMYY and
//                    its date MM/DD/YY (or blank).
// Entities:          CONSOL.GL4: from record 2 the entities 50-99 in
//                    ascending order, then only free records (32001); each
//                    entity at most 20 members of 0-100 per cent.
// Configuration:     QM.SYS or QMnn.SYS: 0 bytes (the installation is to
//                    run) or two records; the paths, the default
//                    designation and the printer device printable text,
//                    the log-off message at most 80 characters.
//
// The deeper checks of `gltool check` (the chart in balance, every journal
// entry balanced, no pending posting log) are below too, over the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct FileProblem {
  std::string file;  // as named to the user (the DOS name, or a host path)
  long record = 0;   // 0: the file as a whole
  std::string what;
};

// "CAB0387.GL1 record 57: ..." (no record for the file as a whole).
std::string ProblemLine(const FileProblem& problem);

enum class CheckedFile {
  kLedger,
  kClientControl,
  kBatch,
  kJournal,
  kFsLines,
  kClosing,
  kBudget,
  kReport,
  kFieldFile,
  kChangeLog,
  kEntities,
  kConfig,
};

// The kind of a data file by its name (no directory, any case); nullopt
// for files these checks do not know.
std::optional<CheckedFile> CheckedFileKind(std::string_view name);
int CheckedRecordLength(CheckedFile kind);

// A text as the user reads it in a message: printable bytes quoted
// (trailing blanks left off), others as hex.
std::string ShownText(const uint8_t* p, int width);

// The first problem as one line for a dialog, without the file's name:
// "record 57: ..." and, when there are more, a pointer to gltool check.
std::string DamageSummary(const std::vector<FileProblem>& problems);

// An amount no file of this system holds (see above).
bool ImplausibleMbfDouble(const uint8_t* mbf);
bool ImplausibleMbfSingle(const uint8_t* mbf);

// The problems of a file of this kind holding `bytes`, at most `limit` of
// them (a file damaged throughout says so without a line per record).
// `gaps` also reports empty slots between a ledger's accounts (gltool
// check); the programs leave it off, as they pass over such a slot and the
// month start closes it up.
std::vector<FileProblem> CheckDataFile(CheckedFile kind, std::string_view file, std::span<const uint8_t> bytes,
                                       size_t limit = 50, bool gaps = true);

// The deeper checks.  The sum of the balances of a ledger's accounts in use
// (the chart is in balance when it is within 0.005 of zero).
double LedgerBalanceSum(std::span<const uint8_t> ledger);
// Journal entries that do not balance: the entries of the same source and
// date and, for checks and payroll, the same reference (a check's
// distribution lines and its cash line carry different descriptions), else
// the same description, are one journal entry wherever they stand (an
// entry of more than 11 pairs continues in the next one; on a network a
// posting completed after a stop may have other entries between its
// halves); each must sum to zero within 0.005.
std::vector<FileProblem> CheckJournalBalance(std::string_view file, std::span<const uint8_t> journal,
                                             size_t limit = 50);

}  // namespace qm
