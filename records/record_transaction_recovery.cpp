// Recovery from the posting log: the groups a crash left not marked done
// are written again, and a damaged end is settled by what the files hold
// (see records/record_transaction.h).
#include <cstring>

#include "qmlib/os/run_time_error.h"
#include "records/posting_log_read.h"
#include "records/record_transaction.h"

namespace qm {

using namespace posting_log;

bool RecordTransaction::NeedsRecovery() { return NeedsRecovery(files_.env(), LogHostPath()); }

bool RecordTransaction::NeedsRecovery(FileEnv& env, const std::string& host) {
  if (!env.Exists(host)) return false;
  std::unique_ptr<File> log = env.Open(host, OpenMode::kReadOnly);
  const uint64_t size = log->Size();
  uint64_t at = 0;
  uint8_t header[kGroupHeader];
  while (at < size) {
    if (log->ReadAt(at, header, kGroupHeader) < kGroupHeader) return true;
    const uint32_t groupSize = GetU32(header + kSizeAt);
    if (!IsGroupMagic(GetU32(header)) || GetU32(header + kStateAt) != kDone || groupSize < kGroupHeader + kCrcBytes ||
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

namespace {

void PutU32Into(std::vector<uint8_t>& out, size_t at, uint32_t v) { PutU32At(out.data() + at, v); }

void MarkDone(File& log, size_t groupAt) {
  uint8_t done[4];
  PutU32At(done, kDone);
  log.WriteAt(groupAt + kStateAt, done, 4);
}

// The damaged last group `last`, found written, as it was written: whole
// again and marked done, in place of what the log holds from its start.
void RewriteTail(File& log, const std::vector<uint8_t>& bytes, const PostingLogGroup& last) {
  const size_t at = last.at;
  std::vector<uint8_t> whole(bytes.begin() + static_cast<ptrdiff_t>(at),
                             bytes.begin() + static_cast<ptrdiff_t>(at + last.size - kCrcBytes));
  PutU32Into(whole, 0, last.magic);
  PutU32Into(whole, kStateAt, 0);
  const uint32_t crc = GroupCrc(whole.data(), whole.size());
  whole.resize(whole.size() + kCrcBytes);
  PutU32Into(whole, whole.size() - kCrcBytes, crc);
  PutU32Into(whole, kStateAt, kDone);
  log.Truncate(at);
  log.WriteAt(at, whole.data(), whole.size());
}

}  // namespace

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

  // 1. The groups, and a damaged stretch wherever one is.
  PostingLogScan scan = ScanPostingLog(bytes, logName_);
  result.groupsMarkedDone += scan.groupsMarkedDone;
  // 2. A damaged end: what the files hold decides.
  PostingLogGroup last;
  bool rewriteTail = false;
  if (scan.tail) {
    last = ParsePostingLogGroup(bytes, scan.tailAt, true);
    rewriteTail = SettleTail(last, spareFile, result);
  }
  // 3. Only the last group may still be on its way; earlier ones were done.
  CompleteGroups(scan.groups, rewriteTail, *log, spareFile, result);
  if (scan.tail) {
    if (rewriteTail) {
      result.markers.insert(result.markers.end(), last.markers.begin(), last.markers.end());
      RewriteTail(*log, bytes, last);
    } else {
      log->Truncate(scan.tailAt);
    }
    log->Sync();
  }
  return result;
}

// The entries are in writing order, and the files hold a first part of
// those writes: when the first record still holds its before-image, nothing
// of the group was written.  Written: every record holds its after-image
// (kUnknown, an image cut short after every whole one in writing order,
// rules that out).  Each record is compared once, and no further than the
// verdict needs: both outcomes ruled out is damage whatever the rest holds.
bool RecordTransaction::SettleTail(const PostingLogGroup& last, int spareFile, Recovery& result) {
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
    throw RunTimeError(
        kErrLogDamaged, logName_,
        "group at byte " + std::to_string(last.at) + (last.images.empty() ? " unreadable" : " partly written"));
  if (untouched) {
    ++result.groupsDiscarded;  // never reached the files
    return false;
  }
  ++result.groupsMarkedDone;
  return true;
}

// Each group not marked done is marked so; the last (unless a damaged end
// written after it follows) is written again first.
void RecordTransaction::CompleteGroups(std::vector<PostingLogGroup>& groups, bool tailFollows, File& log, int spareFile,
                                       Recovery& result) {
  for (size_t k = 0; k < groups.size(); ++k) {
    PostingLogGroup& group = groups[k];
    const bool lastGroup = k + 1 == groups.size() && !tailFollows;
    result.markers.insert(result.markers.end(), group.markers.begin(), group.markers.end());
    if (group.state == kDone) continue;
    if (lastGroup) {
      // A state that is neither pending nor done is damage: the records
      // must show that nobody changed them since.
      if (group.state != 0 && files_.ShareMode() == 0)
        for (const PostingLogImage& image : group.images)
          if (Compare(image, spareFile) == Holds::kNeither) {
            CloseCompared(spareFile);
            throw RunTimeError(
                kErrLogDamaged, logName_,
                "record " + std::to_string(image.record) + " of " + std::string(image.name) + " was changed since");
          }
      CloseCompared(spareFile);
      Apply(group.images, spareFile, &result);
      ++result.groupsApplied;
    }
    MarkDone(log, group.at);
    log.Sync();
  }
}

// What record `image.record` of its file holds now, against the images.
RecordTransaction::Holds RecordTransaction::Compare(const PostingLogImage& image, int spareFile) {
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

RecordTransaction::Holds RecordTransaction::CompareNow(const PostingLogImage& image, int spareFile) {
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
// once for its entries, one sync per file.
void RecordTransaction::Apply(std::vector<PostingLogImage>& images, int spareFile, Recovery* result) {
  // In the log's order (the order of the first writing), so a crash during
  // recovery leaves the same kind of first part written.
  for (size_t k = 0; k < images.size();) {
    size_t end = k + 1;
    while (end < images.size() && images[end].name == images[k].name && images[end].length == images[k].length) ++end;
    const PostingLogImage& first = images[k];
    const std::string dosName(first.name);
    int f = files_.FindOpen(dosName);
    if (f == 0 || files_.RecordLength(f) != first.length) {
      f = spareFile;
      files_.OpenDataFile(f, first.length, "", dosName, LockMode::kPosting);
    }
    ApplyToFile(f, images, k, end, result);
    files_.SyncDataFile(f);
    if (f == spareFile) files_.CloseDataFile(spareFile);
    k = end;
  }
}

// Images [k, end) of open file f, runs of consecutive records in one write.
void RecordTransaction::ApplyToFile(int f, const std::vector<PostingLogImage>& images, size_t k, size_t end,
                                    Recovery* result) {
  const auto length = static_cast<size_t>(images[k].length);
  std::vector<uint8_t> run;
  std::vector<uint8_t> record;
  int runStart = 0;
  int runCount = 0;
  const auto flush = [&] {
    if (runCount > 0) files_.WriteRecords(f, runStart, runCount, run.data());
    runCount = 0;
    run.clear();
  };
  for (size_t j = k; j < end; ++j) {
    const PostingLogImage& image = images[j];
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
}

}  // namespace qm
