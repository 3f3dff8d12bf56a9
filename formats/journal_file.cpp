/*
 * Builds journal entries as byte strings and packs them into fixed-length journal records. An
 * entry begins with a header (byte 0 the pair count, byte 1 the source, bytes 2-25 text, bytes
 * 26-31 the date), and AddPair appends accounts with their amounts. AppendJournalEntry puts a
 * finished entry into the last record or a new one, and EntriesOf cuts a record back into entries
 * by their pair counts.
 */
#include "formats/journal_file.h"

#include <cstring>

#include "formats/batch_file.h"
#include "records/mbf.h"

namespace qm {

namespace jf = journal_fields;

namespace {

// `text` into out[at, at + width), cut or padded with blanks.
void PutPadded(std::string& out, size_t at, size_t width, std::string_view text) {
  const size_t n = std::min(text.size(), width);
  out.replace(at, n, text.data(), n);
  if (n < width) out.replace(at + n, width - n, width - n, ' ');
}

}  // namespace

JournalEntry::JournalEntry(int source, std::string_view text24, std::string_view dateMMDDYY) {
  bytes_.assign(kEntryHeaderLength, ' ');
  bytes_[0] = 0;
  bytes_[1] = static_cast<char>(source);
  PutPadded(bytes_, 2, 24, text24);
  PutPadded(bytes_, 26, 6, dateMMDDYY);
}

void JournalEntry::ResetForLine(int source, double reference, std::string_view description, std::string_view date) {
  // Assigning drops earlier pairs as well, so AddPair starts again from a count of 0.
  bytes_.assign(kEntryHeaderLength, ' ');
  bytes_[0] = 0;
  bytes_[1] = static_cast<char>(source);
  if (source == 1 || source == 3) {
    // The reference takes bytes 2-5 as a four-byte MBF single, which leaves 20 of the 24 text
    // bytes for the description.
    EncodeMbfSingle(reference, reinterpret_cast<uint8_t*>(bytes_.data() + 2));
    PutPadded(bytes_, 6, 20, description);
  } else {
    PutPadded(bytes_, 2, 24, description);
  }
  if (date.size() < 8) {
    PutPadded(bytes_, 26, 6, date);
  } else {
    // Skips the separators at positions 2 and 5: "12/31/95" becomes "123195".
    const char compact[6] = {date[0], date[1], date[3], date[4], date[6], date[7]};
    bytes_.replace(26, 6, compact, 6);
  }
}

std::string JournalEntry::HeaderText(int source, double reference, std::string_view description) {
  if (source == 1 || source == 3) {
    std::string text(4, '\0');
    EncodeMbfSingle(reference, reinterpret_cast<uint8_t*>(text.data()));
    return text + PadText(description, 20);
  }
  return PadText(description, 24);
}

// Source, date, then the reference alone where there is one, so two checks that differ only in
// description share a key (11 bytes, else 31). The entry must hold at least its first 32 bytes.
std::string JournalEntryKey(std::string_view entry) {
  const int source = static_cast<uint8_t>(entry[1]);
  const bool referenced = source == kSourceCheck || source == kSourcePayroll;
  std::string key(entry.substr(1, 1));
  key += entry.substr(26, 6);
  key += entry.substr(2, referenced ? 4 : 24);
  return key;
}

std::string JournalEntry::CompactDate(std::string_view date) {
  if (date.size() < 8) return PadText(date, 6);
  return std::string(date.substr(0, 2)) + std::string(date.substr(3, 2)) + std::string(date.substr(6, 2));
}

void JournalEntry::AddPair(std::string_view account, double amount) {
  uint8_t money[8];
  EncodeMbfDouble(amount, money);
  const size_t n = std::min<size_t>(account.size(), 10);
  bytes_.append(account.data(), n);
  bytes_.append(10 - n, ' ');
  bytes_.append(reinterpret_cast<const char*>(money), 8);
  // EntriesOf works out the entry's length from this count, so it must rise with each 18 bytes
  // appended.
  bytes_[0] = static_cast<char>(bytes_[0] + 1);
}

void AppendJournalEntry(RecordFiles& files, int f, std::string_view entry) {
  // The lock spans the count, the read and the write, so that the record extended is still the
  // last one.
  files.LockDataFile(f, LockMode::kAppend);
  int r = files.RecordCount(f);
  uint8_t* buffer = files.Buffer(f);
  if (r == 0) {
    r = 1;
    std::memset(buffer, ' ', kJournalRecordLength);
    PutInt16(buffer + jf::kBytesUsed.offset, kJournalHeaderBytes);
    PutInt16(buffer + jf::kEntryCount.offset, 0);
    files.WriteRecord(f, r);
  }
  files.ReadRecord(f, r);
  buffer = files.Buffer(f);
  const int used = GetInt16(buffer + jf::kBytesUsed.offset);
  const int length = static_cast<int>(entry.size());
  // A damaged count (below the header or past the record) starts a new
  // record rather than writing outside this one.
  if (used < kJournalHeaderBytes || used + length > kJournalUsable) {
    ++r;
    std::memset(buffer, ' ', kJournalRecordLength);
    PutInt16(buffer + jf::kBytesUsed.offset, length + kJournalHeaderBytes);
    PutInt16(buffer + jf::kEntryCount.offset, 1);
    std::memcpy(buffer + kJournalHeaderBytes, entry.data(), entry.size());
  } else {
    std::memcpy(buffer + used, entry.data(), entry.size());
    // The used count includes the record header, so it is also the offset where the next entry
    // goes.
    PutInt16(buffer + jf::kBytesUsed.offset, used + length);
    PutInt16(buffer + jf::kEntryCount.offset, GetInt16(buffer + jf::kEntryCount.offset) + 1);
  }
  files.WriteRecord(f, r);
  files.LockDataFile(f, LockMode::kShared);
}

std::vector<std::string> EntriesOf(const uint8_t* record) {
  std::vector<std::string> entries;
  const int used = GetInt16(record + jf::kBytesUsed.offset);
  int at = kJournalHeaderBytes;
  const int count = GetInt16(record + jf::kEntryCount.offset);
  for (int k = 0; k < count && at < used && at < kJournalUsable; ++k) {
    const int pairs = record[at];
    const int length = kEntryHeaderLength + kEntryPairLength * pairs;
    // An entry with no pairs, or one running past the usable bytes, ends the walk; the entries
    // before it are still returned.
    if (pairs < 1 || at + length > kJournalUsable) break;
    entries.emplace_back(reinterpret_cast<const char*>(record + at), static_cast<size_t>(length));
    at += length;
  }
  return entries;
}

}  // namespace qm
