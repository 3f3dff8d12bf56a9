#include "records/posting_log_read.h"

#include <algorithm>
#include <cstring>

#include "qmlib/os/run_time_error.h"

namespace qm {

using namespace posting_log;

bool HoldsImage(const PostingLogImage& image, const uint8_t* current, bool before) {
  return image.EachRange([&](size_t offset, size_t n, const uint8_t* old, const uint8_t* now) {
    const uint8_t* expected = before ? old : now;
    if (expected != nullptr) return std::memcmp(current + offset, expected, n) == 0;
    return std::all_of(current + offset, current + offset + n, [](uint8_t b) { return b == 0; });
  });
}

namespace {

// The entries of a "QMTX" group from `p` on; returns where they end.
size_t ParseWholeImages(const uint8_t* g, size_t p, size_t end, uint32_t count, PostingLogGroup& group,
                        uint32_t* read) {
  uint32_t k = 0;
  for (; k < count; ++k) {
    if (p >= end || p + 1 + static_cast<size_t>(g[p]) + 6 > end) break;
    const size_t nameLength = g[p];
    PostingLogImage image;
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

// How a "QMT2" record or run entry read: not at all (the entries end
// before it), cut short by the end of the group (its images are kept, the
// last not whole), or whole, the next entry at `next`.
enum class Parsed { kStop, kCut, kWhole };

// The file an entry names: the name and record length written with it
// after `q`, or those of the entry before.
struct EntryFile {
  std::string_view name;
  int length = 0;
};

// A run entry from `q` (its first record): each record of the run as an
// entry of its own, sharing the one range (offset | length | old bytes |
// new bytes) that follows.
Parsed ParseRun(const uint8_t* g, size_t q, size_t end, const EntryFile& file, size_t& runRecords,
                PostingLogGroup& group, size_t* next) {
  if (q + 12 > end) return Parsed::kStop;
  const int first = static_cast<int>(GetU32(g + q));
  const uint32_t records = GetU32(g + q + 4);
  const size_t offset = GetU16(g + q + 8);
  const size_t n = GetU16(g + q + 10);
  if (first < 1 || records < 2 || records > kMaxRun || offset + n > static_cast<size_t>(file.length) ||
      static_cast<uint64_t>(first) + records > (uint64_t{1} << 31) || runRecords + records > kMaxRunRecords)
    return Parsed::kStop;
  runRecords += records;
  const bool fits = q + 12 + 2 * n <= end;
  PostingLogImage image;
  image.name = file.name;
  image.length = file.length;
  image.rangeCount = 1;
  image.ranges = g + q + 8;
  image.whole = fits;
  for (uint32_t i = 0; i < (fits ? records : 1); ++i) {
    image.record = first + static_cast<int>(i);
    group.images.push_back(image);
  }
  if (!fits) return Parsed::kCut;
  *next = q + 12 + 2 * n;
  return Parsed::kWhole;
}

// Whether `count` ranges from `q` on each lie within a record of `length`
// and in the log before `end`; *after is where they end.
bool RangesFit(const uint8_t* g, size_t q, size_t end, uint16_t count, int length, bool appended, size_t* after) {
  for (uint16_t r = 0; r < count; ++r) {
    if (q + 4 > end) return false;
    const size_t offset = GetU16(g + q);
    const size_t n = GetU16(g + q + 2);
    if (offset + n > static_cast<size_t>(length)) return false;
    q += 4 + (appended ? 1 : 2) * n;
    if (q > end) return false;
  }
  *after = q;
  return true;
}

// A record entry (kind 1 or 2) from `q` (its record).
Parsed ParseRecord(const uint8_t* g, size_t q, size_t end, uint8_t kind, const EntryFile& file, PostingLogGroup& group,
                   size_t* next) {
  PostingLogImage image;
  image.name = file.name;
  image.length = file.length;
  image.record = static_cast<int>(GetU32(g + q));
  image.appended = kind == kAppendedEntry;
  image.rangeCount = GetU16(g + q + 4);
  q += 6;
  image.ranges = g + q;
  if (image.record < 1) return Parsed::kStop;
  const bool fits = RangesFit(g, q, end, image.rangeCount, file.length, image.appended, next);
  // An appended record's one range is the whole record.
  if (fits && image.appended &&
      !(image.rangeCount == 1 && GetU16(image.ranges) == 0 && GetU16(image.ranges + 2) == file.length))
    return Parsed::kStop;
  image.whole = fits;
  group.images.push_back(image);
  return fits ? Parsed::kWhole : Parsed::kCut;
}

// The entries of a "QMT2" group from `p` on; returns where they end.
size_t ParseRanges(const uint8_t* g, size_t p, size_t end, uint32_t count, PostingLogGroup& group, uint32_t* read) {
  uint32_t k = 0;
  size_t runRecords = 0;
  EntryFile file;
  for (; k < count; ++k) {
    if (p >= end) break;
    const uint8_t kind = g[p];
    if (kind == kMarkerEntry) {
      if (p + kMarkerBytes > end) break;
      group.markers.push_back(static_cast<int>(GetU32(g + p + 1)));
      p += kMarkerBytes;
      continue;
    }
    if ((kind != kRecordEntry && kind != kAppendedEntry && kind != kRunEntry) || p + 2 > end) break;
    const size_t nameLength = g[p + 1];
    size_t q = p + 2;
    if (nameLength > 0) {
      if (q + nameLength + 2 > end) break;
      file.name = std::string_view(reinterpret_cast<const char*>(g + q), nameLength);
      file.length = GetU16(g + q + nameLength);
      q += nameLength + 2;
    }
    if (file.name.empty() || file.length == 0 || q + 6 > end) break;
    size_t next = p;
    const Parsed parsed = kind == kRunEntry ? ParseRun(g, q, end, file, runRecords, group, &next)
                                            : ParseRecord(g, q, end, kind, file, group, &next);
    if (parsed == Parsed::kStop) break;
    if (parsed == Parsed::kCut) {
      p = end;
      ++k;
      break;
    }
    p = next;
  }
  *read = k;
  return p;
}

}  // namespace

PostingLogGroup ParsePostingLogGroup(const std::vector<uint8_t>& bytes, size_t at, bool lenient) {
  PostingLogGroup group;
  group.at = at;
  const size_t left = bytes.size() - at;
  if (left < kGroupHeader) return group;
  const uint8_t* g = bytes.data() + at;
  const uint32_t magic = GetU32(g);
  if (!IsGroupMagic(magic) && !lenient) return group;
  // A damaged mark is read as the form the system writes.
  group.magic = magic == kWholeMagic ? kWholeMagic : kMagic;
  const uint32_t claimed = GetU32(g + kSizeAt);
  group.state = GetU32(g + kStateAt);
  group.size = claimed;
  const bool sizeFits = claimed >= kGroupHeader + kCrcBytes && claimed <= left;
  if (sizeFits && IsGroupMagic(magic))
    group.valid = GroupCrc(g, claimed - kCrcBytes) == GetU32(g + claimed - kCrcBytes);
  if (!group.valid && !lenient) return group;
  // The entries end before the checksum; a damaged size leaves only the
  // bytes there are.
  const size_t end = sizeFits ? claimed - kCrcBytes : left;
  const uint32_t count = GetU32(g + kEntriesAt);
  uint32_t read = 0;
  const size_t p = group.magic == kWholeMagic ? ParseWholeImages(g, kGroupHeader, end, count, group, &read)
                                              : ParseRanges(g, kGroupHeader, end, count, group, &read);
  const bool whole = read == count && (group.images.empty() || group.images.back().whole);
  group.complete = whole && p == end && sizeFits;
  if (group.valid && !group.complete) group.valid = false;  // a checksum over nonsense
  return group;
}

PostingLogScan ScanPostingLog(const std::vector<uint8_t>& bytes, const std::string& logName) {
  PostingLogScan scan;
  size_t at = 0;
  while (at < bytes.size()) {
    PostingLogGroup group = ParsePostingLogGroup(bytes, at, false);
    if (group.valid) {
      at += group.size;
      scan.groups.push_back(std::move(group));
      continue;
    }
    // Damage.  A good group further on means this stretch was done: groups
    // are only appended after the one before is marked done.
    size_t next = at + 1;
    for (; next + kGroupHeader + kCrcBytes <= bytes.size(); ++next) {
      if (!IsGroupMagic(GetU32(bytes.data() + next))) continue;
      if (ParsePostingLogGroup(bytes, next, false).valid) break;
    }
    if (next + kGroupHeader + kCrcBytes > bytes.size()) {
      scan.tail = true;
      break;
    }
    PostingLogGroup stretch = ParsePostingLogGroup(bytes, at, true);
    if (!stretch.complete || stretch.at + stretch.size != next) {
      // Its markers (the payroll lines it applied) cannot be read.
      throw RunTimeError(kErrLogDamaged, logName, "group at byte " + std::to_string(at) + " unreadable");
    }
    stretch.state = kDone;
    stretch.valid = true;
    ++scan.groupsMarkedDone;
    scan.groups.push_back(std::move(stretch));
    at = next;
  }
  scan.tailAt = at;
  return scan;
}

}  // namespace qm
