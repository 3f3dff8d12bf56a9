/*
 * Grows the journal's last entry in place, a pair for each merged line, and makes its changes
 * through the record transaction. The state shared by the steps is a copy of the entry with its
 * record and offset: starting an entry sets them, and each placement writes the whole copy there
 * and notes the position. They count only while the entry is active, and a merge first makes sure
 * that it is still the journal's last.
 */
#include "formats/journal_queue.h"

#include <cstring>

#include "formats/journal_file.h"

namespace qm {

namespace jf = journal_fields;

namespace {

void BlankRecord(uint8_t* record, int used, int count) {
  std::memset(record, ' ', kJournalRecordLength);
  PutInt16(record + jf::kBytesUsed.offset, used);
  PutInt16(record + jf::kEntryCount.offset, count);
}

}  // namespace

// The lock comes before the look, so that the answer still holds when the entry grows. An append
// to the same record shows in BytesUsed, one to a later record in the record count: 54 bytes at
// offset 4 expect 58, and another station's 54 make it 112.
bool JournalQueue::StillLast() {
  if (files_.ShareMode() == 0) return true;
  tx_.HoldFileLock(f_, LockMode::kAppend, LockMode::kShared);
  if (tx_.RecordCount(f_) != record_) return false;
  const uint8_t* record = tx_.Record(f_, record_, false);
  return GetInt16(record + jf::kBytesUsed.offset) == offset_ + static_cast<int>(entry_.size());
}

void JournalQueue::Queue(std::string_view lineEntry) {
  const std::string_view header = lineEntry.substr(1, kEntryHeaderLength - 1);
  const bool merge = active_ && std::string_view(entry_).substr(1, kEntryHeaderLength - 1) == header &&
                     PendingPairs() < kMaxPostingsPerEntry && StillLast();
  if (!merge) {
    active_ = false;
    entry_.assign(lineEntry);
    StartInLastRecord();
    return;
  }
  entry_ += lineEntry.substr(kEntryHeaderLength, kEntryPairLength);
  entry_[0] = static_cast<char>(entry_[0] + 1);
  Place();
}

// A new entry goes at the end of the last record when it fits there, else
// it starts the next record.
void JournalQueue::StartInLastRecord() {
  if (files_.ShareMode() > 0) tx_.HoldFileLock(f_, LockMode::kAppend, LockMode::kShared);
  int r = tx_.RecordCount(f_);
  if (r == 0) {
    r = 1;
    BlankRecord(tx_.Record(f_, r, false), kJournalHeaderBytes, 0);
    tx_.Changed(f_, r);
  }
  uint8_t* record = tx_.Record(f_, r, false);
  const int used = GetInt16(record + jf::kBytesUsed.offset);
  const int length = static_cast<int>(entry_.size());
  // With 184 bytes in use a 54-byte entry ends at 238 and fits; with 202 it would end at 256 and
  // goes to the next record, as it does after a count below 4.
  if (used < kJournalHeaderBytes || used + length > kJournalUsable) {
    ++r;
    record = tx_.Record(f_, r, false);
    BlankRecord(record, kJournalHeaderBytes, 0);
  }
  record_ = r;
  offset_ = GetInt16(record + jf::kBytesUsed.offset);
  PutInt16(record + jf::kEntryCount.offset, GetInt16(record + jf::kEntryCount.offset) + 1);
  active_ = true;
  Place();
}

// Writes the entry, as grown so far, into its record; moves it to a fresh
// record when it has outgrown this one.
void JournalQueue::Place() {
  const int length = static_cast<int>(entry_.size());
  uint8_t* record = tx_.Record(f_, record_, false);
  // Reached only by a merged pair, since a new entry was measured before: 54 bytes at offset 184
  // end at 238, but 72 end at 256. The old record is put back as if the entry had not been there,
  // and in the next one even 11 pairs end at 238.
  if (offset_ + length > kJournalUsable) {
    std::memset(record + offset_, ' ', static_cast<size_t>(kJournalUsable - offset_));
    PutInt16(record + jf::kBytesUsed.offset, offset_);
    PutInt16(record + jf::kEntryCount.offset, GetInt16(record + jf::kEntryCount.offset) - 1);
    tx_.Changed(f_, record_);
    ++record_;
    record = tx_.Record(f_, record_, false);
    BlankRecord(record, kJournalHeaderBytes, 1);
    offset_ = kJournalHeaderBytes;
  }
  std::memcpy(record + offset_, entry_.data(), static_cast<size_t>(length));
  PutInt16(record + jf::kBytesUsed.offset, offset_ + length);
  tx_.Changed(f_, record_);
  tx_.SetStateMarker(PositionMarker(record_, offset_));
}

// The first Close keeps the pending entry from merging further; the second replaces the position
// marker Place has set, so that no run resumes into this entry.
void JournalQueue::Append(std::string_view entry) {
  Close();
  entry_ = std::string(entry);
  StartInLastRecord();
  Close();
}

void JournalQueue::Close() {
  if (active_) tx_.SetStateMarker(kClosedMarker);
  active_ = false;
}

void JournalQueue::Resume(int record, int offset) {
  if (record < 1 || record != tx_.RecordCount(f_) || offset < kJournalHeaderBytes) return;
  const uint8_t* bytes = tx_.Record(f_, record, false);
  const int pairs = bytes[offset];
  const int length = kEntryHeaderLength + kEntryPairLength * pairs;
  // The entry must end exactly where BytesUsed says: 2 pairs at offset 4 need 4 + 72 = 76.
  // Otherwise nothing is taken up.
  if (pairs < 1 || pairs > kMaxPostingsPerEntry || offset + length > kJournalUsable ||
      GetInt16(bytes + jf::kBytesUsed.offset) != offset + length)
    return;
  entry_.assign(reinterpret_cast<const char*>(bytes + offset), static_cast<size_t>(length));
  record_ = record;
  offset_ = offset;
  active_ = true;
}

}  // namespace qm
