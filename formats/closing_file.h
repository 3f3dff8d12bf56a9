// The closing-entry file "GL7": a client's recurring closing entries and the
// reversing entries made from them.  One file per client (the name carries
// no period, so it goes on from month to month), records of 256 bytes
// numbered from 1, no end marker; the record count is the file size / 256.
//
// Entry n (1-100) lives in record 2n + 1; the reversing entry made from it
// in record 2n; record 1 never holds an entry.  A slot is in use exactly
// when its EntryType is "C" (does not reverse) or "R" (reverses in the
// following period); a record past the end of the file or with any other
// EntryType ("X") is free.
//
//   ClosingEntryRecord:
//     0   2  UsedLength       16-bit, 36 + 18 * LineCount in use, else 0
//     2   2  NotYetPosted     16-bit, 1 = still to post this period
//     4   1  LineCount        byte, 0 to 11
//     5   1  TransactionType  byte, the journal source: 6 ("CE")
//     6  24  Description      "C/E" + entry number + ":" in 8 places, then
//                             up to 16 characters of the user's
//    30   6  LastDate         MMDDYY of the last save or posting
//    36 + 18(i-1)  10  LineAccount<i>  i = 1..11
//    46 + 18(i-1)   8  LineAmount<i>   MBF double, debit positive
//   234  20  (no field)
//   254   1  EntryType        "C", "R" or "X"
//   255   1  Period           "M" monthly, "A" annual (at the fiscal
//                             year-end), "X" in free slots
//
// Bytes 4-253 are the body; a new entry clears it to blanks and writes every
// line after its last one as an empty line (blank account, amount 0).
//
// Life of entry n: added with NotYetPosted 1; posting sets it to 0 and
// LastDate to the posting date; the month start re-arms every entry in use
// (NotYetPosted 1) and writes, for an "R" entry, record 2n as the copy with
// each of its lines' amounts negated; posting the reversing entries marks
// record 2n posted the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_file.h"
#include "records/record_format.h"
#include "records/record_transaction.h"

namespace qm {

constexpr int kClosingRecordLength = 256;
constexpr int kClosingFile = 3;  // the file number QLG423 and QLG421 open it as
constexpr int kMaxClosingEntry = 100;
constexpr int kClosingLines = 11;
constexpr int kClosingLineLength = 18;
constexpr int kClosingLineArea = 36;  // offset of line 1
constexpr int kClosingSource = 6;     // "CE" among the journal sources
// An entry balances, and a line counts as zero, below this.
constexpr double kClosingTolerance = 0.008;

namespace closing_fields {
inline constexpr Field kUsedLength{"UsedLength", 0, 2, FieldKind::kInt16};
inline constexpr Field kNotYetPosted{"NotYetPosted", 2, 2, FieldKind::kInt16};
inline constexpr Field kLineCount{"LineCount", 4, 1, FieldKind::kByte};
inline constexpr Field kTransactionType{"TransactionType", 5, 1, FieldKind::kByte};
inline constexpr Field kDescription{"Description", 6, 24, FieldKind::kText};
inline constexpr Field kLastDate{"LastDate", 30, 6, FieldKind::kText};

constexpr Field LineAccountField(std::string_view name, int i) {
  return {name, kClosingLineArea + kClosingLineLength * (i - 1), 10, FieldKind::kText};
}
constexpr Field LineAmountField(std::string_view name, int i) {
  return {name, kClosingLineArea + kClosingLineLength * (i - 1) + 10, 8, FieldKind::kMbfDouble};
}
// Index i (1-11) is line i; index 0 stands for nothing.
inline constexpr Field kLineAccount[] = {
    LineAccountField("", 1),
    LineAccountField("LineAccount1", 1),
    LineAccountField("LineAccount2", 2),
    LineAccountField("LineAccount3", 3),
    LineAccountField("LineAccount4", 4),
    LineAccountField("LineAccount5", 5),
    LineAccountField("LineAccount6", 6),
    LineAccountField("LineAccount7", 7),
    LineAccountField("LineAccount8", 8),
    LineAccountField("LineAccount9", 9),
    LineAccountField("LineAccount10", 10),
    LineAccountField("LineAccount11", 11),
};
inline constexpr Field kLineAmount[] = {
    LineAmountField("", 1),
    LineAmountField("LineAmount1", 1),
    LineAmountField("LineAmount2", 2),
    LineAmountField("LineAmount3", 3),
    LineAmountField("LineAmount4", 4),
    LineAmountField("LineAmount5", 5),
    LineAmountField("LineAmount6", 6),
    LineAmountField("LineAmount7", 7),
    LineAmountField("LineAmount8", 8),
    LineAmountField("LineAmount9", 9),
    LineAmountField("LineAmount10", 10),
    LineAmountField("LineAmount11", 11),
};
inline constexpr Field kUnused234{"Unused234", 234, 20, FieldKind::kRaw};
inline constexpr Field kEntryType{"EntryType", 254, 1, FieldKind::kText};
inline constexpr Field kPeriod{"Period", 255, 1, FieldKind::kText};

// In record order, every byte covered.
inline constexpr Field kRecordFields[] = {
    kUsedLength,      kNotYetPosted,   kLineCount,       kTransactionType, kDescription,    kLastDate,
    kLineAccount[1],  kLineAmount[1],  kLineAccount[2],  kLineAmount[2],   kLineAccount[3], kLineAmount[3],
    kLineAccount[4],  kLineAmount[4],  kLineAccount[5],  kLineAmount[5],   kLineAccount[6], kLineAmount[6],
    kLineAccount[7],  kLineAmount[7],  kLineAccount[8],  kLineAmount[8],   kLineAccount[9], kLineAmount[9],
    kLineAccount[10], kLineAmount[10], kLineAccount[11], kLineAmount[11],  kUnused234,      kEntryType,
    kPeriod,
};
}  // namespace closing_fields

inline constexpr RecordFormat kClosingEntryFormat{"ClosingEntryRecord", kClosingRecordLength,
                                                  closing_fields::kRecordFields};

// Record numbers of entry n.
constexpr int ClosingRecordOf(int n) { return 2 * n + 1; }
constexpr int ReversingRecordOf(int n) { return 2 * n; }
// The first 8 characters of entry n's description: "C/E" + n with its
// leading blank + ":", blank-padded ("C/E 5:  ", "C/E 100:").
std::string ClosingDescriptionPrefix(int n);

struct ClosingEntry {
  std::array<uint8_t, kClosingRecordLength> bytes{};

  static ClosingEntry From(const uint8_t* record);
  void To(uint8_t* record) const;
  // The slot written between the old end of the file and a new entry:
  // "X"/"X", lengths and counts 0, blank description, date "000000", the
  // body blank with every line empty.
  static ClosingEntry BlankSlot();
  // A new entry n before its lines: body blank, every line empty, the
  // description prefix and `text` (cut to 16), NotYetPosted 1, source 6.
  static ClosingEntry New(int n, char entryType, char period, std::string_view text);

  int UsedLength() const { return GetInt16(bytes.data() + closing_fields::kUsedLength.offset); }
  int NotYetPosted() const { return GetInt16(bytes.data() + closing_fields::kNotYetPosted.offset); }
  int LineCount() const { return bytes[closing_fields::kLineCount.offset]; }
  int TransactionType() const { return bytes[closing_fields::kTransactionType.offset]; }
  std::string Description() const { return GetField(bytes.data(), closing_fields::kDescription); }
  // The user's part: the 16 characters after the 8-character prefix.
  std::string UserText() const { return Description().substr(8); }
  std::string LastDate() const { return GetField(bytes.data(), closing_fields::kLastDate); }
  char EntryType() const { return static_cast<char>(bytes[closing_fields::kEntryType.offset]); }
  char Period() const { return static_cast<char>(bytes[closing_fields::kPeriod.offset]); }
  // Line i, 1-11.
  std::string LineAccount(int i) const { return GetField(bytes.data(), closing_fields::kLineAccount[i]); }
  double LineAmount(int i) const { return GetMbfField(bytes.data(), closing_fields::kLineAmount[i]); }

  bool InUse() const { return EntryType() == 'C' || EntryType() == 'R'; }
  bool Reverses() const { return EntryType() == 'R'; }
  bool Annual() const { return Period() == 'A'; }

  void SetUsedLength(int v) { PutInt16(bytes.data() + closing_fields::kUsedLength.offset, v); }
  void SetNotYetPosted(int v) { PutInt16(bytes.data() + closing_fields::kNotYetPosted.offset, v); }
  void SetLineCount(int v) { bytes[closing_fields::kLineCount.offset] = static_cast<uint8_t>(v); }
  void SetTransactionType(int v) { bytes[closing_fields::kTransactionType.offset] = static_cast<uint8_t>(v); }
  void SetDescription(std::string_view v) { PutField(bytes.data(), closing_fields::kDescription, v); }
  // Replaces the user's part, keeping the prefix.
  void SetUserText(std::string_view v);
  void SetLastDate(std::string_view v) { PutField(bytes.data(), closing_fields::kLastDate, v); }
  void SetEntryType(char c) { bytes[closing_fields::kEntryType.offset] = static_cast<uint8_t>(c); }
  void SetPeriod(char c) { bytes[closing_fields::kPeriod.offset] = static_cast<uint8_t>(c); }
  void SetLine(int i, std::string_view account, double amount);
  void SetLineAmount(int i, double v) { PutMbfField(bytes.data(), closing_fields::kLineAmount[i], v); }
  // Line count (and used length) for `lines` lines.
  void SetLines(int lines);

  // The lines are counted again after an edit: the last line with an
  // account or an amount above the tolerance; UsedLength follows.
  void Recount();
  // The sum of the amounts of all 11 lines.
  double Total() const;
  bool Balanced() const;
  // Deleting: "X"/"X", blank description, lengths 0, not to post; the rest
  // of the record as it was.
  void MarkDeleted();
  // The reversing entry made from this closing entry: every amount of its
  // LineCount lines negated, NotYetPosted 1, everything else the same.
  ClosingEntry ReversingCopy() const;
  // Posted this period on `date` (MM/DD/YY or MMDDYY).
  void MarkPosted(std::string_view date);

  // Why an entry in use cannot be read as one (a period neither M nor A,
  // more than 11 lines, a used length that does not match them, a posting
  // flag neither 0 nor 1, an amount no entry holds); empty when it is
  // sound.  Free slots are always sound: nothing of them is read.
  std::string Damage() const;
};

// Why record `record` of a closing-entry file is damaged, "" when it is
// sound: an entry in use as Damage() says, and from record 2 on an entry
// type none of C, R and X.  The system writes "X" into every slot it frees
// (a record of blanks or zeros is free too, as a file made by hand or
// extended holds), so any other type there is damage (a record of 0xFF
// bytes, random bytes), never a free slot; record 1 holds no entry and is
// not looked at.
std::string ClosingSlotDamage(int record, const ClosingEntry& slot);

// Today's date as the file keeps it: MM/DD/YY becomes MMDDYY.
std::string ClosingDate(std::string_view date);

// The closing-entry file of a client: prefix + designation + ".GL7".  The
// posting of closing entries keeps its posting log beside it, "CAB.GLQ" for
// "CAB.GL7" (frame/posting_recovery.h).
std::string ClosingFileName(std::string_view prefix, std::string_view designation);

// The closing-entry file open as file number f.
class ClosingEntryFile {
 public:
  ClosingEntryFile(RecordFiles& files, int f) : files_(files), f_(f) {}

  int RecordCount() { return files_.RecordCount(f_); }
  // Record r; a record past the end of the file reads as a blank slot.
  ClosingEntry Read(int r);
  // Every record of the file, record r at index r - 1.
  std::vector<ClosingEntry> ReadAll();
  void Write(int r, const ClosingEntry& entry);

  // Saves a new entry n: record 2n + 1, then, when the file had fewer than
  // 2n records, blank slots from its old end + 1 to 2n in ascending order.
  void AddEntry(int n, const ClosingEntry& entry);
  // Writes record 2n as the reversing copy of `closing` (entry n).
  void WriteReversal(int n, const ClosingEntry& closing);

  // The first record from 2 on that is in use and not yet posted; 0 when
  // every entry is posted (what the month start warns about).
  int FirstNotYetPosted();
  // The month start: every closing entry in use (records 3, 5, ...) is
  // armed to be posted again and written back; each "R" entry writes its
  // reversing copy into the record before it.  Returns the entries armed.
  // A posting that a crash interrupted must be completed before the entries
  // are armed again, or completing it afterwards would mark an armed entry
  // posted.  The frame does so when the file is opened, in shared operation
  // only when it can hold the file in lock mode 7 for it; the month start
  // holds the file in mode 7 and calls RecoverClosingEntriesPosting
  // (frame/posting_recovery.h) before it re-arms.
  int Rearm();
  // The same as one group of `tx`, so a crash leaves every entry re-armed
  // or none: the reversing copy goes into the group before its entry.
  int Rearm(RecordTransaction& tx);

  // Throws run-time error 203 naming the fault when the file is not a whole
  // number of 256-byte records or a record is damaged (see
  // ClosingSlotDamage).  Every program checks before it reads entries,
  // so a damaged file is reported and never written.
  void CheckSound();

 private:
  RecordFiles& files_;
  int f_;
};

}  // namespace qm
