// Record locks timed from the request that takes a range to the one letting
// it go, for the benchmarks that bound how long a lock is held
// (the lock probe inside a program, the simulated share's server).  Header
// only and linking nothing, so the probe module stays free of the suite.
// Thread-safe.
#pragma once

#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace bench {

class HeldLocks {
 public:
  // Ranges starting below `firstRecordByte` (the file locks, held as long
  // as a file is open) are not timed.
  explicit HeldLocks(off_t firstRecordByte) : first_(firstRecordByte) {}

  // A lock request of `owner` (a descriptor) granted; returns how long
  // the ranges it lets go of were held, the longest of them, in
  // microseconds (0 for a request taking a lock).
  long long Granted(uint64_t owner, const struct flock& lock) {
    if (lock.l_start < first_) return 0;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> guard(mutex_);
    if (lock.l_type != F_UNLCK) {
      held_.push_back({owner, lock.l_start, lock.l_len, now});
      return 0;
    }
    long long longest = 0;
    const off_t end = lock.l_start + lock.l_len;
    for (size_t k = 0; k < held_.size();) {
      const Range& h = held_[k];
      if (h.owner != owner || h.start >= end || h.start + h.length <= lock.l_start) {
        ++k;
        continue;
      }
      const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now - h.since).count();
      if (micros > longest) longest = micros;
      held_[k] = held_.back();
      held_.pop_back();
    }
    return longest;
  }

 private:
  struct Range {
    uint64_t owner;
    off_t start, length;
    std::chrono::steady_clock::time_point since;
  };
  const off_t first_;
  std::mutex mutex_;
  std::vector<Range> held_;
};

}  // namespace bench
