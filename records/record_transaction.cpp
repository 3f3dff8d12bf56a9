#include "records/record_transaction.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "qmlib/os/crc32.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

constexpr uint32_t kMagic = 0x58544D51;  // "QMTX"
constexpr uint32_t kDone = 0x454E4F44;   // "DONE"
constexpr size_t kGroupHeader = 16;
constexpr size_t kStateAt = 8;

uint64_t Key(int f, int r) { return (static_cast<uint64_t>(f) << 32) | static_cast<uint32_t>(r); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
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

RecordTransaction::~RecordTransaction() = default;

std::string RecordTransaction::LogHostPath() const { return files_.ResolvePath(logPath_, logName_); }

constexpr size_t kChunkSize = 1 << 16;
static_assert(kChunkSize > 32767);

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

uint8_t* RecordTransaction::Record(int f, int r, bool lock) {
  const auto found = index_.find(Key(f, r));
  if (found != index_.end()) return entries_[found->second].after;
  Entry e;
  e.f = f;
  e.r = r;
  e.length = static_cast<uint32_t>(files_.RecordLength(f));
  e.after = Allocate(e.length);
  e.before = nullptr;
  if (r <= files_.RecordCount(f)) {
    files_.ReadRecord(f, r);
    if (lock && files_.ShareMode() > 0) {
      // Held with the group's other records of the file, not in place of
      // them: a group that changes two accounts keeps both locked.
      files_.HoldRecordLock(f, r);
      e.locked = true;
    }
    e.before = Allocate(e.length);
    std::memcpy(e.before, files_.Buffer(f), e.length);
    std::memcpy(e.after, e.before, e.length);
  } else {
    std::memset(e.after, 0, e.length);
  }
  index_[Key(f, r)] = entries_.size();
  entries_.push_back(e);
  return e.after;
}

const uint8_t* RecordTransaction::Peek(int f, int r) {
  const auto found = index_.find(Key(f, r));
  if (found != index_.end()) return entries_[found->second].after;
  files_.ReadRecord(f, r);
  return files_.Buffer(f);
}

void RecordTransaction::Changed(int f, int r) {
  const auto found = index_.find(Key(f, r));
  if (found == index_.end() || entries_[found->second].changed) return;
  entries_[found->second].changed = true;
  ++changes_;
  int& highest = highestChanged_[f];
  if (r > highest) highest = r;
}

int RecordTransaction::RecordCount(int f) {
  const auto highest = highestChanged_.find(f);
  const int count = files_.RecordCount(f);
  return highest == highestChanged_.end() ? count : std::max(count, highest->second);
}

void RecordTransaction::HoldFileLock(int f, int mode, int after) {
  for (const auto& held : fileLocks_)
    if (held.first == f) return;
  files_.LockDataFile(f, mode);
  fileLocks_.emplace_back(f, after);
}

void RecordTransaction::AddMarker(int value) { markers_.push_back(value); }

void RecordTransaction::Encode() {
  std::vector<uint8_t>& out = encoded_;
  out.clear();
  PutU32(out, kMagic);
  PutU32(out, 0);  // size, below
  PutU32(out, 0);  // state: pending
  PutU32(out, 0);  // entries, below
  uint32_t count = 0;
  for (const Entry& e : entries_) {
    if (!e.changed) continue;
    const std::string& name = files_.FileName(e.f);
    const size_t nameLength = std::min<size_t>(name.size(), 255);
    out.push_back(static_cast<uint8_t>(nameLength));
    out.insert(out.end(), name.begin(), name.begin() + static_cast<ptrdiff_t>(nameLength));
    out.push_back(static_cast<uint8_t>(e.length & 0xFF));
    out.push_back(static_cast<uint8_t>(e.length >> 8));
    PutU32(out, static_cast<uint32_t>(e.r));
    if (e.before != nullptr) {
      out.insert(out.end(), e.before, e.before + e.length);
    } else {
      out.insert(out.end(), e.length, 0);
    }
    out.insert(out.end(), e.after, e.after + e.length);
    ++count;
  }
  for (const int marker : markers_) {
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    PutU32(out, static_cast<uint32_t>(marker));
    ++count;
  }
  const auto size = static_cast<uint32_t>(out.size() + 4);
  for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  for (int i = 0; i < 4; ++i) out[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
  // The checksum leaves out the state, which is overwritten when done.
  uint32_t crc = Crc32(out.data(), kStateAt);
  crc = Crc32(out.data() + kStateAt + 4, out.size() - kStateAt - 4, crc);
  PutU32(out, crc);
}

// Writes the group's records, a run of consecutive records of a file in one
// write.
void RecordTransaction::ApplyEntries() {
  std::vector<const Entry*> changed;
  changed.reserve(changes_);
  for (const Entry& e : entries_)
    if (e.changed) changed.push_back(&e);
  std::sort(changed.begin(), changed.end(),
            [](const Entry* a, const Entry* b) { return a->f != b->f ? a->f < b->f : a->r < b->r; });
  ErrorTrap* trap = files_.errorTrap();
  files_.SetErrorTrap(nullptr);
  try {
    std::set<int> touched;
    std::vector<uint8_t> run;
    for (size_t k = 0; k < changed.size();) {
      size_t end = k + 1;
      while (end < changed.size() && changed[end]->f == changed[k]->f && changed[end]->r == changed[end - 1]->r + 1)
        ++end;
      const Entry& first = *changed[k];
      run.clear();
      for (size_t j = k; j < end; ++j) run.insert(run.end(), changed[j]->after, changed[j]->after + changed[j]->length);
      WriteOrLeavePending(trap, "writing record " + std::to_string(first.r) + " of " + files_.FileName(first.f),
                          [&] { files_.WriteRecords(first.f, first.r, static_cast<int>(end - k), run.data()); });
      touched.insert(first.f);
      k = end;
    }
    std::set<int> held;
    for (const Entry& e : entries_)
      if (e.locked) held.insert(e.f);
    for (const int f : held) files_.ReleaseHeldRecords(f);
    for (const auto& [f, after] : fileLocks_) files_.LockDataFile(f, after);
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
  if (!Empty()) {
    Encode();
    const std::vector<uint8_t>& group = encoded_;
    ErrorTrap* trap = files_.errorTrap();
    WriteOrLeavePending(trap, "writing the posting log " + logName_, [&] {
      if (!log_) {
        log_ = files_.env().Open(LogHostPath(), OpenMode::kReadWriteCreate);
        logEnd_ = log_->Size();
      }
      log_->WriteAt(logEnd_, group.data(), group.size());
      log_->Sync();
    });
    const uint64_t groupAt = logEnd_;
    logEnd_ += group.size();
    ApplyEntries();
    uint8_t done[4];
    for (int i = 0; i < 4; ++i) done[i] = static_cast<uint8_t>(kDone >> (8 * i));
    WriteOrLeavePending(trap, "writing the posting log " + logName_, [&] {
      log_->WriteAt(groupAt + kStateAt, done, 4);
      log_->Sync();
    });
  } else {
    for (const auto& [f, after] : fileLocks_) files_.LockDataFile(f, after);
  }
  entries_.clear();
  index_.clear();
  markers_.clear();
  fileLocks_.clear();
  changes_ = 0;
  highestChanged_.clear();
  chunk_ = 0;
  chunkUsed_ = 0;
}

void RecordTransaction::Finish() {
  log_.reset();
  logEnd_ = 0;
  const std::string host = LogHostPath();
  WriteOrLeavePending(files_.errorTrap(), "removing the posting log " + logName_, [&] {
    if (files_.env().Exists(host)) files_.env().Remove(host);
  });
}

RecordTransaction::Recovery RecordTransaction::Recover(int spareFile) {
  Recovery result;
  const std::string host = LogHostPath();
  FileEnv& env = files_.env();
  if (!env.Exists(host)) return result;
  std::unique_ptr<File> log = env.Open(host, OpenMode::kReadWriteCreate);
  const uint64_t size = log->Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{1} << 31)));
  const size_t got = log->ReadAt(0, bytes.data(), bytes.size());
  bytes.resize(got);

  size_t at = 0;
  while (at + kGroupHeader + 4 <= bytes.size()) {
    const uint8_t* g = bytes.data() + at;
    const uint32_t groupSize = GetU32(g + 4);
    if (GetU32(g) != kMagic || groupSize < kGroupHeader + 4 || groupSize > bytes.size() - at) break;
    uint32_t crc = Crc32(g, kStateAt);
    crc = Crc32(g + kStateAt + 4, groupSize - kStateAt - 8, crc);
    if (crc != GetU32(g + groupSize - 4)) break;
    // Walk the entries; a group whose entries do not fit its size is bad.
    struct Image {
      std::string name;
      int length;
      int record;
      const uint8_t* before;
      const uint8_t* after;
    };
    std::vector<Image> images;
    std::vector<int> markers;
    size_t p = kGroupHeader;
    const size_t end = groupSize - 4;
    bool good = true;
    for (uint32_t k = 0, n = GetU32(g + 12); k < n && good; ++k) {
      if (p + 1 > end) {
        good = false;
        break;
      }
      const size_t nameLength = g[p];
      if (p + 1 + nameLength + 6 > end) {
        good = false;
        break;
      }
      Image image;
      image.name.assign(reinterpret_cast<const char*>(g + p + 1), nameLength);
      p += 1 + nameLength;
      image.length = g[p] | (g[p + 1] << 8);
      image.record = static_cast<int>(GetU32(g + p + 2));
      p += 6;
      if (nameLength == 0) {
        markers.push_back(image.record);
        continue;
      }
      const size_t length = static_cast<size_t>(image.length);
      if (length == 0 || image.record < 1 || p + 2 * length > end) {
        good = false;
        break;
      }
      image.before = g + p;
      image.after = g + p + length;
      p += 2 * length;
      images.push_back(image);
    }
    if (!good) break;
    result.markers.insert(result.markers.end(), markers.begin(), markers.end());
    if (GetU32(g + kStateAt) != kDone) {
      for (const Image& image : images) {
        // A file the program holds open already (the batch, under its
        // lock) is written through that number; others are opened for it.
        const int open = files_.FindOpen(image.name);
        const int f = open > 0 && files_.RecordLength(open) == image.length ? open : spareFile;
        if (f == spareFile) files_.OpenDataFile(spareFile, image.length, "", image.name, 3);
        const bool exists = image.record <= files_.RecordCount(f);
        files_.ReadRecord(f, image.record);
        const uint8_t* current = files_.Buffer(f);
        const auto length = static_cast<size_t>(image.length);
        const bool applied = exists && std::memcmp(current, image.after, length) == 0;
        const bool untouched = !exists || std::memcmp(current, image.before, length) == 0;
        if (!applied) {
          if (untouched || files_.ShareMode() == 0) {
            std::memcpy(files_.Buffer(f), image.after, length);
            files_.WriteRecord(f, image.record);
          } else {
            ++result.recordsLeft;
          }
        }
        files_.SyncDataFile(f);
        if (f == spareFile) files_.CloseDataFile(spareFile);
      }
      uint8_t done[4];
      for (int i = 0; i < 4; ++i) done[i] = static_cast<uint8_t>(kDone >> (8 * i));
      log->WriteAt(at + kStateAt, done, 4);
      log->Sync();
      ++result.groupsApplied;
    }
    at += groupSize;
  }
  if (at < bytes.size()) {
    // A torn or damaged tail: nothing of it reached the data files.  It is
    // cut off, so later groups are appended after the good ones.
    ++result.groupsDiscarded;
    log->Truncate(at);
    log->Sync();
  }
  return result;
}

}  // namespace qm
