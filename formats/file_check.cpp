/*
 * Looks for damage in the raw bytes of the data files and describes each problem by file and
 * record number. CheckedFileKind derives the kind from a file name, and CheckDataFile sends the
 * bytes to the check for that kind, which adds its findings to a Collector until the limit is
 * reached. The checks for ledger, client control, batch and journal are here; other kinds have
 * theirs elsewhere. LedgerBalanceSum and CheckJournalBalance look at totals instead and report no
 * faults of structure, so they belong beside CheckDataFile, not in its place.
 */
#include "formats/file_check.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/check_collector.h"
#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/fs_line_file.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "formats/report_file.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/services/library.h"
#include "records/binary_fields.h"
#include "records/byte_text.h"
#include "records/mbf.h"
#include "records/record_file.h"

namespace qm {
namespace file_checks {

// p must point at a full number, 4 bytes for a single and 8 for a double. The exponent is the last
// byte of either, which is why p[3] or p[7] goes into the message.
void Collector::Amount(long record, const uint8_t* p, std::string_view field, bool single) {
  if (single ? ImplausibleMbfSingle(p) : ImplausibleMbfDouble(p))
    Add(record, std::string(field) + " " + Hex(p, single ? 4 : 8) + " is not an amount (MBF exponent " +
                    std::to_string(p[single ? 3 : 7]) + ")");
}

// Returns how many complete records there are and reports an incomplete one at the end, which the
// callers then leave unread. With records of 50 bytes, a file of 120 has 2 whole ones and 20 bytes
// over, so record 3 is reported as 30 bytes short.
size_t WholeRecords(Collector& c, std::span<const uint8_t> bytes, int length) {
  const size_t whole = bytes.size() / static_cast<size_t>(length);
  const size_t rest = bytes.size() % static_cast<size_t>(length);
  if (rest != 0)
    c.Add(static_cast<long>(whole + 1), "the file ends " + std::to_string(static_cast<size_t>(length) - rest) +
                                            " bytes short of a whole record of " + std::to_string(length) + " bytes (" +
                                            std::to_string(bytes.size()) + " bytes in all)");
  return whole;
}

namespace {
bool IsMarker(const uint8_t* record) { return record[0] == kEndMarkerByte && record[1] == kEndMarkerByte; }
}  // namespace

// Gives the number of records to check as lines. Three records with the marker last give 2;
// without a marker the problem is added and all 3 count, so the last one is still checked. An
// empty file gives 0 and no problem. Only the last whole record is looked at, so a marker further
// up counts as a line.
size_t LinesBeforeMarker(Collector& c, std::span<const uint8_t> bytes, int length, size_t whole) {
  if (whole == 0) return 0;
  if (IsMarker(bytes.data() + (whole - 1) * static_cast<size_t>(length))) return whole - 1;
  c.Add(static_cast<long>(whole), "the last record is not the end marker (253, 253): the file was cut short");
  return whole;
}

}  // namespace file_checks

namespace {

using namespace file_checks;

// An amount of this size or more, of either sign, is taken for damage.
constexpr double kLargestAmount = 1e14;

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // The length is compared first: for a name shorter than the ending the subtraction would wrap
  // round.
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// A check or payroll reference (an MBF single) as the user reads it; one
// that is no whole number of a reasonable size as its bytes.
std::string Reference(const uint8_t* mbf) {
  const double v = DecodeMbfSingle(mbf);
  // The range is tested before the cast, so the value fits a long even where that has 32 bits.
  // 1024 is shown as "1024", while 10.5 or a negative number is shown as its four bytes.
  if (v >= 0 && v < 1e9 && v == std::floor(v)) return std::to_string(static_cast<long>(v));
  return Hex(mbf, 4);
}

bool IsEmptyKey(const uint8_t* key) {
  for (int k = 0; k < kAccountNumberLength; ++k)
    if (key[k] != 255) return false;
  return true;
}

// A record of status 0 that keeps its number (an account taken out of use
// in place) keeps its place in the order; the binary search still finds
// every account.  Repeats are no fault (a new ledger holds three
// placeholder accounts 9999).  Empty slots (number ten bytes 255) come
// after them all.
void CheckLedger(Collector& c, std::span<const uint8_t> bytes, bool gaps) {
  namespace lf = ledger_fields;
  const size_t count = WholeRecords(c, bytes, kLedgerRecordLength);
  const uint8_t* previous = nullptr;
  long emptyFrom = 0;
  // Accounts start at record 2; record 1 is not checked as one. LedgerBalanceSum starts at the
  // same place.
  for (size_t r = 2; r <= count && !c.Full(); ++r) {
    const uint8_t* rec = bytes.data() + (r - 1) * kLedgerRecordLength;
    const long n = static_cast<long>(r);
    const uint8_t* key = rec + lf::kAccountNumber.offset;
    if (IsEmptyKey(key)) {
      if (emptyFrom == 0) emptyFrom = n;
      if (rec[0] != 0) c.Add(n, "an empty slot (number ten bytes 255) with status " + std::to_string(rec[0]));
      // An empty slot does not become `previous`, so the accounts on either side of a gap are
      // still compared with each other.
      continue;
    }
    if (emptyFrom != 0 && gaps) {
      c.Add(n, "account " + ShownText(key, kAccountNumberLength) + " after the empty slot at record " +
                   std::to_string(emptyFrom) + ": the accounts have a gap");
      // Forgetting the slot makes one gap give one problem, at the first account after it, instead
      // of one for every account that follows.
      emptyFrom = 0;
    }
    // Bytes are compared as unsigned values, and only a larger predecessor is a fault, so equal
    // numbers pass.
    if (previous != nullptr && std::memcmp(previous, key, kAccountNumberLength) > 0)
      c.Add(n, "account " + ShownText(key, kAccountNumberLength) + " is out of order after " +
                   ShownText(previous, kAccountNumberLength));
    // Moves on even after a fault, so each account is compared with its direct neighbour: 100,
    // 900, 200, 300 gives one problem, at 200.
    previous = key;
    for (const Field* field :
         {&lf::kPeriodActivity, &lf::kBalance, &lf::kUnclosedBalance, &lf::kExtraAmount1, &lf::kExtraAmount2})
      c.Amount(n, rec + field->offset, field->name);
  }
}

void CheckClientControl(Collector& c, std::span<const uint8_t> bytes) {
  const size_t count = WholeRecords(c, bytes, kClientRecordLength);
  std::string previous;
  bool deletedSeen = false;
  for (size_t r = 1; r <= count && !c.Full(); ++r) {
    const uint8_t* rec = bytes.data() + (r - 1) * kClientRecordLength;
    const long n = static_cast<long>(r);
    const std::string designation(reinterpret_cast<const char*>(rec), 2);
    // Two bytes of 255 mark a deleted slot. The flag stays set, so every valid client after it is
    // reported, not just the first.
    if (rec[0] == 255 && rec[1] == 255) {
      deletedSeen = true;
      continue;
    }
    // A blank designation is accepted in record 1 only, and it takes no part in the order.
    if (designation == "  " && r == 1) continue;
    std::string trimmed = designation;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!IsValidDesignationText(trimmed) || trimmed.size() > 2) {
      c.Add(n, "the designation " + ShownText(rec, 2) + " is not a client designation");
      // Leaves `previous` at the last valid designation, so a damaged one does not make its
      // successor look out of order.
      continue;
    }
    if (deletedSeen) c.Add(n, "client " + trimmed + " after a deleted slot: deleted slots belong at the end");
    // Unlike the ledger, equal neighbours are a fault here. The padded two characters are
    // compared, which puts "A " before "AB".
    if (!previous.empty() && previous >= designation)
      c.Add(n, "client " + trimmed + " is out of order after " + previous);
    previous = designation;
  }
}

void CheckBatch(Collector& c, std::span<const uint8_t> bytes) {
  namespace bf = batch_fields;
  const size_t whole = WholeRecords(c, bytes, kBatchRecordLength);
  // The end marker is left out of the lines, as its bytes would otherwise be judged as a source, a
  // flag and amounts.
  const size_t lines = LinesBeforeMarker(c, bytes, kBatchRecordLength, whole);
  for (size_t r = 1; r <= lines && !c.Full(); ++r) {
    const uint8_t* rec = bytes.data() + (r - 1) * kBatchRecordLength;
    const long n = static_cast<long>(r);
    const auto line = [r] { return "batch line " + std::to_string(r) + ": "; };
    // The four tests on a line are independent, so a line that is wrong throughout gives four
    // problems.
    const int source = rec[bf::kSource.offset];
    if (source < kSourceCheck || source > kSourceUnnamed)
      c.Add(n, line() + "the source " + std::to_string(source) + " is none of 1-7");
    const uint8_t posted = rec[bf::kPosted.offset];
    if (posted != 'Y' && posted != 'N' && posted != 'R')
      c.Add(n, line() + "the posted flag " + ShownText(&posted, 1) + " is none of Y, N and R");
    if (ImplausibleMbfDouble(rec + bf::kAmount.offset))
      c.Add(n, line() + "the amount " + Hex(rec + bf::kAmount.offset, 8) + " is not an amount (MBF exponent " +
                   std::to_string(rec[bf::kAmount.offset + 7]) + ")");
    if (ImplausibleMbfSingle(rec + bf::kReference.offset))
      c.Add(n, line() + "the reference " + Hex(rec + bf::kReference.offset, 4) + " is not a number it can hold");
  }
}

// Walks the entries of one journal record; false (and the problem) when
// its counts do not agree with what it holds.
template <typename Visit>
bool WalkJournalRecord(Collector* c, long n, const uint8_t* rec, Visit visit) {
  // The byte count includes the record's own header. A record without entries therefore has the
  // count 4, and the loop below does not run. A null collector makes the walk silent; the result
  // still tells whether the counts agree.
  const int used = GetInt16(rec + journal_fields::kBytesUsed.offset);
  const int count = GetInt16(rec + journal_fields::kEntryCount.offset);
  auto bad = [&](const std::string& what) {
    if (c != nullptr) c->Add(n, what);
    return false;
  };
  if (used < kJournalHeaderBytes || used > kJournalUsable)
    return bad("the byte count " + std::to_string(used) + " is outside 4-254");
  int at = kJournalHeaderBytes;
  int k = 0;
  for (; at < used; ++k) {
    const int pairs = rec[at];
    const int length = kEntryHeaderLength + kEntryPairLength * pairs;
    // An entry is a header, whose first byte is the number of pairs, followed by that many pairs
    // of account number and amount. The number of pairs is tested before the length is used to
    // move on.
    if (pairs < 1 || pairs > kMaxPostingsPerEntry)
      return bad("entry " + std::to_string(k + 1) + " has " + std::to_string(pairs) + " pairs (1-11)");
    // Tested before the visit, so a visitor is handed only entries that lie wholly within the
    // bytes in use.
    if (at + length > used)
      return bad("entry " + std::to_string(k + 1) + " runs past the record's byte count " + std::to_string(used));
    visit(rec + at, pairs);
    at += length;
  }
  // By now every entry has been visited: a visitor that adds up amounts keeps what it took from a
  // record that turns out to be faulty here or at a later entry.
  if (k != count)
    return bad("the entry count " + std::to_string(count) + " does not match the " + std::to_string(k) +
               " entries the record holds");
  return true;
}

void CheckJournal(Collector& c, std::span<const uint8_t> bytes) {
  const size_t count = WholeRecords(c, bytes, kJournalRecordLength);
  for (size_t r = 1; r <= count && !c.Full(); ++r) {
    const long n = static_cast<long>(r);
    WalkJournalRecord(&c, n, bytes.data() + (r - 1) * kJournalRecordLength, [&](const uint8_t* entry, int pairs) {
      for (int p = 0; p < pairs; ++p)
        c.Amount(n, entry + kEntryHeaderLength + p * kEntryPairLength + kAccountNumberLength, "a posted amount");
    });
  }
}

}  // namespace

// A single byte outside 32-126 turns the whole field into hex, so control characters cannot reach
// a message and the reader sees exactly what is stored.
std::string ShownText(const uint8_t* p, int width) {
  for (int k = 0; k < width; ++k)
    if (p[k] < 32 || p[k] >= 127) return Hex(p, width);
  return "\"" + GetTrimmedText(p, static_cast<size_t>(width)) + "\"";
}

// Boils a list down to its first problem, with a hint when there are others. A record number of 0
// stands for the file as a whole and is not shown; no problems give an empty text.
std::string DamageSummary(const std::vector<FileProblem>& problems) {
  if (problems.empty()) return "";
  const FileProblem& first = problems.front();
  std::string what = first.record > 0 ? "record " + std::to_string(first.record) + ": " : std::string();
  what += first.what;
  if (problems.size() > 1) what += " (and more: gltool check lists them all)";
  return what;
}

// Gives for example "X.GL2 record 3: " and then the problem, or "X.GL2: " when it has no record
// number.
std::string ProblemLine(const FileProblem& problem) {
  std::string line = problem.file;
  if (problem.record > 0) line += " record " + std::to_string(problem.record);
  return line + ": " + problem.what;
}

std::optional<CheckedFile> CheckedFileKind(std::string_view name) {
  const size_t slash = name.find_last_of("\\:/");
  // Cuts off drive and directories, in DOS or host notation, so that the comparisons below see the
  // bare name.
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (EndsWithNoCase(name, ".GL1")) return CheckedFile::kLedger;
  if (EndsWithNoCase(name, ".GL0")) return CheckedFile::kClientControl;
  if (EndsWithNoCase(name, ".GL6")) return CheckedFile::kBatch;
  if (EndsWithNoCase(name, ".GL2")) return CheckedFile::kJournal;
  if (EndsWithNoCase(name, ".GL3")) return CheckedFile::kFsLines;
  if (EndsWithNoCase(name, ".GL7")) return CheckedFile::kClosing;
  if (EndsWithNoCase(name, ".GL9")) return CheckedFile::kBudget;
  // Has to come before the general .GL5 test further down, which would take the field file for a
  // report.
  if (EqualNoCase(name, kFieldFileName)) return CheckedFile::kFieldFile;
  // The consolidation's work file is a ledger in the making under a name
  // of its own, made empty before each use: nothing to check.
  if (EqualNoCase(name, "WORKFILE.GL5")) return std::nullopt;
  if (EndsWithNoCase(name, ".GL5")) return CheckedFile::kReport;
  if (EndsWithNoCase(name, ".GLC")) return CheckedFile::kChangeLog;
  if (EqualNoCase(name, "CONSOL.GL4")) return CheckedFile::kEntities;
  if (EqualNoCase(name, kStandardConfigName)) return CheckedFile::kConfig;
  // The length is tested first, so the characters at 2 and 3 exist. The cast keeps a character
  // above 127 from reaching isdigit as a negative number, which is undefined. QM05.SYS matches,
  // QM5.SYS does not.
  if (name.size() == 8 && EqualNoCase(name.substr(0, 2), "QM") && EndsWithNoCase(name, ".SYS") &&
      std::isdigit(static_cast<unsigned char>(name[2])) && std::isdigit(static_cast<unsigned char>(name[3])))
    return CheckedFile::kConfig;
  return std::nullopt;
}

int CheckedRecordLength(CheckedFile kind) {
  // Without a default label a compiler can warn when a new kind has no case here.
  switch (kind) {
    case CheckedFile::kLedger:
      return kLedgerRecordLength;
    case CheckedFile::kClientControl:
      return kClientRecordLength;
    case CheckedFile::kBatch:
      return kBatchRecordLength;
    case CheckedFile::kJournal:
      return kJournalRecordLength;
    case CheckedFile::kFsLines:
      return kFsLineRecordLength;
    case CheckedFile::kClosing:
      return kClosingRecordLength;
    case CheckedFile::kBudget:
      return kBudgetRecordLength;
    case CheckedFile::kReport:
      return kReportLineRecordLength;
    case CheckedFile::kFieldFile:
      return kFieldRecordLength;
    case CheckedFile::kChangeLog:
      return kChangeLogRecordLength;
    case CheckedFile::kEntities:
      return kEntityFileRecordLength;
    case CheckedFile::kConfig:
      return kConfigRecordLength;
  }
  // Reached only with a value that is none of the kinds; a length of 1 keeps a division by it
  // defined.
  return 1;
}

// An MBF number is below 2^(exponent byte - 128): one of exponent 174 or
// less is below 2^46 and so below the largest amount, without decoding it.
constexpr int kSmallExponent = 128 + 46;
// 2^46 is about 7.04e13. If the largest amount were lowered to that or less, the shortcut would
// let too large numbers through, and this stops the build.
static_assert(static_cast<double>(uint64_t{1} << (kSmallExponent - 128)) < kLargestAmount);

bool ImplausibleMbfDouble(const uint8_t* mbf) {
  if (mbf[7] <= kSmallExponent) return false;  // zero (whatever the other bytes) or well within range
  // Only exponents from 175 get here. At 175 the size lies from 2^46 up to 2^47, about 1.41e14, so
  // the limit of 1e14 falls inside and the number must be decoded.
  return std::fabs(DecodeMbfDouble(mbf)) >= kLargestAmount;
}

bool ImplausibleMbfSingle(const uint8_t* mbf) {
  // The same bound holds for a single, whose exponent is in byte 3.
  if (mbf[3] <= kSmallExponent) return false;
  return std::fabs(DecodeMbfSingle(mbf)) >= kLargestAmount;
}

// `file` serves only to name the file in the problems; the bytes are passed in. `gaps` matters for
// a ledger alone: when false, accounts after an empty slot are accepted.
std::vector<FileProblem> CheckDataFile(CheckedFile kind, std::string_view file, std::span<const uint8_t> bytes,
                                       size_t limit, bool gaps) {
  Collector c(file, limit);
  switch (kind) {
    case CheckedFile::kLedger:
      CheckLedger(c, bytes, gaps);
      break;
    case CheckedFile::kClientControl:
      CheckClientControl(c, bytes);
      break;
    case CheckedFile::kBatch:
      CheckBatch(c, bytes);
      break;
    case CheckedFile::kJournal:
      CheckJournal(c, bytes);
      break;
    case CheckedFile::kFsLines: {
      const size_t whole = WholeRecords(c, bytes, kFsLineRecordLength);
      // For these lines only the length and the marker are checked, so the returned count is not
      // needed.
      LinesBeforeMarker(c, bytes, kFsLineRecordLength, whole);
      break;
    }
    case CheckedFile::kClosing:
      CheckClosingFile(c, bytes);
      break;
    case CheckedFile::kBudget:
      CheckBudgetFile(c, bytes);
      break;
    case CheckedFile::kReport:
      CheckReportFile(c, bytes);
      break;
    case CheckedFile::kFieldFile:
      CheckFieldFile(c, bytes);
      break;
    case CheckedFile::kChangeLog:
      CheckChangeLog(c, bytes);
      break;
    case CheckedFile::kEntities:
      CheckEntityFile(c, bytes);
      break;
    case CheckedFile::kConfig:
      CheckConfigFile(c, bytes);
      break;
  }
  return c.Take();
}

// Adds the balances of the records whose status is not 0. An incomplete record at the end drops
// out by the division, and no amount is tested for plausibility, so a damaged one goes into the
// sum.
double LedgerBalanceSum(std::span<const uint8_t> ledger) {
  double sum = 0;
  const size_t count = ledger.size() / kLedgerRecordLength;
  for (size_t r = 2; r <= count; ++r) {
    const uint8_t* rec = ledger.data() + (r - 1) * kLedgerRecordLength;
    if (rec[0] != 0) sum += DecodeMbfDouble(rec + ledger_fields::kBalance.offset);
  }
  return sum;
}

std::vector<FileProblem> CheckJournalBalance(std::string_view file, std::span<const uint8_t> journal, size_t limit) {
  // The entries of one journal entry need not stand together: on a network
  // another workstation's posting may append its entries between the two
  // halves of an entry whose run stopped and was completed.  So each entry
  // key is summed over the whole journal and reported where it first
  // stands.
  struct Entry {
    long startRecord = 0;
    std::string shown;
    double sum = 0;
  };
  // Kept in the order of first appearance, which is the order of the report; the map holds
  // positions, not pointers, as the vector moves its elements when it grows.
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> byKey;
  const size_t count = journal.size() / kJournalRecordLength;
  for (size_t r = 1; r <= count; ++r) {
    const long n = static_cast<long>(r);
    WalkJournalRecord(
        nullptr, n, journal.data() + (r - 1) * kJournalRecordLength, [&](const uint8_t* entry, int pairs) {
          const int source = entry[1];
          const bool referenced = source == kSourceCheck || source == kSourcePayroll;
          const char* header = reinterpret_cast<const char*>(entry) + 1;
          // The current size is the position a new entry will get. For a key already known nothing
          // is inserted and `at` leads to the earlier entry.
          const auto [at, added] = byKey.try_emplace(
              JournalEntryKey(std::string_view(reinterpret_cast<const char*>(entry), kEntryHeaderLength)),
              entries.size());
          if (added) {
            Entry e;
            e.startRecord = n;
            // For checks and payroll the bytes after the source hold a number as an MBF single;
            // for other sources 24 bytes are shown as text.
            e.shown = referenced ? "of check/payroll reference " + Reference(entry + 2) : ShownText(entry + 2, 24);
            e.shown += " of " + std::string(header + 25, 6);
            entries.push_back(std::move(e));
          }
          // Taken only after the push_back, which may move the elements and leave an earlier
          // reference dangling.
          Entry& e = entries[at->second];
          for (int p = 0; p < pairs; ++p)
            e.sum += DecodeMbfDouble(entry + kEntryHeaderLength + p * kEntryPairLength + kAccountNumberLength);
        });
  }
  Collector c(file, limit);
  for (const Entry& e : entries) {
    if (c.Full()) break;
    // Cents have no exact binary form, so a sum below half a cent counts as balanced; a difference
    // of 0.01 is reported.
    if (std::fabs(e.sum) < 0.005) continue;
    // An MBF number is below 2^127, about 1.7e38, so even a sum of damaged amounts needs some 40
    // digits and fits.
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.2f", e.sum);
    c.Add(e.startRecord, "the journal entry " + e.shown + " is out of balance by " + amount);
  }
  return c.Take();
}

}  // namespace qm
