// A probe the shared-operation benchmark loads into a program
// (LD_PRELOAD) to measure how long it holds record locks: every
// open-file-description lock request on the record bytes of a data file
// (from the offset QM_LOCK_PROBE_FROM gives: lock_protocol.h's first record
// byte; the file locks before it last as long as a file is open) is timed from the request that takes a range to the
// one letting it go, and at the end the longest hold (microseconds) is written to the file QM_LOCK_PROBE_OUT names (a
// line a process, appended).  File locks (the bytes before the records) last as long as a file is open and are left
// out.
#include <dlfcn.h>
#include <fcntl.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
  int fd;
  off_t start, length;
  Clock::time_point since;
};

std::mutex gMutex;
std::vector<Held>* gHeld = nullptr;
long long gLongest = 0;

off_t FirstRecordByte() {
  static const off_t first = [] {
    const char* from = std::getenv("QM_LOCK_PROBE_FROM");
    return from != nullptr ? static_cast<off_t>(std::strtoll(from, nullptr, 10)) : off_t{0};
  }();
  return first;
}

void Note(int fd, const struct flock& lock) {
  if (lock.l_start < FirstRecordByte()) return;
  const auto now = Clock::now();
  const std::lock_guard<std::mutex> hold(gMutex);
  if (gHeld == nullptr) gHeld = new std::vector<Held>();
  if (lock.l_type != F_UNLCK) {
    gHeld->push_back({fd, lock.l_start, lock.l_len, now});
    return;
  }
  for (size_t k = 0; k < gHeld->size();) {
    const Held& h = (*gHeld)[k];
    if (h.fd != fd || h.start >= lock.l_start + lock.l_len || h.start + h.length <= lock.l_start) {
      ++k;
      continue;
    }
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now - h.since).count();
    if (micros > gLongest) gLongest = micros;
    (*gHeld)[k] = gHeld->back();
    gHeld->pop_back();
  }
}

int Forward(const char* name, int fd, int cmd, void* arg) {
  using Fcntl = int (*)(int, int, ...);
  static const Fcntl real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name));
  const int rc = real(fd, cmd, arg);
  if (rc == 0 && (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW)) Note(fd, *static_cast<const struct flock*>(arg));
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
