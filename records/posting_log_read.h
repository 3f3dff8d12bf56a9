// Reading the posting log back (records/posting_log_format.h holds its
// layout): its groups, their record changes and markers, and where a
// damaged stretch lies.  Recovery (record_transaction_recovery.cpp) decides
// from what the files hold what to do with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/posting_log_format.h"

namespace qm {

// A record change as the log holds it.  Its ranges are read in place from
// the log's bytes: in a "QMT2" group the encoded ranges, in a "QMTX" group
// one range over the whole record (the before- and after-images).
struct PostingLogImage {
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
      const size_t offset = posting_log::GetU16(p);
      const size_t n = posting_log::GetU16(p + 2);
      p += 4;
      const uint8_t* old = appended ? nullptr : p;
      if (!appended) p += n;
      if (!fn(offset, n, old, p)) return false;
      p += n;
    }
    return true;
  }
};

// Whether `current` (a record of the image's length) holds the old
// (`before`) or the new bytes of every range of `image`.
bool HoldsImage(const PostingLogImage& image, const uint8_t* current, bool before);

// A group of the log, as far as it could be read.
struct PostingLogGroup {
  size_t at = 0;
  size_t size = 0;
  uint32_t magic = posting_log::kMagic;
  uint32_t state = 0;
  bool valid = false;     // checksum and layout hold
  bool complete = false;  // every entry (markers included) could be read
  std::vector<PostingLogImage> images;
  std::vector<int> markers;
};

// Reads the group at `at` of the log's bytes.  With `lenient`, a group
// whose checksum fails or that runs past the end is read as far as its
// entries go, the last record cut short included.
PostingLogGroup ParsePostingLogGroup(const std::vector<uint8_t>& bytes, size_t at, bool lenient);

// The log's groups, and a damaged stretch wherever one is.
struct PostingLogScan {
  // Every group that counts, in order: the valid ones, and a damaged one
  // followed by a valid one (it was done: groups are only appended after
  // the one before is marked done) marked done.
  std::vector<PostingLogGroup> groups;
  int groupsMarkedDone = 0;  // the damaged ones among them
  bool tail = false;         // a damaged end from tailAt on
  size_t tailAt = 0;
};
// Throws RunTimeError kErrLogDamaged (file: `logName`) for a damaged group
// before a valid one whose markers cannot be read.
PostingLogScan ScanPostingLog(const std::vector<uint8_t>& bytes, const std::string& logName);

}  // namespace qm
