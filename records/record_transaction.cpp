// The record transaction collecting a group: the records it reads and
// changes, their locks, and the memory they take (see
// records/record_transaction.h).  Committing the group is
// record_transaction_write.cpp, recovery record_transaction_recovery.cpp.
#include "records/record_transaction.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

uint64_t Key(int f, int r) { return (static_cast<uint64_t>(f) << 32) | static_cast<uint32_t>(r); }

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

// Records of a piece lie closer than this to one another (a ledger's 64
// accounts): reading the few between costs less than a request of its own.
constexpr size_t kPieceBridgeBytes = 8192;
// And a piece is read in one request of at most this much.
constexpr size_t kPieceBytes = size_t{1} << 17;

void RecordTransaction::Prefetch(int f, const std::vector<int>& records) {
  if (files_.ShareMode() <= 0 || records.empty()) return;
  const auto wanted = [&] {
    std::vector<int> w;
    for (const int r : records)
      if (r >= 1 && Find(f, r) == nullptr && files_.HasRecord(f, r)) w.push_back(r);
    return w;
  };
  std::vector<int> take = wanted();
  if (take.empty()) return;
  if (!files_.KeepRecordSpan(f, take.front(), take.back(), false)) {
    // Another workstation has part of it: let go of everything before
    // waiting.
    Commit();
    take = wanted();
    if (take.empty()) return;
    files_.KeepRecordSpan(f, take.front(), take.back(), true);
  }
  if (std::find(lockedFiles_.begin(), lockedFiles_.end(), f) == lockedFiles_.end()) lockedFiles_.push_back(f);
  const auto length = static_cast<size_t>(files_.RecordLength(f));
  const size_t bridge = std::max<size_t>(1, kPieceBridgeBytes / length);
  const size_t most = std::max<size_t>(1, kPieceBytes / length);
  for (size_t k = 0; k < take.size();) {
    size_t end = k + 1;
    while (end < take.size() && static_cast<size_t>(take[end] - take[end - 1] - 1) <= bridge &&
           static_cast<size_t>(take[end] - take[k] + 1) <= most)
      ++end;
    const int first = take[k];
    const int count = take[end - 1] - first + 1;
    const size_t at = prefetchBytes_.size();
    prefetchBytes_.resize(at + static_cast<size_t>(count) * length);
    const int got = files_.ReadRecords(f, first, count, prefetchBytes_.data() + at);
    if (got < count)
      std::memset(prefetchBytes_.data() + at + static_cast<size_t>(got) * length, 0,
                  static_cast<size_t>(count - got) * length);
    pieces_.push_back({f, first, got, at});
    for (size_t j = k; j < end; ++j) {
      const int r = take[j];
      Entry e{};
      e.f = static_cast<uint8_t>(f);
      e.r = r;
      e.length = static_cast<uint16_t>(length);
      e.existed = true;
      e.locked = true;
      e.after = Allocate(length);
      std::memcpy(e.after, prefetchBytes_.data() + at + static_cast<size_t>(r - first) * length, length);
      e.before = Allocate(length);
      std::memcpy(e.before, e.after, length);
      Index(f, r, entries_.size());
      entries_.push_back(e);
    }
    k = end;
  }
}

const uint8_t* RecordTransaction::Prefetched(int f, int first, int count) const {
  const auto length = static_cast<size_t>(files_.RecordLength(f));
  for (const Piece& p : pieces_)
    if (p.f == f && first >= p.first && first + count <= p.first + p.count)
      return prefetchBytes_.data() + p.at + static_cast<size_t>(first - p.first) * length;
  return nullptr;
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

// Ready for the next group: the entries, markers, locks and chunks of this
// one let go of (the chunks and tables themselves are kept).
void RecordTransaction::ResetGroup() {
  for (const Entry& e : entries_) {
    if (e.f >= 1 && e.f < static_cast<int>(flat_.size()) && e.r >= 1 && e.r < kFlatIndexLimit &&
        static_cast<size_t>(e.r) < flat_[static_cast<size_t>(e.f)].size())
      flat_[static_cast<size_t>(e.f)][static_cast<size_t>(e.r)] = 0;
  }
  std::fill(flatSpan_.begin(), flatSpan_.end(), std::pair<int, int>{0, 0});
  entries_.clear();
  index_.clear();
  markers_.clear();
  pieces_.clear();
  prefetchBytes_.clear();
  fileLocks_.clear();
  changes_ = 0;
  std::fill(highestChanged_.begin(), highestChanged_.end(), 0);
  chunk_ = 0;
  chunkUsed_ = 0;
}

}  // namespace qm
