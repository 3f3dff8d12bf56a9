#include "records/record_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "qmlib/os/lock_protocol.h"
#include "qmlib/os/run_time_error.h"

namespace qm {

struct RecordFiles::Slot {
  std::unique_ptr<File> file;
  std::string dosName;
  int recordLength = 0;
  int recordCount = 0;
  int lastRecord = 0;
  int highestWritten = 0;
  LockMode lockMode = LockMode::kNone;
  int lockedRecord = -1;
  std::vector<int> keptRecords;                // record locks held together for a group
  std::vector<std::pair<int, int>> keptSpans;  // and spans of them (first, last)
  bool created = false;                        // this open created the file: its entry is synced with its data
  uint64_t knownSize = 0;
  bool countStale = false;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> scratch;  // record + end marker for appends; tail scans
  // The file's view as last asked for, when the file says it stays put
  // (viewed: how many bytes it holds).
  const uint8_t* view = nullptr;
  uint64_t viewed = 0;
  // Shared, a file held alone: the piece of it read ahead (see ReadBytes).
  std::vector<uint8_t> ahead;
  uint64_t aheadAt = 0;
  size_t aheadLength = 0;
};

namespace {

// Records shorter than this carry an end marker after the last one; for longer ones the file size
// alone gives the count. It is also the number of bytes before the last whole record that
// RefreshCount searches for a marker.
constexpr int kLongRecord = 128;

// How much of a file held alone is read at once in shared operation: a
// network file system's largest read, some two thousand batch lines.
constexpr size_t kReadAhead = size_t{1} << 17;

// Keeps the piece read ahead what the file holds after this handle writes
// n bytes at `offset`.
template <typename S>
void WriteThrough(S& slot, uint64_t offset, const uint8_t* bytes, size_t n) {
  if (slot.aheadLength == 0 || offset >= slot.aheadAt + slot.aheadLength || offset + n <= slot.aheadAt) return;
  const uint64_t from = std::max(offset, slot.aheadAt);
  const uint64_t to = std::min(offset + n, slot.aheadAt + slot.aheadLength);
  std::memcpy(slot.ahead.data() + (from - slot.aheadAt), bytes + (from - offset), static_cast<size_t>(to - from));
}

[[noreturn]] void BadFileNumber(int f) {
  throw RunTimeError(kErrBadFileNumber, "", "bad file number " + std::to_string(f));
}

template <typename S>
bool Kept(const S& slot, int r) {
  for (const auto& [first, last] : slot.keptSpans)
    if (r >= first && r <= last) return true;
  return std::find(slot.keptRecords.begin(), slot.keptRecords.end(), r) != slot.keptRecords.end();
}

// Whether anything is at a name as found (a link: whether it leads to
// something), and whether that is a file: the look the name's resolving made
// answers, but for a link.
bool Holds(FileEnv& env, const DriveMap::Found& found) {
  if (found.entry == FileEnv::Entry::kLink) return env.Exists(found.path);
  return found.entry != FileEnv::Entry::kNone;
}
bool HoldsFile(FileEnv& env, const DriveMap::Found& found) {
  if (found.entry == FileEnv::Entry::kLink) return env.Exists(found.path) && !env.IsDirectory(found.path);
  return found.entry == FileEnv::Entry::kOther;
}

bool BeginsWithEndMarker(const uint8_t* record, int length) {
  return length >= 2 && record[0] == kEndMarkerByte && record[1] == kEndMarkerByte;
}

}  // namespace

// Every entry gets a Slot here, so later code can dereference slots_ without a null test and look
// only at `file`.
RecordFiles::RecordFiles(const DriveMap& drives, int shareMode) : drives_(drives), shareMode_(shareMode) {
  for (auto& slot : slots_) slot = std::make_unique<Slot>();
}

RecordFiles::~RecordFiles() = default;

// Gives the slot whether or not a file is open in it, as opening and closing need. Number 0 is
// refused: to CloseDataFile it means all files.
RecordFiles::Slot& RecordFiles::Number(int f) {
  if (f < 1 || f > kMaxDataFiles) BadFileNumber(f);
  return *slots_[static_cast<size_t>(f)];
}

RecordFiles::Slot& RecordFiles::Open(int f) {
  Slot& slot = Number(f);
  if (!slot.file) throw RunTimeError(kErrBadFileNumber, "", "file " + std::to_string(f) + " is not open");
  return slot;
}

const RecordFiles::Slot& RecordFiles::Open(int f) const { return const_cast<RecordFiles*>(this)->Open(f); }

std::string RecordFiles::ResolvePath(std::string_view filePath, std::string_view name) const {
  return FindName(JoinDosPath(filePath, name), Lookup::kAsking).path;
}

// Another workstation holds a file alone or a record locked only while it
// updates it (the client register at the end of a posting, an account
// between its read and its write): a refusal is asked again for a moment
// before anyone is asked, so that a passing update does not stop the work
// at the error dialog.
template <typename Request>
int RecordFiles::Patiently(Request request) {
  const auto until = std::chrono::steady_clock::now() + lockPatience_;
  for (;;) {
    const int refused = request();
    if (refused == 0 || std::chrono::steady_clock::now() >= until) return refused;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

template <typename Request>
void RecordFiles::UntilGranted(const Slot& slot, Request request) {
  for (;;) {
    const int refused = Patiently(request);
    if (refused == 0) return;
    LockNotes* notes = refused == kErrFileLocked ? Notes() : nullptr;
    const std::string holder = notes != nullptr ? notes->HolderOf(slot.file->Path()) : std::string();
    const RunTimeError error(refused, slot.dosName, holder);
    if (trap_ == nullptr) throw error;
    // Retrying and skipping both ask the library again: the refusal is the
    // library's answer, so only a new request can change it.
    if (trap_->Handle(error, "locking " + slot.dosName) == ErrorChoice::kAbandon) throw AbandonWork{};
  }
}

// The count as the file itself holds it: whole records, less the end marker
// and anything after it when the marker lies among the last records.
void RecordFiles::RefreshCount(Slot& slot) {
  slot.countStale = false;
  const uint64_t size = slot.file->Size();
  const auto length = static_cast<uint64_t>(slot.recordLength);
  const uint64_t whole = size / length;
  // An unchanged size needs no new scan. The extra 1 allows for the end marker: after appending
  // record 10 of 64 bytes the size is 704, which is 11 whole records for a count of 10.
  if (size == slot.knownSize && whole <= static_cast<uint64_t>(slot.recordCount) + 1) return;
  slot.knownSize = size;
  if (whole > static_cast<uint64_t>(INT32_MAX)) throw RunTimeError(kErrBadRecordNumber, slot.dosName, "file too large");
  int count = static_cast<int>(whole);
  if (slot.recordLength < kLongRecord && count > 0) {
    // With 64-byte records and 10 whole ones, first is 10 - 128 / 64 = 8, so records 8 to 10 are
    // searched. A marker found in record 9 makes the count 8.
    const int first = std::max(1, count - kLongRecord / slot.recordLength);
    const auto span = static_cast<size_t>(count - first + 1) * length;
    slot.scratch.resize(std::max(slot.scratch.size(), span));
    const size_t got = ReadBytes(slot, static_cast<uint64_t>(first - 1) * length, slot.scratch.data(), span);
    for (int r = first; r <= count; ++r) {
      const size_t at = static_cast<size_t>(r - first) * length;
      // A short read may leave the end of scratch with old bytes, so only records whose first two
      // bytes were really read are tested. The earliest marker wins, as whatever follows it is not
      // data.
      if (at + 2 <= got && BeginsWithEndMarker(slot.scratch.data() + at, 2)) {
        count = r - 1;
        break;
      }
    }
  }
  slot.recordCount = count;
}

void RecordFiles::OpenNow(int f, int recordLength, std::string_view filePath, std::string_view name,
                          LockMode lockRequest, OpenMode mode) {
  CloseDataFile(f);
  Slot& slot = Number(f);
  if (recordLength < 1 || recordLength > 32767)
    throw RunTimeError(kErrBadRecordNumber, std::string(name), "bad record length");
  slot.dosName = JoinDosPath(filePath, name);
  slot.lastRecord = -3;
  // Opened only to be read, the file must be there.
  const Lookup lookup = mode == OpenMode::kReadOnly ? Lookup::kNeeding : Lookup::kAsking;
  Attach(slot, recordLength, FindName(slot.dosName, lookup), mode);
  try {
    if (shareMode_ > 0 && lockRequest != LockMode::kNone) {
      // After a refusal the name is opened again before the next request:
      // the holder may have replaced the file under its lock (the chart
      // maintenance renames a rewritten ledger into place), and the lock
      // must be on the file the name stands for now, not on the old one.
      bool refused = false;
      UntilGranted(slot, [&] {
        if (refused) Attach(slot, recordLength, FindName(slot.dosName, lookup), mode);
        refused = true;
        return ChangeFileLock(*slot.file, LockMode::kNone, lockRequest);
      });
      NoteLock(slot, lockRequest);
    }
    RefreshCount(slot);
  } catch (...) {
    slot.file.reset();
    throw;
  }
}

// In single-user operation nobody else writes the file, so records are read
// through the file's view (a shared mapping, coherent with every write on
// this machine) without a system call, within the size the layer knows.
// Shared files are read from the file itself; one held alone, which only
// this handle changes, a large piece at a time (on a share every read is a
// round trip to the server, and a posting reads its batch line by line).
size_t RecordFiles::ReadBytes(Slot& slot, uint64_t offset, uint8_t* dst, size_t n) {
  if (shareMode_ > 0 && HeldAlone(slot.lockMode) && n < kReadAhead) {
    if (offset < slot.aheadAt || offset + n > slot.aheadAt + slot.aheadLength) {
      slot.ahead.resize(kReadAhead);
      slot.aheadLength = 0;
      slot.aheadLength = slot.file->ReadAt(offset, slot.ahead.data(), kReadAhead);
      slot.aheadAt = offset;
    }
    const size_t got = static_cast<size_t>(std::min<uint64_t>(n, slot.aheadAt + slot.aheadLength - offset));
    std::memcpy(dst, slot.ahead.data() + (offset - slot.aheadAt), got);
    return got;
  }
  // Anything past the known size (another handle may have appended) is read
  // from the file itself.
  if (shareMode_ == 0 && slot.knownSize != UINT64_MAX && offset + n <= slot.knownSize) {
    if (const uint8_t* view = ViewOf(slot, offset + n)) {
      std::memcpy(dst, view + offset, n);
      return n;
    }
  }
  return slot.file->ReadAt(offset, dst, n);
}

// (Asked for at every read: a view may move when the file grows.)
const uint8_t* RecordFiles::ViewOf(Slot& slot, uint64_t needed) {
  if (slot.view != nullptr && slot.viewed >= needed) return slot.view;
  uint64_t viewed = 0;
  const uint8_t* view = slot.file->View(needed, &viewed);
  if (view == nullptr || viewed < needed) return nullptr;
  // A view that stays put is asked for again only when it holds too little.
  if (slot.file->ViewStaysPut()) {
    slot.view = view;
    slot.viewed = viewed;
  }
  return view;
}

// Points straight at consecutive records in the view, or returns null when that is impossible; the
// caller then has to read them singly. With 100-byte records, first 3 and count 2 need 400 known
// bytes and give view + 200. Neither the buffer nor lastRecord changes.
const uint8_t* RecordFiles::RecordRun(int f, int first, int count) {
  if (shareMode_ != 0 || f < 1 || f > kMaxDataFiles || first < 1 || count < 1) return nullptr;
  Slot& slot = *slots_[static_cast<size_t>(f)];
  if (!slot.file || slot.knownSize == UINT64_MAX) return nullptr;
  const auto length = static_cast<uint64_t>(slot.recordLength);
  const uint64_t end = (static_cast<uint64_t>(first) + static_cast<uint64_t>(count) - 1) * length;
  if (end > slot.knownSize) return nullptr;
  const uint8_t* view = ViewOf(slot, end);
  return view != nullptr ? view + static_cast<uint64_t>(first - 1) * length : nullptr;
}

// Returns the record in the view if it lies wholly within the known size, otherwise reads it into
// the slot's buffer. Only the second way goes through the error trap, replaces the buffer and
// moves lastRecord, so callers must not count on those effects.
const uint8_t* RecordFiles::RecordBytes(int f, int r) {
  if (shareMode_ == 0 && f >= 1 && f <= kMaxDataFiles && r >= 1) {
    Slot& slot = *slots_[static_cast<size_t>(f)];
    if (slot.file && slot.knownSize != UINT64_MAX) {
      const auto length = static_cast<uint64_t>(slot.recordLength);
      const uint64_t end = static_cast<uint64_t>(r) * length;
      if (end <= slot.knownSize)
        if (const uint8_t* view = ViewOf(slot, end)) return view + end - length;
    }
  }
  ReadRecord(f, r);
  return Buffer(f);
}

// Turns a record range into bytes for the file: records 3 to 4 of 100 bytes are 200 bytes from
// offset 200. An empty or reversed range does nothing, but the file must be open.
void RecordFiles::ForgetRecords(int f, int first, int last) {
  Slot& slot = Open(f);
  if (first < 1 || last < first) return;
  const auto length = static_cast<uint64_t>(slot.recordLength);
  slot.file->Forget(static_cast<uint64_t>(first - 1) * length, static_cast<uint64_t>(last - first + 1) * length);
}

// The layer looks up the names of a few directories all the run, most of
// them not there (marks, logs, next month's files, files about to be made),
// so it finds names in other letters through the listings the run keeps.
// A file the work needs (opened only to be read, deleted, renamed, checked
// for) is looked for again in a fresh listing before it is reported missing,
// so that one another workstation made in other letters since is found.
DriveMap::Found RecordFiles::FindName(const std::string& dosName, Lookup lookup) const {
  DriveMap::Found found = drives_.Find(dosName, DriveMap::Listing::kKept);
  if (lookup == Lookup::kNeeding && found.entry == FileEnv::Entry::kNone)
    found = drives_.Find(dosName, DriveMap::Listing::kFresh);
  return found;
}

void RecordFiles::Attach(Slot& slot, int recordLength, const DriveMap::Found& found, OpenMode mode) {
  slot.created = mode != OpenMode::kReadOnly && !Holds(drives_.env(), found);
  slot.file = drives_.env().Open(found.path, mode);
  slot.view = nullptr;
  slot.viewed = 0;
  slot.lastRecord = 0;
  slot.recordLength = recordLength;
  slot.buffer.assign(static_cast<size_t>(recordLength), 0);
  slot.scratch.assign(static_cast<size_t>(recordLength) * 2, 0);
  slot.knownSize = UINT64_MAX;
  slot.recordCount = 0;
  slot.highestWritten = 0;
  slot.lockMode = LockMode::kNone;
  slot.lockedRecord = -1;
  slot.keptRecords.clear();
  slot.keptSpans.clear();
  slot.aheadLength = 0;
}

void RecordFiles::OpenHostFile(int f, int recordLength, const std::string& hostPath, OpenMode mode) {
  CloseDataFile(f);
  Slot& slot = Number(f);
  if (recordLength < 1 || recordLength > 32767) throw RunTimeError(kErrBadRecordNumber, hostPath, "bad record length");
  slot.dosName = hostPath;
  Attach(slot, recordLength, {hostPath, drives_.env().EntryAt(hostPath)}, mode);
  try {
    RefreshCount(slot);
  } catch (...) {
    slot.file.reset();
    throw;
  }
}

void RecordFiles::ReadNow(int f, int r) {
  Slot& slot = Open(f);
  if (r < 1) throw RunTimeError(kErrBadRecordNumber, slot.dosName, "record " + std::to_string(r));
  slot.lastRecord = r;
  if (shareMode_ > 0 && f != noRefreshFile_ && OthersMayExtend(slot.lockMode) && noRefreshFile_ != -1)
    slot.countStale = true;
  const auto length = static_cast<size_t>(slot.recordLength);
  const size_t got = ReadBytes(slot, static_cast<uint64_t>(r - 1) * length, slot.buffer.data(), length);
  if (got < length) std::memset(slot.buffer.data() + got, 0, length - got);
}

void RecordFiles::WriteNow(int f, int r) {
  Slot& slot = Open(f);
  if (r < 1) throw RunTimeError(kErrBadRecordNumber, slot.dosName, "record " + std::to_string(r));
  const auto length = static_cast<size_t>(slot.recordLength);
  const uint64_t offset = static_cast<uint64_t>(r - 1) * length;
  if (r > slot.recordCount && slot.countStale) RefreshCount(slot);
  const bool extends = r > slot.recordCount;
  const bool marked = slot.recordLength < kLongRecord;
  if (extends && marked && BeginsWithEndMarker(slot.buffer.data(), slot.recordLength)) {
    slot.lastRecord = r;
    throw RunTimeError(kErrEndMarker, slot.dosName, "record " + std::to_string(r));
  }
  if (extends && marked) {
    // The record and the end marker after it, in one write.
    std::memcpy(slot.scratch.data(), slot.buffer.data(), length);
    std::memset(slot.scratch.data() + length, 0, length);
    slot.scratch[length] = kEndMarkerByte;
    slot.scratch[length + 1] = kEndMarkerByte;
    slot.file->WriteAt(offset, slot.scratch.data(), 2 * length);
    WriteThrough(slot, offset, slot.scratch.data(), 2 * length);
  } else {
    slot.file->WriteAt(offset, slot.buffer.data(), length);
    WriteThrough(slot, offset, slot.buffer.data(), length);
  }
  slot.lastRecord = r;
  const uint64_t end = offset + ((extends && marked) ? 2 : 1) * length;
  if (slot.knownSize != UINT64_MAX && end > slot.knownSize) slot.knownSize = end;
  // The buffer holds what the file now holds: a write either puts every
  // byte or fails, so nothing is read back.
  if (extends) {
    slot.recordCount = r;
    slot.highestWritten = r;
  }
}

void RecordFiles::WriteRunNow(int f, int first, int count, const uint8_t* records) {
  Slot& slot = Open(f);
  if (first < 1 || count < 1) throw RunTimeError(kErrBadRecordNumber, slot.dosName, "record " + std::to_string(first));
  const auto length = static_cast<size_t>(slot.recordLength);
  const int last = first + count - 1;
  const uint64_t offset = static_cast<uint64_t>(first - 1) * length;
  if (last > slot.recordCount && slot.countStale) RefreshCount(slot);
  const bool extends = last > slot.recordCount;
  const bool marked = slot.recordLength < kLongRecord;
  if (extends && marked) {
    for (int r = std::max(first, slot.recordCount + 1); r <= last; ++r)
      if (BeginsWithEndMarker(records + static_cast<size_t>(r - first) * length, slot.recordLength)) {
        slot.lastRecord = r;
        throw RunTimeError(kErrEndMarker, slot.dosName, "record " + std::to_string(r));
      }
  }
  const size_t bytes = static_cast<size_t>(count) * length;
  if (extends && marked) {
    slot.scratch.resize(std::max(slot.scratch.size(), bytes + length));
    std::memcpy(slot.scratch.data(), records, bytes);
    std::memset(slot.scratch.data() + bytes, 0, length);
    slot.scratch[bytes] = kEndMarkerByte;
    slot.scratch[bytes + 1] = kEndMarkerByte;
    slot.file->WriteAt(offset, slot.scratch.data(), bytes + length);
    WriteThrough(slot, offset, slot.scratch.data(), bytes + length);
  } else {
    slot.file->WriteAt(offset, records, bytes);
    WriteThrough(slot, offset, records, bytes);
  }
  slot.lastRecord = last;
  const uint64_t end = offset + bytes + ((extends && marked) ? length : 0);
  if (slot.knownSize != UINT64_MAX && end > slot.knownSize) slot.knownSize = end;
  // The buffer holds the last record written, as after writing it alone.
  std::memcpy(slot.buffer.data(), records + bytes - length, length);
  if (extends) {
    slot.recordCount = last;
    slot.highestWritten = last;
  }
}

// A retry writes the whole run again from `records`, which must therefore stay unchanged until
// this returns.
void RecordFiles::WriteRecords(int f, int first, int count, const uint8_t* records) {
  RunTrapped(
      trap_, [&] { return Describe("writing", f, first); }, [&] { WriteRunNow(f, first, count, records); });
}

void RecordFiles::CloseDataFile(int f) {
  if (f == 0) {
    for (int k = 1; k <= kMaxDataFiles; ++k) CloseDataFile(k);
    noRefreshFile_ = 0;
    return;
  }
  Slot& slot = Number(f);
  if (f == noRefreshFile_) noRefreshFile_ = 0;
  if (slot.file) NoteLock(slot, LockMode::kNone);
  slot.file.reset();  // closing the descriptor releases every lock it held
  slot.lockMode = LockMode::kNone;
  slot.lockedRecord = -1;
  slot.keptRecords.clear();
  slot.keptSpans.clear();
  slot.countStale = false;
  slot.aheadLength = 0;
}

// A workstation with a session notes the files it holds locked.
void RecordFiles::NoteLock(Slot& slot, LockMode newMode) {
  const LockMode heldMode = slot.lockMode;
  slot.lockMode = newMode;
  // What was read ahead alone is not what others may have written since.
  if (heldMode != newMode) slot.aheadLength = 0;
  if ((heldMode == LockMode::kNone) == (newMode == LockMode::kNone)) return;
  LockNotes* notes = Notes();
  if (notes == nullptr) return;
  if (newMode == LockMode::kNone) {
    notes->Released(slot.file->Path());
  } else {
    notes->Held(slot.file->Path());
  }
}

LockNotes* RecordFiles::Notes() {
  if (!notes_ && shareMode_ > 0) {
    notes_ = LockNotes::ForSession(PosixEnv(), shareMode_);
    if (notes_) notes_->SetActivity(activity_);
  }
  return notes_.get();
}

void RecordFiles::SetActivity(std::string activity) {
  activity_ = std::move(activity);
  if (notes_) notes_->SetActivity(activity_);
}

void RecordFiles::LockFileNow(int f, LockMode lockRequest) {
  Slot& slot = Open(f);
  if (shareMode_ <= 0) return;
  UntilGranted(slot, [&] { return ChangeFileLock(*slot.file, slot.lockMode, lockRequest); });
  NoteLock(slot, lockRequest);
  RefreshCount(slot);
  if (f == noRefreshFile_) noRefreshFile_ = 0;
}

// Moves the file's current record lock to r and then reads r, so the buffer holds the record as it
// stands under the lock. In single-user operation this is just a read.
void RecordFiles::LockRecordNow(int f, int r) {
  Slot& slot = Open(f);
  if (shareMode_ > 0) {
    if (slot.lockedRecord >= 0 && slot.lockedRecord != r) {
      if (!Kept(slot, slot.lockedRecord)) UnlockRecordRange(*slot.file, slot.lockedRecord);
      // Cleared before the wait for the new lock: if that is abandoned, the slot must not claim a
      // record it has already given up.
      slot.lockedRecord = -1;
    }
    UntilGranted(slot, [&] { return LockRecordRange(*slot.file, r); });
    slot.lockedRecord = r;
  }
  ReadNow(f, r);
}

void RecordFiles::UnlockRecord(int f) {
  Slot& slot = Open(f);
  if (shareMode_ > 0 && slot.lockMode != LockMode::kNone && slot.lockedRecord >= 0) {
    if (!Kept(slot, slot.lockedRecord)) UnlockRecordRange(*slot.file, slot.lockedRecord);
    slot.lockedRecord = -1;
  }
}

// Adds r to the locks held together, leaving the current record lock alone. With `wait` a refusal
// goes to the error trap until granted or abandoned; without it one refusal returns false and adds
// nothing. A record already kept is not added twice.
bool RecordFiles::KeepRecordLock(int f, int r, bool wait) {
  Slot& slot = Open(f);
  if (shareMode_ <= 0) return true;
  if (Kept(slot, r)) return true;
  if (wait) {
    UntilGranted(slot, [&] { return LockRecordRange(*slot.file, r); });
  } else if (LockRecordRange(*slot.file, r) != 0) {
    return false;
  }
  slot.keptRecords.push_back(r);
  return true;
}

bool RecordFiles::KeepRecordSpan(int f, int first, int last, bool wait) {
  Slot& slot = Open(f);
  if (shareMode_ <= 0) return true;
  if (wait) {
    UntilGranted(slot, [&] { return LockRecordSpan(*slot.file, first, last); });
  } else if (LockRecordSpan(*slot.file, first, last) != 0) {
    return false;
  }
  slot.keptSpans.emplace_back(first, last);
  return true;
}

void RecordFiles::ReleaseKeptRecords(int f) {
  Slot& slot = Open(f);
  // Locks of one holder merge: a span is let go of around the record
  // LockRecord holds, which stays locked.
  const int held = slot.lockedRecord;
  for (const auto& [first, last] : slot.keptSpans) {
    if (held >= first && held <= last) {
      UnlockRecordSpan(*slot.file, first, held - 1);
      UnlockRecordSpan(*slot.file, held + 1, last);
    } else {
      UnlockRecordSpan(*slot.file, first, last);
    }
  }
  slot.keptSpans.clear();
  for (const int r : slot.keptRecords)
    if (r != held) UnlockRecordRange(*slot.file, r);
  slot.keptRecords.clear();
}

int RecordFiles::ReadRecords(int f, int first, int count, uint8_t* dst) {
  Slot& slot = Open(f);
  if (first < 1 || count < 1) throw RunTimeError(kErrBadRecordNumber, slot.dosName, "record " + std::to_string(first));
  const auto length = static_cast<size_t>(slot.recordLength);
  size_t got = 0;
  RunTrapped(
      trap_, [&] { return Describe("reading", f, first); },
      [&] {
        got = ReadBytes(slot, static_cast<uint64_t>(first - 1) * length, dst, static_cast<size_t>(count) * length);
      });
  if (shareMode_ > 0 && f != noRefreshFile_ && OthersMayExtend(slot.lockMode) && noRefreshFile_ != -1)
    slot.countStale = true;
  return static_cast<int>(got / length);
}

bool RecordFiles::TryLockDataFile(int f, LockMode lockRequest) {
  Slot& slot = Open(f);
  if (shareMode_ <= 0) return true;
  if (ChangeFileLock(*slot.file, slot.lockMode, lockRequest) != 0) return false;
  NoteLock(slot, lockRequest);
  RefreshCount(slot);
  return true;
}

// A delete or a rename and the directory sync that makes it durable are two
// steps for the error trap: once the name is gone (or moved), retrying the
// whole would find no file, so a failing sync is retried alone.
void RecordFiles::DeleteDataFile(int f, std::string_view filePath, std::string_view name) {
  if (f != 0) CloseDataFile(f);
  const std::string host = FindName(JoinDosPath(filePath, name), Lookup::kNeeding).path;
  const bool removed = RunTrapped(
      trap_, [&] { return "deleting " + JoinDosPath(filePath, name); }, [&] { drives_.env().Remove(host); });
  if (!removed) return;
  RunTrapped(
      trap_, [&] { return "making the delete of " + JoinDosPath(filePath, name) + " durable"; },
      [&] { drives_.env().SyncDirectory(host); });
}

void RecordFiles::ChangeFileName(std::string_view filePath, std::string_view from, std::string_view to) {
  const std::string target = ResolvePath(filePath, to);
  const bool renamed = RunTrapped(
      trap_, [&] { return "renaming " + JoinDosPath(filePath, from); },
      [&] {
        if (drives_.env().Exists(target)) throw RunTimeError(kErrFileAlreadyExists, JoinDosPath(filePath, to));
        drives_.env().Rename(FindName(JoinDosPath(filePath, from), Lookup::kNeeding).path, target);
      });
  if (!renamed) return;
  RunTrapped(
      trap_, [&] { return "making the rename to " + JoinDosPath(filePath, to) + " durable"; },
      [&] { drives_.env().SyncDirectory(target); });
}

bool RecordFiles::FileExists(std::string_view filePath, std::string_view name) {
  return ExistingFile(filePath, name).has_value();
}

std::optional<std::string> RecordFiles::ExistingFile(std::string_view filePath, std::string_view name, Lookup lookup) {
  DriveMap::Found found = FindName(JoinDosPath(filePath, name), lookup);
  if (!HoldsFile(drives_.env(), found)) return std::nullopt;
  return std::move(found.path);
}

void RecordFiles::CheckFileExists(std::string_view filePath, std::string_view name) {
  RunTrapped(
      trap_, [&] { return "looking for " + JoinDosPath(filePath, name); },
      [&] {
        const std::string dosName = JoinDosPath(filePath, name);
        if (!HoldsFile(drives_.env(), FindName(dosName, Lookup::kNeeding)))
          throw RunTimeError(kErrFileNotFound, dosName);
      });
}

// The operations the programs call: each one goes through the error trap,
// so a failure offers retry (the operation again), skip (go on without it)
// or abandon.
void RecordFiles::OpenDataFile(int f, int recordLength, std::string_view filePath, std::string_view name,
                               LockMode lockRequest, OpenMode mode) {
  if (openHook_) openHook_(filePath, name);
  RunTrapped(
      trap_, [&] { return "opening " + JoinDosPath(filePath, name); },
      [&] { OpenNow(f, recordLength, filePath, name, lockRequest, mode); });
}

void RecordFiles::ReadRecord(int f, int r) {
  RunTrapped(
      trap_, [&] { return Describe("reading", f, r); }, [&] { ReadNow(f, r); });
}

void RecordFiles::WriteRecord(int f, int r) {
  RunTrapped(
      trap_, [&] { return Describe("writing", f, r); }, [&] { WriteNow(f, r); });
}

void RecordFiles::LockDataFile(int f, LockMode lockRequest) {
  RunTrapped(
      trap_, [&] { return Describe("locking", f, 0); }, [&] { LockFileNow(f, lockRequest); });
}

void RecordFiles::LockRecord(int f, int r) {
  RunTrapped(
      trap_, [&] { return Describe("locking", f, r); }, [&] { LockRecordNow(f, r); });
}

void RecordFiles::SyncDataFile(int f) {
  RunTrapped(
      trap_, [&] { return Describe("saving", f, 0); },
      [&] {
        Slot& slot = Open(f);
        slot.file->Sync();
        if (slot.created) {
          drives_.env().SyncDirectory(slot.file->Path());
          // Cleared only after both syncs succeed, so a retry after a failed directory sync does
          // that step again.
          slot.created = false;
        }
      });
}

// Builds the text for error messages, such as "reading record 5 of file 2 (NAME)"; r = 0 leaves
// the record out. It must work for bad numbers too, so IsOpen checks the range before the slot is
// touched.
std::string RecordFiles::Describe(const char* what, int f, int r) const {
  std::string text = what;
  if (r > 0) text += " record " + std::to_string(r) + " of";
  text += " file " + std::to_string(f);
  if (IsOpen(f)) text += " (" + slots_[static_cast<size_t>(f)]->dosName + ")";
  return text;
}

// Compares names without regard to case and returns the lowest matching number, or 0. Closed slots
// keep their old names, hence the test of `file`.
int RecordFiles::FindOpen(std::string_view dosName) const {
  for (int k = 1; k <= kMaxDataFiles; ++k) {
    const Slot& slot = *slots_[static_cast<size_t>(k)];
    if (slot.file && EqualNoCase(slot.dosName, dosName)) return k;
  }
  return 0;
}

bool RecordFiles::IsOpen(int f) const {
  return f >= 1 && f <= kMaxDataFiles && slots_[static_cast<size_t>(f)]->file != nullptr;
}
int RecordFiles::RecordLength(int f) const { return Open(f).recordLength; }
int RecordFiles::RecordCount(int f) {
  Slot& slot = Open(f);
  if (slot.countStale) RefreshCount(slot);
  return slot.recordCount;
}
bool RecordFiles::HasRecord(int f, int r) {
  Slot& slot = Open(f);
  if (r >= 1 && r <= slot.recordCount) return true;
  return r >= 1 && r <= RecordCount(f);
}
uint64_t RecordFiles::FileSize(int f) { return Open(f).file->Size(); }
int RecordFiles::LastRecord(int f) const { return Open(f).lastRecord; }
int RecordFiles::HighestWritten(int f) const { return Open(f).highestWritten; }
LockMode RecordFiles::HeldLockMode(int f) const { return Open(f).lockMode; }
const std::string& RecordFiles::FileName(int f) const { return Open(f).dosName; }
uint8_t* RecordFiles::Buffer(int f) { return Open(f).buffer.data(); }
const uint8_t* RecordFiles::Buffer(int f) const { return Open(f).buffer.data(); }

}  // namespace qm
