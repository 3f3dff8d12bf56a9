#include "records/record_transaction.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "qmlib/os/crc32.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

constexpr uint32_t kMagic = 0x32544D51;       // "QMT2": entries hold the bytes that change
constexpr uint32_t kWholeMagic = 0x58544D51;  // "QMTX": entries hold whole images (read, never written)
constexpr uint32_t kDone = 0x454E4F44;        // "DONE"
constexpr size_t kGroupHeader = 16;
constexpr size_t kStateAt = 8;
constexpr size_t kLogPiece = 1 << 18;
constexpr uint64_t kForgetSpan = 1 << 18;

bool IsGroupMagic(uint32_t magic) { return magic == kMagic || magic == kWholeMagic; }

// Entry kinds of a "QMT2" group.
constexpr uint8_t kMarkerEntry = 0;
constexpr uint8_t kRecordEntry = 1;    // a record that was in its file
constexpr uint8_t kAppendedEntry = 2;  // a record the group appends: one range, the whole record
constexpr uint8_t kRunEntry = 3;       // consecutive records that change the same bytes alike
// The records of one run entry at most, and of all the run entries of a
// group (a damaged log never makes the recovery expand more than this; a
// group of more records logs none as runs).
constexpr size_t kMaxRun = 65535;
constexpr size_t kMaxRunRecords = size_t{1} << 20;

// Two changed stretches of a record closer than this are logged as one: a
// range costs four bytes of its own, a byte between two ranges two.
constexpr size_t kJoinGap = 3;

uint64_t Key(int f, int r) { return (static_cast<uint64_t>(f) << 32) | static_cast<uint32_t>(r); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint8_t* PutU16At(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  return p + 2;
}
uint8_t* PutU32At(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Runs a write of the group; a failure may be retried, and anything else
// leaves the group pending in the log, to be written at the next start.
template <typename Write>
void WriteOrLeavePending(ErrorTrap* trap, const std::string& what, Write write) {
  for (;;) {
    try {
      write();
      return;
    } catch (const RunTimeError& error) {
      if (trap == nullptr) throw;
      if (trap->Handle(error, what) != ErrorChoice::kRetry) throw AbandonWork{};
    }
  }
}

}  // namespace

RecordTransaction::RecordTransaction(RecordFiles& files, std::string logPath, std::string logName)
    : files_(files), logPath_(std::move(logPath)), logName_(std::move(logName)) {}

RecordTransaction::~RecordTransaction() {
  if (!log_ || !doneUnsynced_) return;
  try {
    log_->Sync();
  } catch (...) {
    // A done mark that does not reach the disk costs one more writing of
    // the same after-images at the next start, nothing else.
  }
}

std::string RecordTransaction::LogHostPath() const { return files_.ResolvePath(logPath_, logName_); }

constexpr size_t kChunkSize = RecordTransaction::kChunkBytes;
static_assert(kChunkSize > 32767);
static_assert(sizeof(RecordTransaction) > 0 && kMaxDataFiles <= 255);

// Records are at most 32767 bytes, so one always fits a chunk.
uint8_t* RecordTransaction::Allocate(size_t n) {
  if (chunks_.empty() || chunkUsed_ + n > kChunkSize) {
    if (!chunks_.empty()) ++chunk_;
    if (chunk_ >= chunks_.size()) chunks_.push_back(std::make_unique<uint8_t[]>(kChunkSize));
    chunkUsed_ = 0;
  }
  uint8_t* p = chunks_[chunk_].get() + chunkUsed_;
  chunkUsed_ += n;
  return p;
}

// Where the group keeps entry k of record r of file f: a flat table per
// file for the records a posting reaches (every line of a batch, every
// account), a hash table past it.
constexpr int kFlatIndexLimit = 1 << 22;

RecordTransaction::Entry* RecordTransaction::Find(int f, int r) {
  if (f >= 1 && f < static_cast<int>(flat_.size()) && r >= 1 && r < kFlatIndexLimit) {
    const std::vector<uint32_t>& table = flat_[static_cast<size_t>(f)];
    const auto at = static_cast<size_t>(r);
    return at < table.size() && table[at] != 0 ? &entries_[table[at] - 1] : nullptr;
  }
  const auto found = index_.find(Key(f, r));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

void RecordTransaction::Index(int f, int r, size_t k) {
  if (f >= 1 && f < static_cast<int>(flat_.size()) && r >= 1 && r < kFlatIndexLimit) {
    std::vector<uint32_t>& table = flat_[static_cast<size_t>(f)];
    const auto at = static_cast<size_t>(r);
    if (at >= table.size()) table.resize(std::max(at + 1, table.size() * 2), 0);
    table[at] = static_cast<uint32_t>(k + 1);
    std::pair<int, int>& span = flatSpan_[static_cast<size_t>(f)];
    if (span.first == 0 || r < span.first) span.first = r;
    if (r > span.second) span.second = r;
    return;
  }
  index_[Key(f, r)] = k;
}

void RecordTransaction::Materialize(Entry& e) {
  const uint8_t* patch = e.after;
  uint8_t* record = Allocate(e.length);
  std::memcpy(record, files_.RecordBytes(e.f, e.r), e.length);
  std::memcpy(record + PatchOffset(e), patch + 3, patch[2]);
  e.after = record;
  e.patch = false;
}

void RecordTransaction::SetBytes(int f, int r, size_t offset, const uint8_t* bytes, size_t n) {
  if (Entry* found = Find(f, r)) {
    if (found->patch) Materialize(*found);
    std::memcpy(found->after + offset, bytes, n);
    Changed(f, r);
    return;
  }
  const int length = files_.RecordLength(f);
  if (HeldRecord(f, r) != nullptr || files_.ShareMode() > 0 || n > 255 || offset + n > static_cast<size_t>(length) ||
      r < 1 || r > files_.RecordCount(f) || f < 1 || f >= static_cast<int>(flat_.size()) || r >= kFlatIndexLimit) {
    std::memcpy(Record(f, r, false) + offset, bytes, n);
    Changed(f, r);
    return;
  }
  Entry e{};
  e.f = static_cast<uint8_t>(f);
  e.r = r;
  e.length = static_cast<uint16_t>(length);
  e.existed = true;
  e.patch = true;
  e.after = Allocate(3 + n);
  e.after[0] = static_cast<uint8_t>(offset & 0xFF);
  e.after[1] = static_cast<uint8_t>(offset >> 8);
  e.after[2] = static_cast<uint8_t>(n);
  std::memcpy(e.after + 3, bytes, n);
  // Changed, for the entry made here.
  e.changed = true;
  ++changes_;
  int& highest = highestChanged_[static_cast<size_t>(f)];
  if (r > highest) highest = r;
  Index(f, r, entries_.size());
  entries_.push_back(e);
}

uint8_t* RecordTransaction::Record(int f, int r, bool lock) {
  if (Entry* found = Find(f, r)) {
    if (found->patch) Materialize(*found);
    return found->after;
  }
  Entry e{};
  e.f = static_cast<uint8_t>(f);
  e.r = r;
  e.length = static_cast<uint16_t>(files_.RecordLength(f));
  if (uint8_t* held = HeldRecord(f, r)) {
    e.after = held;
    e.existed = true;
    e.held = true;
    Index(f, r, entries_.size());
    entries_.push_back(e);
    return held;
  }
  e.after = Allocate(e.length);
  e.before = nullptr;
  if (files_.HasRecord(f, r)) {
    if (lock && files_.ShareMode() > 0) {
      files_.KeepRecordLock(f, r, true);
      e.locked = true;
      if (std::find(lockedFiles_.begin(), lockedFiles_.end(), f) == lockedFiles_.end()) lockedFiles_.push_back(f);
    }
    e.existed = true;
    std::memcpy(e.after, files_.RecordBytes(f, r), e.length);
    // Alone on the files, the file itself keeps the before-image until the
    // group is written; shared, another workstation may write beside us.
    if (files_.ShareMode() > 0) {
      e.before = Allocate(e.length);
      std::memcpy(e.before, e.after, e.length);
    }
  } else {
    std::memset(e.after, 0, e.length);
  }
  Index(f, r, entries_.size());
  entries_.push_back(e);
  return e.after;
}

uint8_t* RecordTransaction::RecordCommittingFirst(int f, int r) {
  if (files_.ShareMode() > 0 && Find(f, r) == nullptr && files_.HasRecord(f, r) &&
      !files_.KeepRecordLock(f, r, false)) {
    // Another workstation has it: let go of everything before waiting.
    Commit();
  }
  return Record(f, r, true);
}

const uint8_t* RecordTransaction::Peek(int f, int r) {
  if (Entry* found = Find(f, r)) {
    if (found->patch) Materialize(*found);
    return found->after;
  }
  return files_.RecordBytes(f, r);
}

void RecordTransaction::Changed(int f, int r) {
  Entry* found = Find(f, r);
  if (found == nullptr || found->changed) return;
  found->changed = true;
  ++changes_;
  if (f >= 0 && static_cast<size_t>(f) < highestChanged_.size()) {
    int& highest = highestChanged_[static_cast<size_t>(f)];
    if (r > highest) highest = r;
  }
}

int RecordTransaction::RecordCount(int f) {
  const int count = files_.RecordCount(f);
  return std::max(count, highestChanged_[static_cast<size_t>(f)]);
}

void RecordTransaction::HoldInMemory(int f) {
  if (files_.ShareMode() > 0 || f < 1 || f > kMaxDataFiles || held_[static_cast<size_t>(f)]) return;
  const int count = files_.RecordCount(f);
  const auto length = static_cast<size_t>(files_.RecordLength(f));
  if (count < 1) return;
  // Not while the group has records of the file of its own.
  if (flatSpan_[static_cast<size_t>(f)].first != 0 || !index_.empty()) return;
  auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(count) * length);
  if (const uint8_t* run = files_.RecordRun(f, 1, count)) {
    std::memcpy(copy.get(), run, static_cast<size_t>(count) * length);
  } else {
    for (int r = 1; r <= count; ++r)
      std::memcpy(copy.get() + static_cast<size_t>(r - 1) * length, files_.RecordBytes(f, r), length);
  }
  files_.ForgetRecords(f, 1, count);
  held_[static_cast<size_t>(f)] = std::move(copy);
  heldCount_[static_cast<size_t>(f)] = count;
}

void RecordTransaction::Release(int f) {
  if (f < 1 || f > kMaxDataFiles || !held_[static_cast<size_t>(f)]) return;
  // Kept while the group still has records of it.
  for (const Entry& e : entries_)
    if (e.held && e.f == f) return;
  held_[static_cast<size_t>(f)].reset();
  heldCount_[static_cast<size_t>(f)] = 0;
}

uint8_t* RecordTransaction::HeldRecord(int f, int r) {
  if (f < 1 || f > kMaxDataFiles || r < 1 || r > heldCount_[static_cast<size_t>(f)]) return nullptr;
  uint8_t* copy = held_[static_cast<size_t>(f)].get();
  return copy == nullptr ? nullptr : copy + static_cast<size_t>(r - 1) * static_cast<size_t>(files_.RecordLength(f));
}

void RecordTransaction::HoldFileLock(int f, LockMode mode, LockMode after) {
  for (const auto& held : fileLocks_)
    if (held.first == f) return;
  files_.LockDataFile(f, mode);
  fileLocks_.emplace_back(f, after);
}

void RecordTransaction::AddMarker(int value) { markers_.push_back(value); }

// The changed entries in the order they are written: by file, then record.
std::vector<const RecordTransaction::Entry*> RecordTransaction::SortedChanges() const {
  std::vector<const Entry*> changed;
  changed.reserve(changes_);
  if (index_.empty()) {
    // Every entry is in a flat table: walking each file's span of them in
    // record order gives the order without sorting.
    for (size_t f = 1; f < flat_.size(); ++f) {
      const auto [first, last] = flatSpan_[f];
      if (first == 0) continue;
      const std::vector<uint32_t>& table = flat_[f];
      for (int r = first; r <= last; ++r) {
        const uint32_t k = table[static_cast<size_t>(r)];
        if (k != 0 && entries_[k - 1].changed) changed.push_back(&entries_[k - 1]);
      }
    }
    return changed;
  }
  for (const Entry& e : entries_)
    if (e.changed) changed.push_back(&e);
  std::sort(changed.begin(), changed.end(),
            [](const Entry* a, const Entry* b) { return a->f != b->f ? a->f < b->f : a->r < b->r; });
  return changed;
}

// The stretches in which `after` differs from `before`, appended to
// ranges_ as (offset, length) pairs.
void RecordTransaction::DiffRanges(const uint8_t* before, const uint8_t* after, size_t n, size_t base) {
  size_t i = 0;
  while (i < n) {
    // Equal stretches are skipped eight bytes at a time.
    while (i + 8 <= n && std::memcmp(before + i, after + i, 8) == 0) i += 8;
    while (i < n && before[i] == after[i]) ++i;
    if (i >= n) break;
    size_t end = i + 1;
    for (size_t j = end; j < n && j - end < kJoinGap; ++j)
      if (before[j] != after[j]) end = j + 1;
    ranges_.emplace_back(static_cast<uint16_t>(base + i), static_cast<uint16_t>(end - i));
    i = end;
  }
}

// Writes the group at the end of the log, a piece at a time, so a group
// of any size needs no more memory than the piece (and the ranges of each
// record).  A crash between the pieces leaves a torn group, like a crash
// during a single write.
uint64_t RecordTransaction::WriteGroup(const std::vector<const Entry*>& changed) {
  // First the ranges each record changes in, and what they held; the
  // entries made of them (below) give the group's size, which its header
  // carries.
  ranges_.clear();
  oldBytes_.clear();
  rangeEnds_.clear();
  const Entry* previous = nullptr;
  // The records behind are let go of as the group's span is read: a group
  // of a few megabytes reads a stretch of its files as large again.
  int forgetFrom = 0;
  for (const Entry* e : changed) {
    if (previous == nullptr || previous->f != e->f) {
      if (previous != nullptr) files_.ForgetRecords(previous->f, forgetFrom, previous->r);
      forgetFrom = e->r;
    } else if (static_cast<uint64_t>(e->r - forgetFrom) * e->length >= kForgetSpan) {
      files_.ForgetRecords(e->f, forgetFrom, e->r - 1);
      forgetFrom = e->r;
    }
    const size_t firstRange = ranges_.size();
    if (!e->existed) {
      ranges_.emplace_back(0, static_cast<uint16_t>(e->length));
    } else {
      const uint8_t* before = e->before;
      if (before == nullptr) {
        // The file still holds it: nothing of the group is written yet.
        before = files_.RecordBytes(e->f, e->r);
      }
      if (e->patch) {
        // Only the patch's bytes can differ.
        const size_t from = PatchOffset(*e);
        DiffRanges(before + from, e->after + 3, e->after[2], from);
      } else {
        DiffRanges(before, e->after, e->length);
      }
      for (size_t k = firstRange; k < ranges_.size(); ++k) {
        const size_t at = oldBytes_.size();
        oldBytes_.resize(at + ranges_[k].second);
        std::memcpy(oldBytes_.data() + at, before + ranges_[k].first, ranges_[k].second);
      }
    }
    rangeEnds_.push_back(static_cast<uint32_t>(ranges_.size()));
    previous = e;
  }
  if (previous != nullptr) files_.ForgetRecords(previous->f, forgetFrom, previous->r);

  // Then the entries as the log holds them: consecutive records of a file
  // whose one changed stretch is the same bytes changed to the same bytes
  // (a posting's posted flags) make one run entry; that gives the size.
  const auto rangeStart = [this](size_t k) { return k == 0 ? size_t{0} : size_t{rangeEnds_[k - 1]}; };
  const auto newBytes = [](const Entry& e, size_t offset) {
    return e.patch ? e.after + 3 + (offset - PatchOffset(e)) : e.after + offset;
  };
  const auto oneRange = [&](size_t k) { return changed[k]->existed && rangeEnds_[k] - rangeStart(k) == 1; };
  // The entry after the run that entry k starts (k + 1: no run); its old
  // bytes begin at oldAt, and a run's members have theirs side by side.
  const auto runEnd = [&](size_t k, size_t oldAt) {
    size_t end = k + 1;
    if (changed.size() > kMaxRunRecords || !oneRange(k)) return end;
    const Entry& a = *changed[k];
    const auto [offset, length] = ranges_[rangeStart(k)];
    for (; end < changed.size() && end - k < kMaxRun; ++end) {
      const Entry& b = *changed[end];
      if (b.f != a.f || b.r != a.r + static_cast<int>(end - k) || !oneRange(end) ||
          ranges_[rangeStart(end)] != ranges_[rangeStart(k)] ||
          std::memcmp(oldBytes_.data() + oldAt + (end - k) * length, oldBytes_.data() + oldAt, length) != 0 ||
          std::memcmp(newBytes(b, offset), newBytes(a, offset), length) != 0)
        break;
    }
    return end;
  };
  // The old bytes of entries k..end - 1 (a run's are its length apiece).
  const auto oldOf = [&](size_t k, size_t end) {
    if (end - k > 1) return (end - k) * ranges_[rangeStart(k)].second;
    size_t n = 0;
    for (size_t j = k; j < end; ++j)
      if (changed[j]->existed)
        for (size_t range = rangeStart(j); range < rangeEnds_[j]; ++range) n += ranges_[range].second;
    return n;
  };
  uint64_t size = kGroupHeader + 4;
  uint32_t count = 0;
  previous = nullptr;
  runs_.clear();
  for (size_t k = 0, oldAt = 0; k < changed.size();) {
    const Entry& e = *changed[k];
    const size_t end = runEnd(k, oldAt);
    if (end - k > 1) runs_.emplace_back(k, end);
    size += 1 + 1 + 4;
    if (previous == nullptr || previous->f != e.f) size += std::min<size_t>(files_.FileName(e.f).size(), 255) + 2;
    if (end - k > 1) {
      size += 4 + 4 + 2 * static_cast<uint64_t>(ranges_[rangeStart(k)].second);
    } else {
      size += 2;
      for (size_t j = rangeStart(k); j < rangeEnds_[k]; ++j)
        size += 4 + (e.existed ? 2 : 1) * static_cast<uint64_t>(ranges_[j].second);
    }
    ++count;
    oldAt += oldOf(k, end);
    previous = changed[end - 1];
    k = end;
  }
  size += 5 * static_cast<uint64_t>(markers_.size());
  if (size > UINT32_MAX) throw RunTimeError(kErrDeviceIO, logName_, "a group too large for the log");
  count += static_cast<uint32_t>(markers_.size());

  // The group is encoded into encoded_ a piece at a time (`used` bytes of
  // it), which grows only for an entry larger than any before.
  std::vector<uint8_t>& out = encoded_;
  const auto room = [&out](size_t need) {
    if (out.size() < need) out.resize(std::max(need, kLogPiece + 2 * 32768 + 512));
  };
  size_t used = 0;
  room(kGroupHeader);
  uint64_t at = logEnd_;
  uint32_t crc = 0;
  // The checksum leaves out the state, which is overwritten when done.
  const auto flush = [&](bool last) {
    if (!last && used < kLogPiece) return;
    crc = Crc32(out.data() + (at == logEnd_ ? kStateAt + 4 : 0), used - (at == logEnd_ ? kStateAt + 4 : 0),
                at == logEnd_ ? Crc32(out.data(), kStateAt) : crc);
    if (last) {
      room(used + 4);
      PutU32At(out.data() + used, crc);
      used += 4;
    }
    log_->WriteAt(at, out.data(), used);
    at += used;
    used = 0;
  };
  uint8_t* header = out.data();
  header = PutU32At(header, kMagic);
  header = PutU32At(header, static_cast<uint32_t>(size));
  header = PutU32At(header, 0);  // state: pending
  PutU32At(header, count);
  used = kGroupHeader;
  previous = nullptr;
  size_t nextRun = 0;
  for (size_t k = 0, oldAt = 0, end = 0; k < changed.size(); oldAt += oldOf(k, end), k = end) {
    const Entry& e = *changed[k];
    end = nextRun < runs_.size() && runs_[nextRun].first == k ? runs_[nextRun++].second : k + 1;
    const bool run = end - k > 1;
    const bool newFile = previous == nullptr || previous->f != e.f;
    const std::string* name = newFile ? &files_.FileName(e.f) : nullptr;
    const size_t nameLength = newFile ? std::min<size_t>(name->size(), 255) : 0;
    size_t bytes = 1 + 1 + (newFile ? nameLength + 2 : 0) + 4;
    if (run) {
      bytes += 4 + 4 + 2 * static_cast<size_t>(ranges_[rangeStart(k)].second);
    } else {
      bytes += 2;
      for (size_t j = rangeStart(k); j < rangeEnds_[k]; ++j) bytes += 4 + (e.existed ? 2u : 1u) * ranges_[j].second;
    }
    room(used + bytes);
    uint8_t* p = out.data() + used;
    used += bytes;
    *p++ = run ? kRunEntry : e.existed ? kRecordEntry : kAppendedEntry;
    *p++ = static_cast<uint8_t>(nameLength);  // 0: the file of the entry before
    if (newFile) {
      std::memcpy(p, name->data(), nameLength);
      p += nameLength;
      p = PutU16At(p, e.length);
    }
    p = PutU32At(p, static_cast<uint32_t>(e.r));
    if (run) {
      // The records, and their one range with its old and new bytes.
      const auto [offset, length] = ranges_[rangeStart(k)];
      p = PutU32At(p, static_cast<uint32_t>(end - k));
      p = PutU16At(p, offset);
      p = PutU16At(p, length);
      std::memcpy(p, oldBytes_.data() + oldAt, length);
      p += length;
      std::memcpy(p, newBytes(e, offset), length);
    } else {
      p = PutU16At(p, static_cast<uint32_t>(rangeEnds_[k] - rangeStart(k)));
      const uint8_t* old = oldBytes_.data() + oldAt;
      for (size_t range = rangeStart(k); range < rangeEnds_[k]; ++range) {
        const auto [offset, length] = ranges_[range];
        p = PutU16At(p, offset);
        p = PutU16At(p, length);
        if (e.existed) {
          std::memcpy(p, old, length);
          p += length;
          old += length;
        }
        std::memcpy(p, newBytes(e, offset), length);
        p += length;
      }
    }
    previous = changed[end - 1];
    flush(false);
  }
  for (const int marker : markers_) {
    room(used + 5);
    out[used] = kMarkerEntry;
    PutU32At(out.data() + used + 1, static_cast<uint32_t>(marker));
    used += 5;
    flush(false);
  }
  flush(true);
  return size;
}

void RecordTransaction::ReleaseLocks() {
  for (const int f : lockedFiles_) files_.ReleaseKeptRecords(f);
  lockedFiles_.clear();
  for (const auto& [f, after] : fileLocks_) files_.LockDataFile(f, after);
}

// Writes the group's records, a run of consecutive records of a file in one
// write.
void RecordTransaction::ApplyEntries(const std::vector<const Entry*>& changed) {
  ErrorTrap* trap = files_.errorTrap();
  files_.SetErrorTrap(nullptr);
  try {
    std::set<int> touched;
    std::vector<uint8_t> run;
    // Alone on the files, a few unchanged records between two changed ones
    // are written too, as the file holds them: one write instead of two,
    // and rewriting a record's own bytes can harm nothing, torn or not.
    // Shared, another workstation may be writing them.
    const bool bridge = files_.ShareMode() == 0;
    constexpr size_t kBridgeBytes = 4096;
    // The run is built in `run`, `used` bytes of it.
    size_t used = 0;
    const auto append = [&run, &used](size_t n) {
      if (run.size() < used + n) run.resize(std::max(used + n, run.size() * 2));
      uint8_t* at = run.data() + used;
      used += n;
      return at;
    };
    // A record as the group leaves it, appended to the run: a patch is the
    // file's record with its bytes set.
    const auto appendAfter = [&](const Entry& e) {
      uint8_t* at = append(e.length);
      if (!e.patch) {
        std::memcpy(at, e.after, e.length);
        return;
      }
      std::memcpy(at, files_.RecordBytes(e.f, e.r), e.length);
      std::memcpy(at + PatchOffset(e), e.after + 3, e.after[2]);
    };
    for (size_t k = 0; k < changed.size();) {
      const Entry& first = *changed[k];
      if (first.held) {
        // The copy held in memory is the file as the group leaves it: a run
        // of its changed records (and the few between) is written from it.
        size_t end = k + 1;
        while (end < changed.size() && changed[end]->held && changed[end]->f == first.f &&
               static_cast<size_t>(changed[end]->r - changed[end - 1]->r - 1) * first.length <= kBridgeBytes)
          ++end;
        const int count = changed[end - 1]->r - first.r + 1;
        WriteOrLeavePending(trap, "writing record " + std::to_string(first.r) + " of " + files_.FileName(first.f),
                            [&] { files_.WriteRecords(first.f, first.r, count, first.after); });
        touched.insert(first.f);
        files_.ForgetRecords(first.f, first.r, first.r + count - 1);
        k = end;
        continue;
      }
      used = 0;
      appendAfter(first);
      size_t end = k + 1;
      // (At most a piece of the log's size in one write, to keep the copy small.)
      while (end < changed.size() && used < kLogPiece) {
        const Entry& before = *changed[end - 1];
        const Entry& next = *changed[end];
        if (next.f != first.f || next.length != first.length) break;
        const auto gap = static_cast<size_t>(next.r - before.r - 1);
        if (gap > 0 && !(bridge && before.existed && next.existed && gap * first.length <= kBridgeBytes)) break;
        if (const uint8_t* kept = gap > 0 ? files_.RecordRun(first.f, before.r + 1, static_cast<int>(gap)) : nullptr) {
          std::memcpy(append(gap * first.length), kept, gap * first.length);
        } else {
          for (int r = before.r + 1; r < next.r; ++r)
            std::memcpy(append(first.length), files_.RecordBytes(first.f, r), first.length);
        }
        appendAfter(next);
        ++end;
      }
      const int count = static_cast<int>(used / first.length);
      WriteOrLeavePending(trap, "writing record " + std::to_string(first.r) + " of " + files_.FileName(first.f),
                          [&] { files_.WriteRecords(first.f, first.r, count, run.data()); });
      touched.insert(first.f);
      // Written: its records need not stay in memory (see WriteGroup).
      if (used >= kForgetSpan) files_.ForgetRecords(first.f, first.r, first.r + count - 1);
      k = end;
    }
    ReleaseLocks();
    for (const int f : touched)
      WriteOrLeavePending(trap, "saving " + files_.FileName(f), [&] { files_.SyncDataFile(f); });
  } catch (...) {
    files_.SetErrorTrap(trap);
    throw;
  }
  files_.SetErrorTrap(trap);
}

void RecordTransaction::Commit() {
  // After a commit that failed, the group is in the log for the next start
  // to complete (or, when the log itself could not be written, was never
  // anywhere): nothing more is written by this run.
  if (failed_) return;
  try {
    CommitGroup();
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void RecordTransaction::CommitGroup() {
  if (Empty() && fileLocks_.empty()) return;
  // A held record the group read and did not change is the file's again
  // before anything is written from the copy.
  for (const Entry& e : entries_)
    if (e.held && !e.changed) std::memcpy(e.after, files_.RecordBytes(e.f, e.r), e.length);
  if (hasStateMarker_) {
    markers_.push_back(stateMarker_);
    hasStateMarker_ = false;
  }
  if (changes_ > 0 || !markers_.empty()) {
    const std::vector<const Entry*> changed = SortedChanges();
    uint64_t groupSize = 0;
    ErrorTrap* trap = files_.errorTrap();
    WriteOrLeavePending(trap, "writing the posting log " + logName_, [&] {
      if (!log_) {
        logCreated_ = !files_.env().Exists(LogHostPath());
        log_ = files_.env().Open(LogHostPath(), OpenMode::kReadWriteCreate);
        logEnd_ = log_->Size();
      }
      groupSize = WriteGroup(changed);
      log_->Sync();
      doneUnsynced_ = false;
      // A new log must outlive a power cut as surely as its bytes.
      if (logCreated_) files_.env().SyncDirectory(LogHostPath());
      logCreated_ = false;
    });
    const uint64_t groupAt = logEnd_;
    logEnd_ += groupSize;
    ApplyEntries(changed);
    uint8_t done[4];
    for (int i = 0; i < 4; ++i) done[i] = static_cast<uint8_t>(kDone >> (8 * i));
    // The mark is made durable by the next group's sync, by removing the
    // log, or when the work ends otherwise (the destructor): until then a
    // crash only has recovery write the same after-images once more.
    WriteOrLeavePending(trap, "writing the posting log " + logName_,
                        [&] { log_->WriteAt(groupAt + kStateAt, done, 4); });
    doneUnsynced_ = true;
  } else {
    ReleaseLocks();
  }
  for (const Entry& e : entries_) {
    if (e.f >= 1 && e.f < static_cast<int>(flat_.size()) && e.r >= 1 && e.r < kFlatIndexLimit &&
        static_cast<size_t>(e.r) < flat_[static_cast<size_t>(e.f)].size())
      flat_[static_cast<size_t>(e.f)][static_cast<size_t>(e.r)] = 0;
  }
  std::fill(flatSpan_.begin(), flatSpan_.end(), std::pair<int, int>{0, 0});
  entries_.clear();
  index_.clear();
  markers_.clear();
  fileLocks_.clear();
  changes_ = 0;
  std::fill(highestChanged_.begin(), highestChanged_.end(), 0);
  chunk_ = 0;
  chunkUsed_ = 0;
}

void RecordTransaction::Finish() {
  for (int f = 1; f <= kMaxDataFiles; ++f) Release(f);
  log_.reset();
  logEnd_ = 0;
  const std::string host = LogHostPath();
  WriteOrLeavePending(files_.errorTrap(), "removing the posting log " + logName_, [&] {
    if (files_.env().Exists(host)) {
      files_.env().Remove(host);
      files_.env().SyncDirectory(host);
    }
  });
}

// --- Recovery -------------------------------------------------------------------

// A record change as the log holds it.  Its ranges are read in place from
// the log's bytes: in a "QMT2" group the encoded ranges, in a "QMTX" group
// one range over the whole record (the before- and after-images).
struct RecordTransaction::Image {
  std::string_view name;
  int length = 0;
  int record = 0;
  bool appended = false;  // not in its file when the group read it
  bool whole = false;     // every byte of it could be read
  bool wholeImages = false;
  const uint8_t* ranges = nullptr;  // "QMT2": the encoded ranges
  uint16_t rangeCount = 0;
  const uint8_t* before = nullptr;  // "QMTX"
  const uint8_t* after = nullptr;

  // fn(offset, length, old bytes or nullptr for zeros, new bytes) for each
  // range, until fn returns false; returns whether every call returned true.
  template <typename Fn>
  bool EachRange(Fn fn) const {
    if (wholeImages) return fn(size_t{0}, static_cast<size_t>(length), before, after);
    const uint8_t* p = ranges;
    for (uint16_t k = 0; k < rangeCount; ++k) {
      const size_t offset = static_cast<size_t>(p[0] | (p[1] << 8));
      const size_t n = static_cast<size_t>(p[2] | (p[3] << 8));
      p += 4;
      const uint8_t* old = appended ? nullptr : p;
      if (!appended) p += n;
      if (!fn(offset, n, old, p)) return false;
      p += n;
    }
    return true;
  }
};

namespace {

using Image = RecordTransaction::Image;

void PutU32Into(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Group {
  size_t at = 0;
  size_t size = 0;
  uint32_t magic = kMagic;
  uint32_t state = 0;
  bool valid = false;     // checksum and layout hold
  bool complete = false;  // every entry (markers included) could be read
  std::vector<Image> images;
  std::vector<int> markers;
};

// The entries of a "QMTX" group from `p` on; returns where they end.
size_t ParseWholeImages(const uint8_t* g, size_t p, size_t end, uint32_t count, Group& group, uint32_t* read) {
  uint32_t k = 0;
  for (; k < count; ++k) {
    if (p >= end || p + 1 + static_cast<size_t>(g[p]) + 6 > end) break;
    const size_t nameLength = g[p];
    Image image;
    image.name = std::string_view(reinterpret_cast<const char*>(g + p + 1), nameLength);
    p += 1 + nameLength;
    image.length = GetU16(g + p);
    image.record = static_cast<int>(GetU32(g + p + 2));
    p += 6;
    if (nameLength == 0) {
      group.markers.push_back(image.record);
      continue;
    }
    const auto length = static_cast<size_t>(image.length);
    if (length == 0 || image.record < 1) break;
    image.wholeImages = true;
    image.before = g + p;
    const size_t beforeBytes = std::min(length, end - p);
    p += beforeBytes;
    image.after = g + p;
    const size_t afterBytes = std::min(length, end - p);
    p += afterBytes;
    image.whole = beforeBytes == length && afterBytes == length;
    // An appended record's before-image is all zeros.
    image.appended = image.whole && std::all_of(image.before, image.before + length, [](uint8_t b) { return b == 0; });
    group.images.push_back(image);
    if (!image.whole) {
      ++k;
      break;
    }
  }
  *read = k;
  return p;
}

// The entries of a "QMT2" group from `p` on; returns where they end.
size_t ParseRanges(const uint8_t* g, size_t p, size_t end, uint32_t count, Group& group, uint32_t* read) {
  uint32_t k = 0;
  size_t runRecords = 0;
  std::string_view name;
  int length = 0;
  for (; k < count; ++k) {
    if (p >= end) break;
    const uint8_t kind = g[p];
    if (kind == kMarkerEntry) {
      if (p + 5 > end) break;
      group.markers.push_back(static_cast<int>(GetU32(g + p + 1)));
      p += 5;
      continue;
    }
    if ((kind != kRecordEntry && kind != kAppendedEntry && kind != kRunEntry) || p + 2 > end) break;
    const size_t nameLength = g[p + 1];
    size_t q = p + 2;
    if (nameLength > 0) {
      if (q + nameLength + 2 > end) break;
      name = std::string_view(reinterpret_cast<const char*>(g + q), nameLength);
      length = GetU16(g + q + nameLength);
      q += nameLength + 2;
    }
    if (name.empty() || length == 0 || q + 6 > end) break;
    if (kind == kRunEntry) {
      // Each record of the run as an entry of its own, sharing the one
      // range (offset | length | old bytes | new bytes) that follows.
      if (q + 12 > end) break;
      const int first = static_cast<int>(GetU32(g + q));
      const uint32_t records = GetU32(g + q + 4);
      const size_t offset = GetU16(g + q + 8);
      const size_t n = GetU16(g + q + 10);
      if (first < 1 || records < 2 || records > kMaxRun || offset + n > static_cast<size_t>(length) ||
          static_cast<uint64_t>(first) + records > (uint64_t{1} << 31) || runRecords + records > kMaxRunRecords)
        break;
      runRecords += records;
      const bool fits = q + 12 + 2 * n <= end;
      Image image;
      image.name = name;
      image.length = length;
      image.rangeCount = 1;
      image.ranges = g + q + 8;
      image.whole = fits;
      for (uint32_t i = 0; i < (fits ? records : 1); ++i) {
        image.record = first + static_cast<int>(i);
        group.images.push_back(image);
      }
      if (!fits) {
        p = end;
        ++k;
        break;
      }
      p = q + 12 + 2 * n;
      continue;
    }
    Image image;
    image.name = name;
    image.length = length;
    image.record = static_cast<int>(GetU32(g + q));
    image.appended = kind == kAppendedEntry;
    image.rangeCount = GetU16(g + q + 4);
    q += 6;
    image.ranges = g + q;
    if (image.record < 1) break;
    // Every range within the record, and all of it in the log.
    bool fits = true;
    for (uint16_t r = 0; r < image.rangeCount; ++r) {
      if (q + 4 > end) {
        fits = false;
        break;
      }
      const size_t offset = GetU16(g + q);
      const size_t n = GetU16(g + q + 2);
      if (offset + n > static_cast<size_t>(length)) {
        fits = false;
        break;
      }
      q += 4 + (image.appended ? 1 : 2) * n;
      if (q > end) {
        fits = false;
        break;
      }
    }
    // An appended record's one range is the whole record.
    if (fits && image.appended &&
        !(image.rangeCount == 1 && GetU16(image.ranges) == 0 && GetU16(image.ranges + 2) == length))
      break;
    image.whole = fits;
    group.images.push_back(image);
    if (!fits) {
      p = end;
      ++k;
      break;
    }
    p = q;
  }
  *read = k;
  return p;
}

// Reads the group at `at`.  With `lenient`, a group whose checksum fails or
// that runs past the end is read as far as its entries go, the last record
// cut short included.
Group ParseGroup(const std::vector<uint8_t>& bytes, size_t at, bool lenient) {
  Group group;
  group.at = at;
  const size_t left = bytes.size() - at;
  if (left < kGroupHeader) return group;
  const uint8_t* g = bytes.data() + at;
  const uint32_t magic = GetU32(g);
  if (!IsGroupMagic(magic) && !lenient) return group;
  // A damaged mark is read as the form the system writes.
  group.magic = magic == kWholeMagic ? kWholeMagic : kMagic;
  const uint32_t claimed = GetU32(g + 4);
  group.state = GetU32(g + kStateAt);
  group.size = claimed;
  const bool sizeFits = claimed >= kGroupHeader + 4 && claimed <= left;
  if (sizeFits && IsGroupMagic(magic)) {
    uint32_t crc = Crc32(g, kStateAt);
    crc = Crc32(g + kStateAt + 4, claimed - kStateAt - 8, crc);
    group.valid = crc == GetU32(g + claimed - 4);
  }
  if (!group.valid && !lenient) return group;
  // The entries end before the checksum; a damaged size leaves only the
  // bytes there are.
  const size_t end = sizeFits ? claimed - 4 : left;
  const uint32_t count = GetU32(g + 12);
  uint32_t read = 0;
  const size_t p = group.magic == kWholeMagic ? ParseWholeImages(g, kGroupHeader, end, count, group, &read)
                                              : ParseRanges(g, kGroupHeader, end, count, group, &read);
  const bool whole = read == count && (group.images.empty() || group.images.back().whole);
  group.complete = whole && p == end && sizeFits;
  if (group.valid && !group.complete) group.valid = false;  // a checksum over nonsense
  return group;
}

}  // namespace

bool RecordTransaction::NeedsRecovery() { return NeedsRecovery(files_.env(), LogHostPath()); }

bool RecordTransaction::NeedsRecovery(FileEnv& env, const std::string& host) {
  if (!env.Exists(host)) return false;
  std::unique_ptr<File> log = env.Open(host, OpenMode::kReadOnly);
  const uint64_t size = log->Size();
  uint64_t at = 0;
  uint8_t header[kGroupHeader];
  while (at < size) {
    if (log->ReadAt(at, header, kGroupHeader) < kGroupHeader) return true;
    const uint32_t groupSize = GetU32(header + 4);
    if (!IsGroupMagic(GetU32(header)) || GetU32(header + kStateAt) != kDone || groupSize < kGroupHeader + 4 ||
        groupSize > size - at)
      return true;
    at += groupSize;
  }
  return false;
}

std::string RecordTransaction::SetAside() {
  log_.reset();
  logEnd_ = 0;
  const size_t dot = logName_.rfind('.');
  const std::string base = dot == std::string::npos ? logName_ : logName_.substr(0, dot);
  FileEnv& env = files_.env();
  for (int n = 1; n <= 99; ++n) {
    const std::string name = base + ".L" + (n < 10 ? "0" : "") + std::to_string(n);
    const std::string host = files_.ResolvePath(logPath_, name);
    if (env.Exists(host)) continue;
    env.Rename(LogHostPath(), host);
    env.SyncDirectory(host);
    return name;
  }
  throw RunTimeError(kErrFileAlreadyExists, logName_, "no free name to set the log aside");
}

RecordTransaction::Recovery RecordTransaction::Recover(int spareFile) {
  Recovery result;
  const std::string host = LogHostPath();
  FileEnv& env = files_.env();
  if (!env.Exists(host)) return result;
  std::unique_ptr<File> log = env.Open(host, OpenMode::kReadWriteCreate);
  const uint64_t size = log->Size();
  if (size > (uint64_t{1} << 31)) throw RunTimeError(kErrLogDamaged, logName_, "the log is larger than any posting");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  bytes.resize(log->ReadAt(0, bytes.data(), bytes.size()));

  const auto damaged = [&](const std::string& what) { return RunTimeError(kErrLogDamaged, logName_, what); };
  const auto near = [](size_t at) { return "at byte " + std::to_string(at); };

  // 1. The groups, and a damaged stretch wherever one is.
  std::vector<Group> groups;
  size_t at = 0;
  bool tail = false;  // a damaged end from `at` on
  while (at < bytes.size()) {
    Group group = ParseGroup(bytes, at, false);
    if (group.valid) {
      at += group.size;
      groups.push_back(std::move(group));
      continue;
    }
    // Damage.  A good group further on means this stretch was done: groups
    // are only appended after the one before is marked done.
    size_t next = at + 1;
    for (; next + kGroupHeader + 4 <= bytes.size(); ++next) {
      if (!IsGroupMagic(GetU32(bytes.data() + next))) continue;
      if (ParseGroup(bytes, next, false).valid) break;
    }
    if (next + kGroupHeader + 4 > bytes.size()) {
      tail = true;
      break;
    }
    Group stretch = ParseGroup(bytes, at, true);
    if (!stretch.complete || stretch.at + stretch.size != next) {
      // Its markers (the payroll lines it applied) cannot be read.
      throw damaged("group " + near(at) + " unreadable");
    }
    stretch.state = kDone;
    stretch.valid = true;
    ++result.groupsMarkedDone;
    groups.push_back(std::move(stretch));
    at = next;
  }

  // 2. A damaged end: what the files hold decides.
  bool rewriteTail = false;
  Group last;
  if (tail) {
    last = ParseGroup(bytes, at, true);
    // The entries are in writing order, and the files hold a first part
    // of those writes: when the first record still holds its before-image,
    // nothing of the group was written.
    // Written: every record holds its after-image (kUnknown, an image cut
    // short after every whole one in writing order, rules that out).  Each
    // record is compared once, and no further than the verdict needs: both
    // outcomes ruled out is damage whatever the rest holds.
    int after = 0;
    bool allAfter = last.complete;
    Holds first = Holds::kUnknown;
    for (size_t k = 0; k < last.images.size(); ++k) {
      const Holds holds = Compare(last.images[k], spareFile);
      if (k == 0) first = holds;
      if (holds == Holds::kAfter) ++after;
      if (holds != Holds::kAfter && holds != Holds::kBoth) allAfter = false;
      if (!(first == Holds::kBefore && after == 0) && !allAfter) break;
    }
    CloseCompared(spareFile);
    const bool untouched = first == Holds::kBefore && after == 0;
    const bool written = allAfter && after > 0;
    if (!untouched && !written)
      throw damaged("group " + near(at) + (last.images.empty() ? " unreadable" : " partly written"));
    if (untouched) {
      ++result.groupsDiscarded;  // never reached the files
    } else {
      ++result.groupsMarkedDone;
      rewriteTail = true;
    }
  }

  // 3. Only the last group may still be on its way; earlier ones were done.
  for (size_t k = 0; k < groups.size(); ++k) {
    Group& group = groups[k];
    const bool lastGroup = k + 1 == groups.size() && !rewriteTail;
    result.markers.insert(result.markers.end(), group.markers.begin(), group.markers.end());
    if (group.state == kDone) continue;
    if (lastGroup) {
      // A state that is neither pending nor done is damage: the records
      // must show that nobody changed them since.
      if (group.state != 0 && files_.ShareMode() == 0)
        for (const Image& image : group.images)
          if (Compare(image, spareFile) == Holds::kNeither) {
            CloseCompared(spareFile);
            throw damaged("record " + std::to_string(image.record) + " of " + std::string(image.name) +
                          " was changed since");
          }
      CloseCompared(spareFile);
      Apply(group.images, spareFile, &result);
      ++result.groupsApplied;
    }
    uint8_t done[4];
    for (int i = 0; i < 4; ++i) done[i] = static_cast<uint8_t>(kDone >> (8 * i));
    log->WriteAt(group.at + kStateAt, done, 4);
    log->Sync();
  }
  if (tail) {
    if (rewriteTail) {
      // The group as it was written, whole again and marked done.
      result.markers.insert(result.markers.end(), last.markers.begin(), last.markers.end());
      std::vector<uint8_t> whole(bytes.begin() + static_cast<ptrdiff_t>(at),
                                 bytes.begin() + static_cast<ptrdiff_t>(at + last.size - 4));
      PutU32Into(whole, 0, last.magic);
      PutU32Into(whole, kStateAt, 0);
      uint32_t crc = Crc32(whole.data(), kStateAt);
      crc = Crc32(whole.data() + kStateAt + 4, whole.size() - kStateAt - 4, crc);
      PutU32(whole, crc);
      PutU32Into(whole, kStateAt, kDone);
      log->Truncate(at);
      log->WriteAt(at, whole.data(), whole.size());
    } else {
      log->Truncate(at);
    }
    log->Sync();
  }
  return result;
}

// What record `image.record` of its file holds now, against the images.
RecordTransaction::Holds RecordTransaction::Compare(const Image& image, int spareFile) {
  if (!image.whole) return Holds::kUnknown;
  // A name no file can have is damage in the log itself.
  if (image.name.empty()) return Holds::kNeither;
  ErrorTrap* trap = files_.errorTrap();
  files_.SetErrorTrap(nullptr);
  try {
    const Holds holds = CompareNow(image, spareFile);
    files_.SetErrorTrap(trap);
    return holds;
  } catch (const RunTimeError& error) {
    files_.SetErrorTrap(trap);
    CloseCompared(spareFile);
    if (error.number() == kErrBadFileName || error.number() == kErrPathNotFound) return Holds::kNeither;
    throw;
  } catch (...) {
    files_.SetErrorTrap(trap);
    CloseCompared(spareFile);
    throw;
  }
}

namespace {

// Whether `current` holds the old (`before`) or the new bytes of every
// range of `image`.
bool HoldsImage(const Image& image, const uint8_t* current, bool before) {
  return image.EachRange([&](size_t offset, size_t n, const uint8_t* old, const uint8_t* now) {
    const uint8_t* expected = before ? old : now;
    if (expected != nullptr) return std::memcmp(current + offset, expected, n) == 0;
    return std::all_of(current + offset, current + offset + n, [](uint8_t b) { return b == 0; });
  });
}

}  // namespace

RecordTransaction::Holds RecordTransaction::CompareNow(const Image& image, int spareFile) {
  const std::string dosName(image.name);
  int f = files_.FindOpen(dosName);
  if (f == spareFile && (compared_ != dosName || comparedLength_ != image.length)) f = 0;
  if (f == 0 || files_.RecordLength(f) != image.length) {
    CloseCompared(spareFile);
    const size_t slash = dosName.find_last_of("\\:");
    const std::string path = slash == std::string::npos ? "" : dosName.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dosName : dosName.substr(slash + 1);
    // The group's files were all there before it was written: a name of a
    // file that is not there is damage in the log.
    if (!files_.FileExists(path, name)) return Holds::kNeither;
    f = spareFile;
    files_.OpenDataFile(f, image.length, "", dosName, LockMode::kNone, OpenMode::kReadOnly);
    compared_ = dosName;
    comparedLength_ = image.length;
  }
  // A record past the end was never appended; any other was there when
  // the group read it.
  Holds holds = image.appended ? Holds::kBefore : Holds::kNeither;
  if (image.record <= files_.RecordCount(f)) {
    files_.ReadRecord(f, image.record);
    const uint8_t* current = files_.Buffer(f);
    const bool isBefore = HoldsImage(image, current, true);
    const bool isAfter = HoldsImage(image, current, false);
    holds = isBefore && isAfter ? Holds::kBoth : isBefore ? Holds::kBefore : isAfter ? Holds::kAfter : Holds::kNeither;
  }
  return holds;
}

void RecordTransaction::CloseCompared(int spareFile) {
  if (!compared_.empty() && files_.IsOpen(spareFile)) files_.CloseDataFile(spareFile);
  compared_.clear();
  comparedLength_ = 0;
}

// Writes the after-images that are not in their files yet: each file opened
// once for its entries, runs of consecutive records in one write, one sync
// per file.
void RecordTransaction::Apply(std::vector<Image>& images, int spareFile, Recovery* result) {
  // In the log's order (the order of the first writing), so a crash during
  // recovery leaves the same kind of first part written.
  std::vector<uint8_t> run;
  std::vector<uint8_t> record;
  for (size_t k = 0; k < images.size();) {
    size_t end = k + 1;
    while (end < images.size() && images[end].name == images[k].name && images[end].length == images[k].length) ++end;
    const Image& first = images[k];
    const auto length = static_cast<size_t>(first.length);
    const std::string dosName(first.name);
    int f = files_.FindOpen(dosName);
    if (f == 0 || files_.RecordLength(f) != first.length) {
      f = spareFile;
      files_.OpenDataFile(f, first.length, "", dosName, LockMode::kPosting);
    }
    int runStart = 0;
    int runCount = 0;
    const auto flush = [&] {
      if (runCount > 0) files_.WriteRecords(f, runStart, runCount, run.data());
      runCount = 0;
      run.clear();
    };
    for (size_t j = k; j < end; ++j) {
      const Image& image = images[j];
      const bool exists = image.record <= files_.RecordCount(f);
      bool applied = false;
      bool untouched = !exists;
      // The record as it will be written: as it is, with the new bytes.
      record.assign(length, 0);
      if (exists) {
        files_.ReadRecord(f, image.record);
        std::memcpy(record.data(), files_.Buffer(f), length);
        applied = HoldsImage(image, record.data(), false);
        untouched = HoldsImage(image, record.data(), true);
      }
      if (applied) {
        flush();
        continue;
      }
      if (!untouched && files_.ShareMode() > 0) {
        ++result->recordsLeft;
        flush();
        continue;
      }
      if (runCount > 0 && image.record != runStart + runCount) flush();
      if (runCount == 0) runStart = image.record;
      image.EachRange([&](size_t offset, size_t n, const uint8_t*, const uint8_t* now) {
        std::memcpy(record.data() + offset, now, n);
        return true;
      });
      run.insert(run.end(), record.begin(), record.end());
      ++runCount;
    }
    flush();
    files_.SyncDataFile(f);
    if (f == spareFile) files_.CloseDataFile(spareFile);
    k = end;
  }
}

}  // namespace qm
