// A probe the shared-operation benchmark loads into a program
// (LD_PRELOAD) to measure how long it holds record locks: every
// open-file-description lock request on the record bytes of a data file
// (from the offset QM_LOCK_PROBE_FROM gives: lock_protocol.h's first record
// byte) is timed (held_locks.h), and at the end the longest hold
// (microseconds) is written to the file QM_LOCK_PROBE_OUT names, a line a
// process, appended.
#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "bench/lock_probe/held_locks.h"

namespace {

off_t FirstRecordByte() {
  const char* from = std::getenv("QM_LOCK_PROBE_FROM");
  return from != nullptr ? static_cast<off_t>(std::strtoll(from, nullptr, 10)) : off_t{0};
}

// Made at the first lock request, never destroyed: requests may come while
// the process ends.
bench::HeldLocks& Held() {
  static bench::HeldLocks* held = new bench::HeldLocks(FirstRecordByte());
  return *held;
}
long long gLongest = 0;

int Forward(const char* name, int fd, int cmd, void* arg) {
  using Fcntl = int (*)(int, int, ...);
  static const Fcntl real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name));
  const int rc = real(fd, cmd, arg);
  if (rc == 0 && (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW))
    gLongest = std::max(gLongest, Held().Granted(static_cast<uint64_t>(fd), *static_cast<const struct flock*>(arg)));
  return rc;
}

struct Report {
  ~Report() {
    const char* out = std::getenv("QM_LOCK_PROBE_OUT");
    if (out == nullptr) return;
    if (std::FILE* f = std::fopen(out, "a")) {
      std::fprintf(f, "%lld\n", gLongest);
      std::fclose(f);
    }
  }
} gReport;

}  // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return Forward("fcntl", fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return Forward("fcntl64", fd, cmd, arg);
}
