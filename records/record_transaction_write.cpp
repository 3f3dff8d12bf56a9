// Committing a group: appending it to the posting log, writing its records
// to their files, marking it done (see records/record_transaction.h; the
// log's layout is records/posting_log_format.h).
#include <algorithm>
#include <cstring>
#include <set>

#include "qmlib/os/crc32.h"
#include "qmlib/os/run_time_error.h"
#include "records/posting_log_format.h"
#include "records/record_transaction.h"

namespace qm {

using namespace posting_log;

namespace {

// The log is written, and a run of records copied for writing, this much at
// a time.
constexpr size_t kLogPiece = 1 << 18;
// The records a group has read are let go of in stretches of this size.
constexpr uint64_t kForgetSpan = 1 << 18;
// Two changed stretches of a record closer than this are logged as one: a
// range costs four bytes of its own, a byte between two ranges two.
constexpr size_t kJoinGap = 3;
// Alone on the files, unchanged records between two changed ones up to
// this size are written with them.
constexpr size_t kBridgeBytes = 4096;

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

// A group on its way to the log at `at`, a piece at a time, so a group of
// any size needs no more memory than the piece (and the ranges of each
// record).  A crash between the pieces leaves a torn group, like a crash
// during a single write.  The buffer grows only for an entry larger than
// any before.
class GroupPieces {
 public:
  GroupPieces(File& log, std::vector<uint8_t>& buffer, uint64_t at) : log_(log), out_(buffer), start_(at), at_(at) {}
  // n bytes at the end of the piece, for the caller to fill in.
  uint8_t* Add(size_t n) {
    if (out_.size() < used_ + n) out_.resize(std::max(used_ + n, kLogPiece + 2 * 32768 + 512));
    uint8_t* p = out_.data() + used_;
    used_ += n;
    return p;
  }
  // Writes the piece once it is large enough; the last, whatever is left
  // and the checksum.  The checksum leaves out the state, which is
  // overwritten when done.
  void Flush(bool last) {
    if (!last && used_ < kLogPiece) return;
    const bool first = at_ == start_;
    const size_t skip = first ? kStateAt + 4 : 0;
    crc_ = Crc32(out_.data() + skip, used_ - skip, first ? Crc32(out_.data(), kStateAt) : crc_);
    if (last) PutU32At(Add(kCrcBytes), crc_);
    log_.WriteAt(at_, out_.data(), used_);
    at_ += used_;
    used_ = 0;
  }

 private:
  File& log_;
  std::vector<uint8_t>& out_;
  const uint64_t start_;
  uint64_t at_;
  size_t used_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace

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

// Appends the group to the log at logEnd_; returns its size.
uint64_t RecordTransaction::WriteGroup(const ChangedEntries& changed) {
  CollectRanges(changed);
  uint32_t count = 0;
  const uint64_t size = PlanEntries(changed, &count);
  EncodeGroup(changed, size, count);
  return size;
}

// First the ranges each record changes in, and what they held; the entries
// made of them give the group's size, which its header carries.
void RecordTransaction::CollectRanges(const ChangedEntries& changed) {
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
      // Without a before-image of its own the file still holds it: nothing
      // of the group is written yet.
      const uint8_t* before = e->before != nullptr ? e->before : files_.RecordBytes(e->f, e->r);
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
}

const uint8_t* RecordTransaction::NewBytes(const Entry& e, size_t offset) {
  return e.patch ? e.after + 3 + (offset - PatchOffset(e)) : e.after + offset;
}

bool RecordTransaction::OneRange(const ChangedEntries& changed, size_t k) const {
  return changed[k]->existed && rangeEnds_[k] - RangeStart(k) == 1;
}

// The entry after the run that entry k starts (k + 1: no run); its old
// bytes begin at oldAt, and a run's members have theirs side by side.
size_t RecordTransaction::RunEnd(const ChangedEntries& changed, size_t k, size_t oldAt) const {
  size_t end = k + 1;
  if (changed.size() > kMaxRunRecords || !OneRange(changed, k)) return end;
  const Entry& a = *changed[k];
  const auto [offset, length] = ranges_[RangeStart(k)];
  for (; end < changed.size() && end - k < kMaxRun; ++end) {
    const Entry& b = *changed[end];
    if (b.f != a.f || b.r != a.r + static_cast<int>(end - k) || !OneRange(changed, end) ||
        ranges_[RangeStart(end)] != ranges_[RangeStart(k)] ||
        std::memcmp(oldBytes_.data() + oldAt + (end - k) * length, oldBytes_.data() + oldAt, length) != 0 ||
        std::memcmp(NewBytes(b, offset), NewBytes(a, offset), length) != 0)
      break;
  }
  return end;
}

// The old bytes of entries k..end - 1 (a run's are its length apiece).
size_t RecordTransaction::OldBytesOf(const ChangedEntries& changed, size_t k, size_t end) const {
  if (end - k > 1) return (end - k) * ranges_[RangeStart(k)].second;
  size_t n = 0;
  for (size_t j = k; j < end; ++j)
    if (changed[j]->existed)
      for (size_t range = RangeStart(j); range < rangeEnds_[j]; ++range) n += ranges_[range].second;
  return n;
}

// The bytes of the log entry for entries k..end - 1 (a run when more than
// one), naming its file when `newFile`.
size_t RecordTransaction::EntryBytes(const ChangedEntries& changed, size_t k, size_t end, bool newFile) const {
  const Entry& e = *changed[k];
  size_t bytes = 1 + 1 + (newFile ? std::min(files_.FileName(e.f).size(), kMaxNameLength) + 2 : 0) + 4;
  if (end - k > 1) return bytes + 4 + 4 + 2 * static_cast<size_t>(ranges_[RangeStart(k)].second);
  bytes += 2;
  for (size_t j = RangeStart(k); j < rangeEnds_[k]; ++j) bytes += 4 + (e.existed ? 2u : 1u) * ranges_[j].second;
  return bytes;
}

// Then the entries as the log holds them: consecutive records of a file
// whose one changed stretch is the same bytes changed to the same bytes (a
// posting's posted flags) make one run entry (runs_); that gives the size.
uint64_t RecordTransaction::PlanEntries(const ChangedEntries& changed, uint32_t* count) {
  uint64_t size = kGroupHeader + kCrcBytes;
  *count = 0;
  const Entry* previous = nullptr;
  runs_.clear();
  for (size_t k = 0, oldAt = 0; k < changed.size();) {
    const size_t end = RunEnd(changed, k, oldAt);
    if (end - k > 1) runs_.emplace_back(k, end);
    size += EntryBytes(changed, k, end, previous == nullptr || previous->f != changed[k]->f);
    ++*count;
    oldAt += OldBytesOf(changed, k, end);
    previous = changed[end - 1];
    k = end;
  }
  size += kMarkerBytes * static_cast<uint64_t>(markers_.size());
  if (size > UINT32_MAX) throw RunTimeError(kErrDeviceIO, logName_, "a group too large for the log");
  *count += static_cast<uint32_t>(markers_.size());
  return size;
}

// Last the group's bytes: header, entries, markers, checksum.
void RecordTransaction::EncodeGroup(const ChangedEntries& changed, uint64_t size, uint32_t count) {
  GroupPieces pieces(*log_, encoded_, logEnd_);
  uint8_t* header = pieces.Add(kGroupHeader);
  header = PutU32At(header, kMagic);
  header = PutU32At(header, static_cast<uint32_t>(size));
  header = PutU32At(header, 0);  // state: pending
  PutU32At(header, count);
  const Entry* previous = nullptr;
  size_t nextRun = 0;
  for (size_t k = 0, oldAt = 0, end = 0; k < changed.size(); oldAt += OldBytesOf(changed, k, end), k = end) {
    end = nextRun < runs_.size() && runs_[nextRun].first == k ? runs_[nextRun++].second : k + 1;
    const bool newFile = previous == nullptr || previous->f != changed[k]->f;
    EncodeEntry(pieces.Add(EntryBytes(changed, k, end, newFile)), changed, k, end, oldAt, newFile);
    previous = changed[end - 1];
    pieces.Flush(false);
  }
  for (const int marker : markers_) {
    uint8_t* p = pieces.Add(kMarkerBytes);
    *p = kMarkerEntry;
    PutU32At(p + 1, static_cast<uint32_t>(marker));
    pieces.Flush(false);
  }
  pieces.Flush(true);
}

// The log entry for entries k..end - 1 at p, EntryBytes of it; their old
// bytes begin at oldAt.
void RecordTransaction::EncodeEntry(uint8_t* p, const ChangedEntries& changed, size_t k, size_t end, size_t oldAt,
                                    bool newFile) const {
  const Entry& e = *changed[k];
  const bool run = end - k > 1;
  const std::string* name = newFile ? &files_.FileName(e.f) : nullptr;
  const size_t nameLength = newFile ? std::min(name->size(), kMaxNameLength) : 0;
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
    const auto [offset, length] = ranges_[RangeStart(k)];
    p = PutU32At(p, static_cast<uint32_t>(end - k));
    p = PutU16At(p, offset);
    p = PutU16At(p, length);
    std::memcpy(p, oldBytes_.data() + oldAt, length);
    p += length;
    std::memcpy(p, NewBytes(e, offset), length);
    return;
  }
  p = PutU16At(p, static_cast<uint32_t>(rangeEnds_[k] - RangeStart(k)));
  const uint8_t* old = oldBytes_.data() + oldAt;
  for (size_t range = RangeStart(k); range < rangeEnds_[k]; ++range) {
    const auto [offset, length] = ranges_[range];
    p = PutU16At(p, offset);
    p = PutU16At(p, length);
    if (e.existed) {
      std::memcpy(p, old, length);
      p += length;
      old += length;
    }
    std::memcpy(p, NewBytes(e, offset), length);
    p += length;
  }
}

void RecordTransaction::ReleaseLocks() {
  if (commitBegun_ != std::chrono::steady_clock::time_point{})
    lastLockedWrite_ = std::chrono::steady_clock::now() - commitBegun_;
  commitBegun_ = {};
  for (const int f : lockedFiles_) files_.ReleaseKeptRecords(f);
  lockedFiles_.clear();
  for (const auto& [f, after] : fileLocks_) files_.LockDataFile(f, after);
}

// Writes the group's records, a run of consecutive records of a file in one
// write.
void RecordTransaction::ApplyEntries(const ChangedEntries& changed) {
  ErrorTrap* trap = files_.errorTrap();
  files_.SetErrorTrap(nullptr);
  try {
    std::set<int> touched;
    std::vector<uint8_t> run;
    for (size_t k = 0; k < changed.size();) {
      const Entry& first = *changed[k];
      k = first.held ? WriteHeldRun(changed, k, trap) : WriteRun(changed, k, trap, run);
      touched.insert(first.f);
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

// The copy held in memory is the file as the group leaves it: a run of its
// changed records from entry k (and the few between) is written from it.
// Returns the entry after the run.
size_t RecordTransaction::WriteHeldRun(const ChangedEntries& changed, size_t k, ErrorTrap* trap) {
  const Entry& first = *changed[k];
  size_t end = k + 1;
  while (end < changed.size() && changed[end]->held && changed[end]->f == first.f &&
         static_cast<size_t>(changed[end]->r - changed[end - 1]->r - 1) * first.length <= kBridgeBytes)
    ++end;
  const int count = changed[end - 1]->r - first.r + 1;
  WriteOrLeavePending(trap, "writing record " + std::to_string(first.r) + " of " + files_.FileName(first.f),
                      [&] { files_.WriteRecords(first.f, first.r, count, first.after); });
  files_.ForgetRecords(first.f, first.r, first.r + count - 1);
  return end;
}

// The records from entry k on as the group leaves them, built in `run`
// and written in one write.  Returns the entry after the run.
size_t RecordTransaction::WriteRun(const ChangedEntries& changed, size_t k, ErrorTrap* trap,
                                   std::vector<uint8_t>& run) {
  const Entry& first = *changed[k];
  // Alone on the files, a few unchanged records between two changed ones
  // are written too, as the file holds them: one write instead of two, and
  // rewriting a record's own bytes can harm nothing, torn or not.  Shared,
  // another workstation may be writing them, unless the file is held alone
  // (the batch of a posting).
  const bool bridge = files_.ShareMode() == 0 || HeldAlone(files_.HeldLockMode(first.f));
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
  appendAfter(first);
  size_t end = k + 1;
  // (At most a piece of the log's size in one write, to keep the copy small.)
  while (end < changed.size() && used < kLogPiece) {
    const Entry& before = *changed[end - 1];
    const Entry& next = *changed[end];
    if (next.f != first.f || next.length != first.length) break;
    const auto gap = static_cast<size_t>(next.r - before.r - 1);
    // Shared, the records between are bridged only where the group read
    // them under its lock (Prefetch): they are the file's then.
    const uint8_t* prefetched = !bridge && gap > 0 ? Prefetched(first.f, before.r + 1, static_cast<int>(gap)) : nullptr;
    if (gap > 0 && prefetched == nullptr &&
        !(bridge && before.existed && next.existed && gap * first.length <= kBridgeBytes))
      break;
    if (const uint8_t* kept = prefetched != nullptr ? prefetched
                              : gap > 0             ? files_.RecordRun(first.f, before.r + 1, static_cast<int>(gap))
                                                    : nullptr) {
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
  // Written: its records need not stay in memory (see CollectRanges).
  if (used >= kForgetSpan) files_.ForgetRecords(first.f, first.r, first.r + count - 1);
  return end;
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
  commitBegun_ = std::chrono::steady_clock::now();
  // A held record the group read and did not change is the file's again
  // before anything is written from the copy.
  for (const Entry& e : entries_)
    if (e.held && !e.changed) std::memcpy(e.after, files_.RecordBytes(e.f, e.r), e.length);
  if (hasStateMarker_) {
    markers_.push_back(stateMarker_);
    hasStateMarker_ = false;
  }
  if (changes_ > 0 || !markers_.empty()) {
    const ChangedEntries changed = SortedChanges();
    // 1. The group appended to the log and made durable (logEnd_ is the
    // log's end once it is open).
    const uint64_t groupSize = LogGroup(changed);
    const uint64_t groupAt = logEnd_;
    logEnd_ += groupSize;
    // 2. Its records written to their files.
    ApplyEntries(changed);
    // 3. The group marked done.  The mark is made durable by the next
    // group's sync, by removing the log, or when the work ends otherwise
    // (the destructor): until then a crash only has recovery write the
    // same after-images once more.
    uint8_t done[4];
    PutU32At(done, kDone);
    WriteOrLeavePending(files_.errorTrap(), "writing the posting log " + logName_,
                        [&] { log_->WriteAt(groupAt + kStateAt, done, 4); });
    doneUnsynced_ = true;
  } else {
    ReleaseLocks();
  }
  ResetGroup();
  ++groupsCommitted_;
}

// Appends the group to the log, opening it first, and makes it durable;
// returns the group's size.
uint64_t RecordTransaction::LogGroup(const ChangedEntries& changed) {
  uint64_t groupSize = 0;
  WriteOrLeavePending(files_.errorTrap(), "writing the posting log " + logName_, [&] {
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
  return groupSize;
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

}  // namespace qm
