// How a posting run cuts its work into durable groups: each group of lines
// is written through the run's record transaction at once, and a pass lets
// the memory of the lines well behind it go as it reads on.
#pragma once

#include <chrono>
#include <cstddef>

#include "frame/frame.h"
#include "records/record_transaction.h"

namespace qm {

// Alone on the files, a group of the posting is written once its records
// take this much memory (or it holds kMaxLinesPerGroup lines): each group
// costs a sync of the log and of every file it writes, and rewrites the
// stretches of a held ledger it changed (with 200,000 accounts, all of its
// 25 MB), so a 100,000-line batch is one group or two; at 16 MiB the run
// stays within 20 MiB of its own up to some 20,000 accounts.
constexpr size_t kGroupMemory = size_t{16} << 20;
constexpr int kMaxLinesPerGroup = 1 << 17;

// In shared operation a group holds the record locks of its accounts until
// it is written, so another workstation never waits long for an account:
// at most kSharedLockTime from its first line to its records written.  A
// group is written once it holds kSharedLinesPerGroup lines, or once the
// time it has run and the time the last group took to write (its log
// synced, its files written, over the network) would reach kSharedGroupTime,
// a margin under the bound.  Its fixed cost on a share (the log written
// and synced, each file written and synced, the locks taken and let go) is
// some fifteen round trips, spread over the group's lines.
constexpr int kSharedLinesPerGroup = 4096;
constexpr auto kSharedLockTime = std::chrono::milliseconds(50);
constexpr auto kSharedGroupTime = std::chrono::milliseconds(25);

// Whether the group so far is big or old enough to be written.
class GroupBound {
 public:
  using Clock = std::chrono::steady_clock;
  explicit GroupBound(bool shared) : shared_(shared), started_(Clock::now()) {}
  bool Full(int lines, const RecordTransaction& tx) const {
    if (!shared_) return lines >= kMaxLinesPerGroup || tx.MemoryUsed() >= kGroupMemory;
    return lines >= kSharedLinesPerGroup || TimeIsUp(tx);
  }
  // Shared, whether the group has held its locks as long as it may, its
  // writing (as long as the last group's) counted in.
  bool TimeIsUp(const RecordTransaction& tx) const {
    return shared_ && Clock::now() - started_ + tx.LastLockedWrite() >= kSharedGroupTime;
  }
  void Restart() { started_ = Clock::now(); }

 private:
  bool shared_;
  Clock::time_point started_;
};

// Every pass of a posting reads the batch from its first line to its last:
// called for each line r, it lets the memory of the lines well behind it go
// (behind the group being posted, which its writing reads again) every few
// thousand lines, so a large batch never sits in memory whole.
void ForgetLinesBehind(Frame& f, int r);
constexpr int kForgetLinesEvery = 4096;

}  // namespace qm
