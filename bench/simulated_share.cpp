/*
 * Forks a server process that mounts a FUSE file system over a backing directory and carries out
 * each call on the real files there. The file and directory handlers first charge the request,
 * which counts it and waits out the round trip, then make the matching system call and return its
 * result or a negative errno. The counters lie in shared memory mapped before the fork, so the
 * benchmark reads what the server's threads add. Settings travel the other way only by being set
 * before the fork. A pipe reports that the mount is up, and SIGTERM ends the serving.
 */
#include "bench/simulated_share.h"

// Must stand before fuse.h is included, since the header picks its function signatures by this
// number.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "bench/lock_probe/held_locks.h"
#include "qmlib/os/lock_protocol.h"

namespace bench {
namespace {

constexpr size_t kKinds = static_cast<size_t>(Request::kCount);
// The shared counters: one a kind of request, then the longest a record
// lock was held (microseconds).
constexpr size_t kLongestHold = kKinds;
// The 11 kinds take indexes 0 to 10 and the longest hold index 11, so 12 counters are mapped.
constexpr size_t kCounters = kKinds + 1;

// The server's state (it lives in the server process only).
std::string gBacking;
long gRoundTripNanos = 0;
// Points into the shared mapping; an ordinary global incremented in the server would never change
// in the benchmark's process.
std::atomic<uint64_t>* gCounters = nullptr;

// One request to the server: counted, then the round trip waited out.
void Charge(Request kind) {
  gCounters[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
  if (gRoundTripNanos <= 0) return;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += gRoundTripNanos;
  // Carries whole seconds out of the nanoseconds: 999,900,000 plus 200,000 gives 1,000,100,000,
  // which becomes one more second and 100,000.
  until.tv_sec += until.tv_nsec / 1000000000;
  until.tv_nsec %= 1000000000;
  // The deadline is absolute, so a wait broken by a signal resumes towards the same moment instead
  // of starting over. clock_nanosleep returns its error directly, not through errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// FUSE paths begin with a slash and the canonical backing path ends without one, so plain joining
// is enough.
std::string Backed(const char* path) { return gBacking + path; }

// Record locks lie at the lock region's byte 16 and after: how long each
// was held, by open, to find the longest.
bench::HeldLocks gHeldLocks(static_cast<off_t>(qm::kLockRegion) + 16);

void NoteRecordLock(uint64_t fh, const struct flock& lock) {
  const auto longest = static_cast<uint64_t>(gHeldLocks.Granted(fh, lock));
  uint64_t seen = gCounters[kLongestHold].load(std::memory_order_relaxed);
  // A failed exchange reloads the current value into seen, so the loop ends once this hold is
  // stored or another thread has stored one at least as long.
  while (longest > seen && !gCounters[kLongestHold].compare_exchange_weak(seen, longest)) {
  }
}

// Turns the -1 of a system call into the negative errno FUSE expects; byte counts and zero pass
// through. Nothing that may change errno can come between the call and this.
int Errno(int rc) { return rc < 0 ? -errno : rc; }

// With an open file the descriptor is asked, which still works after the name is gone; otherwise
// the name is looked up without following a link.
int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  Charge(fi != nullptr ? Request::kSize : Request::kLookup);
  if (fi != nullptr) return Errno(::fstat(static_cast<int>(fi->fh), st));
  return Errno(::lstat(Backed(path).c_str(), st));
}

int Access(const char* path, int mask) {
  Charge(Request::kLookup);
  return Errno(::access(Backed(path).c_str(), mask));
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  Charge(Request::kDirectory);
  DIR* dir = ::opendir(Backed(path).c_str());
  if (dir == nullptr) return -errno;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    // The directory entry's type shifted by 12 gives the file type bits of a mode: DT_DIR, 4,
    // becomes 040000, which is S_IFDIR.
    st.st_mode = static_cast<mode_t>(entry->d_type) << 12;
    // Offset 0 has libfuse gather the entire listing in one call, so a long directory is still
    // charged once here.
    if (fill(buf, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  ::closedir(dir);
  return 0;
}

int OpenFile(const char* path, fuse_file_info* fi) {
  Charge(Request::kOpen);
  const int fd = ::open(Backed(path).c_str(), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return -errno;
  // The descriptor kept here is what reads, writes, locks and the final close of this open use.
  fi->fh = static_cast<uint64_t>(fd);
  fi->direct_io = 1;
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  Charge(Request::kOpen);
  const int fd = ::open(Backed(path).c_str(), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  fi->direct_io = 1;
  return 0;
}

// Runs once for an open, after its last descriptor is closed. Closing the server's descriptor also
// drops locks still held through it.
int Release(const char*, fuse_file_info* fi) {
  Charge(Request::kClose);
  ::close(static_cast<int>(fi->fh));
  return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  Charge(Request::kRead);
  return Errno(static_cast<int>(::pread(static_cast<int>(fi->fh), buf, size, offset)));
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  Charge(Request::kWrite);
  return Errno(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buf, size, offset)));
}

int Fsync(const char*, int dataOnly, fuse_file_info* fi) {
  Charge(Request::kSync);
  const int fd = static_cast<int>(fi->fh);
  return Errno(dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

int FsyncDir(const char* path, int, fuse_file_info*) {
  Charge(Request::kSync);
  // There is no handler for opening directories that would keep a descriptor, so one is opened
  // just for this sync.
  const int fd = ::open(Backed(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  // The result is taken before the close, which could overwrite errno.
  const int rc = Errno(::fsync(fd));
  ::close(fd);
  return rc;
}

// The workstation's lock, taken on the server's descriptor of its open:
// one open there per open here, so locks of different opens conflict as
// open-file-description locks do.  Never waits (the programs never ask to).
int Lock(const char*, fuse_file_info* fi, int cmd, struct flock* lock) {
  Charge(lock->l_type == F_UNLCK ? Request::kUnlock : Request::kLock);
  // The open-file-description lock commands fail with EINVAL unless the pid is zero.
  lock->l_pid = 0;
  const int ofd = cmd == F_GETLK ? F_OFD_GETLK : cmd == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK;
  const int rc = Errno(::fcntl(static_cast<int>(fi->fh), ofd, lock));
  // Refused locks and mere queries change nothing held, so only granted locks and releases are
  // noted.
  if (rc == 0 && cmd != F_GETLK) NoteRecordLock(fi->fh, *lock);
  return rc;
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  Charge(Request::kChange);
  if (fi != nullptr) return Errno(::ftruncate(static_cast<int>(fi->fh), size));
  return Errno(::truncate(Backed(path).c_str(), size));
}

int Unlink(const char* path) {
  Charge(Request::kChange);
  return Errno(::unlink(Backed(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  Charge(Request::kChange);
  // Flags ask for no replacing or for an exchange; plain rename can do neither, so such calls are
  // refused.
  if (flags != 0) return -EINVAL;
  return Errno(::rename(Backed(from).c_str(), Backed(to).c_str()));
}

int MakeDir(const char* path, mode_t mode) {
  Charge(Request::kChange);
  return Errno(::mkdir(Backed(path).c_str(), mode));
}

int RemoveDir(const char* path) {
  Charge(Request::kChange);
  return Errno(::rmdir(Backed(path).c_str()));
}

int ChangeTimes(const char* path, const timespec tv[2], fuse_file_info* fi) {
  Charge(Request::kChange);
  if (fi != nullptr) return Errno(::futimens(static_cast<int>(fi->fh), tv));
  return Errno(::utimensat(AT_FDCWD, Backed(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info*) {
  Charge(Request::kChange);
  return Errno(::chmod(Backed(path).c_str(), mode));
}

int StatFs(const char* path, struct statvfs* st) {
  Charge(Request::kLookup);
  return Errno(::statvfs(Backed(path).c_str(), st));
}

// Nothing cached: every size, name and byte is asked of the server.
void* Init(fuse_conn_info*, fuse_config* cfg) {
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  // Otherwise libfuse would rename a file deleted while open to a hidden name, which would then
  // show up in the backing directory.
  cfg->hard_remove = 1;
  cfg->use_ino = 1;
  return nullptr;
}

// Operations left null get libfuse's defaults. The lock entry matters: without it the kernel would
// settle locks itself and none would reach the server to be counted.
fuse_operations Operations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.getattr = GetAttr;
  ops.access = Access;
  ops.readdir = ReadDir;
  ops.open = OpenFile;
  ops.create = Create;
  ops.release = Release;
  ops.read = Read;
  ops.write = Write;
  ops.fsync = Fsync;
  ops.fsyncdir = FsyncDir;
  ops.lock = Lock;
  ops.truncate = Truncate;
  ops.unlink = Unlink;
  ops.rename = Rename;
  ops.mkdir = MakeDir;
  ops.rmdir = RemoveDir;
  ops.utimens = ChangeTimes;
  ops.chmod = ChangeMode;
  ops.statfs = StatFs;
  return ops;
}

// The server process: mounts, tells the benchmark through `ready`, serves
// until SIGTERM (or the benchmark's death), unmounts.
[[noreturn]] void Serve(const std::string& mountpoint, int ready) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  ::prctl(PR_SET_TIMERSLACK, 1UL);  // round trips of 0.2 ms, not 0.25
  char name[] = "qm-share";
  char* argv[] = {name, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, argv);
  const fuse_operations ops = Operations();
  fuse* server = fuse_new(&args, &ops, sizeof ops, nullptr);
  // Leaves by _exit, so the exit handlers and stdio buffers copied from the benchmark are not run
  // or flushed a second time.
  if (server == nullptr || fuse_mount(server, mountpoint.c_str()) != 0) _exit(2);
  // Makes SIGTERM end the loop below rather than the process, so that the unmounting after it
  // runs.
  fuse_set_signal_handlers(fuse_get_session(server));
  const char ok = 'y';
  if (::write(ready, &ok, 1) != 1) _exit(3);
  ::close(ready);
  // Several threads serve at once, so the round trips of two workstations overlap; this is why the
  // counters are atomic.
  fuse_loop_mt(server, 0);
  fuse_remove_signal_handlers(fuse_get_session(server));
  fuse_unmount(server);
  fuse_destroy(server);
  _exit(0);
}

// Shares mounted by this process, unmounted when a signal ends it.
SimulatedShare* gMounted = nullptr;
pid_t gServer = -1;
std::string gMountpoint;

// Detaches the mount even while files on it are open, then restores the default action and raises
// the signal again, so the process still ends by that signal.
void UnmountOnSignal(int signal) {
  if (gServer > 0) ::kill(gServer, SIGTERM);
  if (!gMountpoint.empty()) ::umount2(gMountpoint.c_str(), MNT_DETACH);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

const char* RequestName(Request kind) {
  // Must keep the order of Request; a kind added there without a name here would leave a null
  // pointer.
  static const char* const kNames[kKinds] = {"look-up", "open", "close", "read",      "write", "lock",
                                             "unlock",  "sync", "size",  "directory", "change"};
  return kNames[static_cast<size_t>(kind)];
}

uint64_t ShareCounts::Total() const {
  uint64_t total = 0;
  for (const uint64_t n : of) total += n;
  return total;
}

// The earlier counts must come from the same share: the counters only grow, so no unsigned
// difference wraps.
ShareCounts ShareCounts::operator-(const ShareCounts& earlier) const {
  ShareCounts d;
  for (size_t k = 0; k < kKinds; ++k) d.of[k] = of[k] - earlier.of[k];
  return d;
}

std::string ShareCounts::Text() const {
  std::string text;
  for (size_t k = 0; k < kKinds; ++k) {
    if (of[k] == 0) continue;
    if (!text.empty()) text += "  ";
    text += std::string(RequestName(static_cast<Request>(k))) + " " + std::to_string(of[k]);
  }
  return text;
}

std::string SimulatedShare::Unavailable() {
  if (::geteuid() != 0) return "mounting the simulated share needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "mounting the simulated share needs /dev/fuse";
  return "";
}

SimulatedShare::SimulatedShare(const std::string& backing, const std::string& mountpoint, int roundTripMicros)
    : mountpoint_(mountpoint) {
  namespace fs = std::filesystem;
  fs::create_directories(backing);
  ::umount2(mountpoint.c_str(), MNT_DETACH);  // one a killed run left behind
  // Comes after the detach above because a mount whose server has died answers file calls with
  // errors.
  fs::create_directories(mountpoint);
  void* shared = ::mmap(nullptr, sizeof(std::atomic<uint64_t>) * kCounters, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw std::runtime_error("simulated share: no shared memory");
  counters_ = new (shared) std::atomic<uint64_t>[kCounters]();
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("simulated share: no pipe");
  // These three are set before the fork, as the server works on its own copy of them; a later
  // change here would not reach it.
  gBacking = fs::canonical(backing).string();
  gRoundTripNanos = static_cast<long>(roundTripMicros) * 1000;
  gCounters = counters_;
  std::fflush(nullptr);
  server_ = ::fork();
  if (server_ == 0) {
    ::close(ready[0]);
    Serve(mountpoint, ready[1]);
  }
  ::close(ready[1]);
  char answer = 0;
  // Blocks until the server writes its byte or dies. The parent's write end is closed first, or a
  // dead server would never show as end of file.
  const bool up = server_ > 0 && ::read(ready[0], &answer, 1) == 1;
  ::close(ready[0]);
  if (!up) {
    // The destructor does not run when a constructor throws, so the failed child is reaped here.
    if (server_ > 0) ::waitpid(server_, nullptr, 0);
    server_ = -1;
    throw std::runtime_error("simulated share: the FUSE server did not mount " + mountpoint);
  }
  gMounted = this;
  gServer = server_;
  gMountpoint = mountpoint_;
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, UnmountOnSignal);
}

SimulatedShare::~SimulatedShare() { Unmount(); }

// Does nothing when called again, since server_ is then -1. The final detach also covers a server
// that had to be killed and could not unmount itself.
void SimulatedShare::Unmount() {
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  int status = 0;
  // Gives the server up to 500 waits of 10 ms, about 5 seconds, to finish.
  for (int waited = 0; waited < 500 && ::waitpid(server_, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Returns 0 only while the server still runs; if the loop has already reaped it, this gives -1
  // and the kill is skipped.
  if (::waitpid(server_, &status, WNOHANG) == 0) {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, &status, 0);
  }
  ::umount2(mountpoint_.c_str(), MNT_DETACH);
  server_ = -1;
  if (gMounted == this) {
    gMounted = nullptr;
    gServer = -1;
    gMountpoint.clear();
  }
}

// The kinds are read one after another, so the counts form an exact snapshot only while no
// requests are being served.
ShareCounts SimulatedShare::Counts() const {
  ShareCounts counts;
  for (size_t k = 0; k < kKinds; ++k) counts.of[k] = counters_[k].load(std::memory_order_relaxed);
  return counts;
}

double SimulatedShare::LongestRecordLockMillis() const {
  return static_cast<double>(counters_[kLongestHold].load(std::memory_order_relaxed)) / 1000.0;
}

void SimulatedShare::ResetLongestRecordLock() const { counters_[kLongestHold].store(0, std::memory_order_relaxed); }

}  // namespace bench
