// A network share simulated on this machine: a directory served again
// through a FUSE pass-through that charges a round trip for every request a
// network file system client would send its server, and counts them by kind.
//
// What the pass-through does to look like a share (an NFS or SMB client):
//   - every read and write goes to the server (direct I/O, no page cache):
//     a client revalidates its cached data when it takes a lock, and the
//     programs read shared files under locks, so none of their reads could
//     be served from a cache anyway;
//   - attributes and names are never cached (each size or look-up asks);
//   - locks are passed through as open-file-description locks on the
//     server's own descriptor of each open, so two workstations (two
//     processes through the mount) refuse each other exactly as on a disk.
// The programs run on it unchanged: a drive letter is mapped to the mount.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace bench {

// The kinds of requests counted, in the order they are printed.
enum class Request : int {
  kLookup,     // a name looked up (open, exists, stat by name)
  kOpen,       // an open or create
  kClose,      // the last close of an open
  kRead,       // a read
  kWrite,      // a write
  kLock,       // a lock taken
  kUnlock,     // a lock let go
  kSync,       // a file's or directory's data made durable
  kSize,       // a size asked of an open file
  kDirectory,  // a directory listed
  kChange,     // a rename, delete, truncate or directory made
  kCount
};

const char* RequestName(Request kind);

struct ShareCounts {
  std::array<uint64_t, static_cast<size_t>(Request::kCount)> of{};
  uint64_t Total() const;
  uint64_t operator[](Request kind) const { return of[static_cast<size_t>(kind)]; }
  ShareCounts operator-(const ShareCounts& earlier) const;
  // "read 12,345  write 678 ..." for the kinds that were asked at all.
  std::string Text() const;
};

class SimulatedShare {
 public:
  // Why no share can be mounted here ("" when one can): FUSE needs
  // /dev/fuse and root.
  static std::string Unavailable();

  // Serves `backing` at `mountpoint` (both made when missing), charging
  // `roundTripMicros` for each request.  Returns once the mount answers.
  SimulatedShare(const std::string& backing, const std::string& mountpoint, int roundTripMicros);
  // Unmounts (also done when the benchmark is ended by a signal, and by the
  // server itself when the benchmark dies).
  ~SimulatedShare();
  SimulatedShare(const SimulatedShare&) = delete;
  SimulatedShare& operator=(const SimulatedShare&) = delete;

  bool Mounted() const { return server_ > 0; }
  const std::string& Mountpoint() const { return mountpoint_; }
  ShareCounts Counts() const;
  // The longest any record lock was held since the last reset, from its
  // request to the request letting it go (milliseconds).
  double LongestRecordLockMillis() const;
  void ResetLongestRecordLock() const;

 private:
  void Unmount();

  std::string mountpoint_;
  pid_t server_ = -1;
  std::atomic<uint64_t>* counters_ = nullptr;  // shared with the server process
};

}  // namespace bench
