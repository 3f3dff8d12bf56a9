// The posting journal "GL2": the month's detail of every amount posted to a
// client's ledger.  Records of 256 bytes, no end marker; journal entries
// are packed one after another into records and never span two.
//
//   JournalRecord: 0-1 BytesUsed (16-bit, the 4 header bytes included),
//                  2-3 EntryCount, 4-253 entries then blanks, 254-255 unused.
//   JournalEntry:  1 byte pair count n, 1 byte source, 24 bytes reference
//                  and description, 6 bytes date MMDDYY, 4 blanks, then n
//                  pairs of a 10-byte account number and an 8-byte MBF
//                  amount: 36 + 18 n bytes, n from 1 to 11.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kJournalRecordLength = 256;
constexpr int kJournalFile = 2;  // the file number the posting programs use
constexpr int kJournalHeaderBytes = 4;
constexpr int kJournalUsable = 254;  // an entry must end before byte 254
constexpr int kEntryHeaderLength = 36;
constexpr int kEntryPairLength = 18;
constexpr int kMaxPostingsPerEntry = 11;

namespace journal_fields {
inline constexpr Field kBytesUsed{"BytesUsed", 0, 2, FieldKind::kInt16};
inline constexpr Field kEntryCount{"EntryCount", 2, 2, FieldKind::kInt16};
inline constexpr Field kEntries{"Entries", 4, 250, FieldKind::kRaw};
inline constexpr Field kUnused{"Unused254", 254, 2, FieldKind::kRaw};
inline constexpr Field kRecordFields[] = {kBytesUsed, kEntryCount, kEntries, kUnused};
}  // namespace journal_fields

inline constexpr RecordFormat kJournalRecordFormat{"JournalRecord", kJournalRecordLength,
                                                   journal_fields::kRecordFields};

// One journal entry under construction: a header and its pairs.
class JournalEntry {
 public:
  // The header: source, the 24 characters of reference and description,
  // the date as MMDDYY.
  JournalEntry(int source, std::string_view text24, std::string_view dateMMDDYY);
  // The header of a batch line: check and payroll lines carry the 4-byte
  // reference and the first 20 characters of the description; others the
  // 24-character description.  `date` is MM/DD/YY.
  static std::string HeaderText(int source, double reference, std::string_view description);
  static std::string CompactDate(std::string_view date);
  // The entry of a batch line, as JournalEntry(source, HeaderText(...),
  // CompactDate(date)) makes it, built again in this entry's own storage:
  // the posting run makes one for every line.
  void ResetForLine(int source, double reference, std::string_view description, std::string_view date);

  // The 35 header bytes (positions 2-36) that decide whether lines merge.
  std::string_view Header() const { return std::string_view(bytes_).substr(1, kEntryHeaderLength - 1); }
  int Pairs() const { return bytes_[0]; }
  bool Full() const { return Pairs() >= kMaxPostingsPerEntry; }
  void AddPair(std::string_view account, double amount);
  const std::string& Bytes() const { return bytes_; }
  int Length() const { return static_cast<int>(bytes_.size()); }

 private:
  std::string bytes_;
};

// What the entries of one journal entry share, as one string: the source,
// the date and, for check and payroll entries, the 4-byte reference (their
// lines' descriptions differ: the vendor or employee on one line, the check
// on another), for the others the 24-byte description.  `entry` holds at
// least the entry's header.
std::string JournalEntryKey(std::string_view entry);

// Appends an entry to the journal open as file f, under the file lock of
// mode 5 (one appender at a time), then back to mode 1.
void AppendJournalEntry(RecordFiles& files, int f, std::string_view entry);

// The entries of a journal record, for tools and tests: each as its bytes.
std::vector<std::string> EntriesOf(const uint8_t* record);

}  // namespace qm
