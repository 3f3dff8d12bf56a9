/*
 * Builds, edits, checks and stores the 256-byte closing entries and their reversing copies. An
 * entry is edited as a value in memory: its setters write straight into the bytes, and Recount or
 * SetLines must follow a change of lines so that the count and used length agree, as Damage
 * demands. ClosingEntryFile moves entries to and from the file through the record buffer of its
 * file number or through a transaction. CheckSound belongs before other reading, since Read itself
 * does not test what it returns.
 */
#include "formats/closing_file.h"

#include <cmath>
#include <cstring>

#include "formats/file_check.h"
#include "qmlib/os/run_time_error.h"

namespace qm {

namespace cf = closing_fields;

std::string ClosingDescriptionPrefix(int n) { return PadText("C/E " + std::to_string(n) + ":", 8); }

ClosingEntry ClosingEntry::From(const uint8_t* record) {
  ClosingEntry e;
  std::memcpy(e.bytes.data(), record, e.bytes.size());
  return e;
}

void ClosingEntry::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

ClosingEntry ClosingEntry::BlankSlot() {
  ClosingEntry e;
  e.bytes.fill(' ');
  // Blanks are no zero in the number fields: two of them read as 8224 and eight are not an MBF
  // zero, so the amounts and counts are written after the fill.
  for (int i = 1; i <= kClosingLines; ++i) e.SetLine(i, "", 0);
  e.SetUsedLength(0);
  e.SetNotYetPosted(0);
  e.SetLineCount(0);
  e.SetTransactionType(0);
  e.SetLastDate("000000");
  e.SetEntryType('X');
  e.SetPeriod('X');
  return e;
}

ClosingEntry ClosingEntry::New(int n, char entryType, char period, std::string_view text) {
  ClosingEntry e;
  e.bytes.fill(' ');
  for (int i = 1; i <= kClosingLines; ++i) e.SetLine(i, "", 0);
  e.SetUsedLength(kClosingLineArea);
  e.SetNotYetPosted(1);
  e.SetLineCount(0);
  e.SetTransactionType(kClosingSource);
  e.SetDescription(ClosingDescriptionPrefix(n) + PadText(text, 16));
  e.SetLastDate("000000");
  e.SetEntryType(entryType);
  e.SetPeriod(period);
  return e;
}

void ClosingEntry::SetUserText(std::string_view v) { SetDescription(Description().substr(0, 8) + PadText(v, 16)); }

void ClosingEntry::SetLine(int i, std::string_view account, double amount) {
  PutField(bytes.data(), cf::kLineAccount[i], account);
  PutMbfField(bytes.data(), cf::kLineAmount[i], amount);
}

void ClosingEntry::SetLines(int lines) {
  SetLineCount(lines);
  SetUsedLength(kClosingLineArea + kClosingLineLength * lines);
}

void ClosingEntry::Recount() {
  int last = 0;
  for (int i = 1; i <= kClosingLines; ++i) {
    const bool hasAccount = LineAccount(i).find_first_not_of(' ') != std::string::npos;
    if (hasAccount || std::fabs(LineAmount(i)) > kClosingTolerance) last = i;
  }
  SetLines(last);
}

double ClosingEntry::Total() const {
  double total = 0;
  for (int i = 1; i <= kClosingLines; ++i) total += LineAmount(i);
  return total;
}

bool ClosingEntry::Balanced() const { return std::fabs(Total()) <= kClosingTolerance; }

// The line count stays while the used length goes to 0; Damage accepts that because it passes over
// free slots.
void ClosingEntry::MarkDeleted() {
  SetEntryType('X');
  SetPeriod('X');
  SetDescription("");
  SetUsedLength(0);
  SetNotYetPosted(0);
}

ClosingEntry ClosingEntry::ReversingCopy() const {
  ClosingEntry copy = *this;
  // The count is a byte and may read up to 255, so the cap keeps the loop within the 11 lines.
  const int lines = std::min(LineCount(), kClosingLines);
  for (int i = 1; i <= lines; ++i) copy.SetLineAmount(i, -LineAmount(i));
  copy.SetNotYetPosted(1);
  return copy;
}

void ClosingEntry::MarkPosted(std::string_view date) {
  SetNotYetPosted(0);
  SetLastDate(ClosingDate(date));
}

std::string ClosingEntry::Damage() const {
  if (!InUse()) return "";
  if (Period() != 'M' && Period() != 'A')
    return "it is in use but its period " + ShownText(bytes.data() + closing_fields::kPeriod.offset, 1) +
           " is neither M nor A";
  if (LineCount() > kClosingLines)
    return "it is in use but it lists " + std::to_string(LineCount()) + " lines (at most 11)";
  if (UsedLength() != kClosingLineArea + kClosingLineLength * LineCount())
    return "it is in use but its used length " + std::to_string(UsedLength()) + " does not match its " +
           std::to_string(LineCount()) + " lines";
  if (NotYetPosted() != 0 && NotYetPosted() != 1)
    return "it is in use but its posting flag " + std::to_string(NotYetPosted()) + " is neither 0 nor 1";
  // All 11 amounts are tested, not just the counted ones, because Recount and Total read them all.
  for (int i = 1; i <= kClosingLines; ++i)
    if (ImplausibleMbfDouble(bytes.data() + closing_fields::kLineAmount[i].offset))
      return "it is in use but the amount of line " + std::to_string(i) + " is no amount";
  return "";
}

std::string ClosingSlotDamage(int record, const ClosingEntry& slot) {
  const char type = slot.EntryType();
  if (record >= 2 && !slot.InUse() && type != 'X' && type != ' ' && type != '\0')
    return "its entry type " + ShownText(slot.bytes.data() + closing_fields::kEntryType.offset, 1) +
           " is none of C, R and X";
  return slot.Damage();
}

// "04/30/87" gives "043087"; a date without slashes in those places is padded or cut to 6.
std::string ClosingDate(std::string_view date) {
  if (date.size() >= 8 && date[2] == '/' && date[5] == '/')
    return std::string(date.substr(0, 2)) + std::string(date.substr(3, 2)) + std::string(date.substr(6, 2));
  return PadText(date, 6);
}

std::string ClosingFileName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + ".GL7";
}

ClosingEntry ClosingEntryFile::Read(int r) {
  if (r < 1 || r > files_.RecordCount(f_)) return ClosingEntry::BlankSlot();
  files_.ReadRecord(f_, r);
  return ClosingEntry::From(files_.Buffer(f_));
}

std::vector<ClosingEntry> ClosingEntryFile::ReadAll() {
  std::vector<ClosingEntry> all;
  const int count = files_.RecordCount(f_);
  all.reserve(static_cast<size_t>(count));
  for (int r = 1; r <= count; ++r) all.push_back(Read(r));
  return all;
}

void ClosingEntryFile::Write(int r, const ClosingEntry& entry) {
  entry.To(files_.Buffer(f_));
  files_.WriteRecord(f_, r);
}

void ClosingEntryFile::AddEntry(int n, const ClosingEntry& entry) {
  // Taken before the write, which can lengthen the file. With 3 records, entry 3 goes to record 7
  // and blanks fill 4 to 6; a record 2n already there is left alone.
  const int oldEnd = files_.RecordCount(f_);
  Write(ClosingRecordOf(n), entry);
  const ClosingEntry blank = ClosingEntry::BlankSlot();
  for (int r = oldEnd + 1; r <= ReversingRecordOf(n); ++r) Write(r, blank);
}

void ClosingEntryFile::WriteReversal(int n, const ClosingEntry& closing) {
  Write(ReversingRecordOf(n), closing.ReversingCopy());
}

// Reversing entries count too, and since record 2n comes before 2n + 1 the reversal of an entry is
// found first.
int ClosingEntryFile::FirstNotYetPosted() {
  const int count = files_.RecordCount(f_);
  for (int r = 2; r <= count; ++r) {
    const ClosingEntry e = Read(r);
    if (e.InUse() && e.NotYetPosted() > 0) return r;
  }
  return 0;
}

int ClosingEntryFile::Rearm() {
  int armed = 0;
  const int count = files_.RecordCount(f_);
  for (int r = 3; r <= count; r += 2) {
    ClosingEntry e = Read(r);
    if (!e.InUse()) continue;
    e.SetNotYetPosted(1);
    Write(r, e);
    // r is odd, so r / 2 gives the entry number: record 7 is entry 3, whose reversal is record 6.
    if (e.Reverses()) WriteReversal(r / 2, e);
    ++armed;
  }
  return armed;
}

// The changes only join the group; ending it is left to the caller.
int ClosingEntryFile::Rearm(RecordTransaction& tx) {
  int armed = 0;
  const int count = files_.RecordCount(f_);
  for (int r = 3; r <= count; r += 2) {
    ClosingEntry e = ClosingEntry::From(tx.Peek(f_, r));
    if (!e.InUse()) continue;
    e.SetNotYetPosted(1);
    if (e.Reverses()) {
      e.ReversingCopy().To(tx.Record(f_, r - 1, false));
      tx.Changed(f_, r - 1);
    }
    e.To(tx.Record(f_, r, false));
    tx.Changed(f_, r);
    ++armed;
  }
  return armed;
}

void ClosingEntryFile::CheckSound() {
  const std::string& name = files_.FileName(f_);
  const uint64_t size = files_.FileSize(f_);
  // A partial record at the end would not show in the record count: 700 bytes are 2 records and
  // 188 bytes over.
  if (size % kClosingRecordLength != 0)
    throw RunTimeError(
        kErrFileDamaged, name,
        "the closing-entry file is damaged: its " + std::to_string(size) + " bytes are not whole 256-byte records");
  const int count = files_.RecordCount(f_);
  for (int r = 1; r <= count; ++r) {
    const std::string why = ClosingSlotDamage(r, Read(r));
    if (!why.empty())
      throw RunTimeError(kErrFileDamaged, name,
                         "the closing-entry file is damaged: record " + std::to_string(r) + ": " + why);
  }
}

}  // namespace qm
