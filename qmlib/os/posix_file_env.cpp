// The real file system.  One descriptor per File; locks are open-file-
// description locks, so they belong to that descriptor: closing another
// descriptor of the same file (in this or any process) never drops them, and
// two descriptors in one process conflict like two processes do.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "qmlib/os/file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

int ErrnoToError(int e) {
  switch (e) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file size limit (ulimit -f): as full for this process
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENAMETOOLONG:
      return kErrBadFileName;
    case EEXIST:
      return kErrFileAlreadyExists;
    default:
      return kErrDeviceIO;
  }
}

[[noreturn]] void Fail(const std::string& path, const char* what) {
  const int e = errno;
  throw RunTimeError(ErrnoToError(e), path, std::string(what) + ": " + std::strerror(e));
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override {
    if (map_ != nullptr) ::munmap(map_, mapped_);
    ::close(fd_);
  }

  // A shared mapping stays coherent with writes through any descriptor on
  // this machine.  It is made larger than the file, so that records the
  // program appends become readable without mapping again; the caller never
  // touches mapped bytes past the end of the file.
  bool ViewStaysPut() const override { return true; }
  const uint8_t* View(uint64_t needed, uint64_t* length) override {
    if (map_ != nullptr && mapped_ >= needed) {
      *length = mapped_;
      return static_cast<const uint8_t*>(map_);
    }
    if (map_ != nullptr) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    *length = 0;
    const uint64_t size = Size();
    const uint64_t want = ((std::max(needed, size) * 2 + (1 << 20)) + 4095) & ~uint64_t{4095};
    void* p = ::mmap(nullptr, want, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return nullptr;
    map_ = p;
    mapped_ = want;
    *length = mapped_;
    return static_cast<const uint8_t*>(map_);
  }

  // The mapping is shared and backed by the file: dropping its pages loses
  // nothing, and touching them again maps the cached file pages anew.
  void Forget(uint64_t offset, uint64_t length) override {
    if (map_ == nullptr || offset >= mapped_) return;
    const uint64_t end = std::min<uint64_t>(mapped_, offset + std::min<uint64_t>(length, mapped_));
    const uint64_t first = (offset + 4095) & ~uint64_t{4095};
    const uint64_t last = end & ~uint64_t{4095};
    if (last > first) ::madvise(static_cast<uint8_t*>(map_) + first, last - first, MADV_DONTNEED);
  }

  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "read");
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  void WriteAt(uint64_t offset, const uint8_t* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t put = ::pwrite(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "write");
      }
      if (put == 0) {
        errno = ENOSPC;
        Fail(path_, "write");
      }
      done += static_cast<size_t>(put);
    }
  }

  uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(path_, "stat");
    return static_cast<uint64_t>(st.st_size);
  }

  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(path_, "truncate");
  }

  void Sync() override {
    // A failed fdatasync leaves the page cache in an unknown state; it is
    // reported, never retried here.
    if (::fdatasync(fd_) != 0) Fail(path_, "sync");
  }

  bool TryLock(uint64_t start, uint64_t length, bool exclusive) override {
    struct flock fl {};
    fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    for (;;) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      Fail(path_, "lock");
    }
  }

  void Unlock(uint64_t start, uint64_t length) override {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno != EINTR) Fail(path_, "unlock");
    }
  }

  const std::string& Path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
  void* map_ = nullptr;
  uint64_t mapped_ = 0;
};

class PosixEnvImpl final : public FileEnv {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
    const int flags = mode == OpenMode::kReadOnly ? O_RDONLY : (O_RDWR | O_CREAT);
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(path, "open");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw RunTimeError(kErrPermissionDenied, path, "not a regular file");
    }
    return std::make_unique<PosixFile>(fd, path);
  }

  std::unique_ptr<File> CreateExclusive(const std::string& path) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) throw RunTimeError(kErrFileAlreadyExists, path, "create");
      Fail(path, "create");
    }
    return std::make_unique<PosixFile>(fd, path);
  }

  void SyncDirectory(const std::string& path) override {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd;
    do {
      fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(dir, "open directory");
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int saved = errno;
    ::close(fd);
    // Some file systems cannot sync a directory (EINVAL); their entries are
    // as durable as they get.
    if (rc != 0 && saved != EINVAL) {
      errno = saved;
      Fail(dir, "sync directory");
    }
  }

  bool Exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  Entry EntryAt(const std::string& path) override {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Entry::kNone;
    if (S_ISLNK(st.st_mode)) return Entry::kLink;
    return S_ISDIR(st.st_mode) ? Entry::kDirectory : Entry::kOther;
  }

  bool IsDirectory(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  void Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) Fail(path, "delete");
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) Fail(from, "rename");
  }

  void MakeDirectories(const std::string& path) override {
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
      pos = path.find('/', pos + 1);
      partial = path.substr(0, pos);
      if (partial.empty()) continue;
      if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) Fail(partial, "mkdir");
    }
  }

  std::vector<std::string> ListDirectory(const std::string& path) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }

  std::string Canonical(const std::string& path) override { return CanonicalAt(path, 0); }

 private:
  // realpath() fails for a missing last component; a dangling link there is
  // followed by hand, because creating the file would follow it too.
  std::string CanonicalAt(const std::string& path, int depth) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return path;
    const std::string parent = path.substr(0, slash);
    if (::realpath(parent.c_str(), resolved) == nullptr) return path;
    const std::string base = resolved;
    struct stat st {};
    if (depth < 8 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
      if (n > 0) {
        const std::string link(target, static_cast<size_t>(n));
        return CanonicalAt(link[0] == '/' ? link : base + "/" + link, depth + 1);
      }
    }
    return base + path.substr(slash);
  }
};

}  // namespace

namespace {

// A write past the process's file size limit raises SIGXFSZ, which ends the
// process on the spot (the terminal left raw, no dialog).  Ignored, the
// write fails with EFBIG instead and is reported like a full disk.
PosixEnvImpl& MakePosixEnv() {
  ::signal(SIGXFSZ, SIG_IGN);
  static PosixEnvImpl env;
  return env;
}

}  // namespace

FileEnv& PosixEnv() {
  static PosixEnvImpl& env = MakePosixEnv();
  return env;
}

}  // namespace qm
