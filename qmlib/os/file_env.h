// The one interface through which the suite touches files.
//
// Everything the programs do to a file (open, read at, write at, size, sync,
// lock, unlock, delete, rename, list a directory) goes through FileEnv, so
// that tests can run on an in-memory file system and inject faults or
// simulated crashes at any operation without root.  Three implementations:
//   - PosixFileEnv (posix_file_env.cpp): the real one; locks are
//     open-file-description byte-range locks (F_OFD_SETLK), so they hold
//     between processes and are tied to the descriptor, not the process.
//   - MemFileEnv (mem_file_env.cpp): files in memory with a durable copy
//     that only Sync() updates, so a simulated crash loses exactly what a
//     power cut would.
//   - FaultFileEnv (fault_file_env.cpp): wraps another env and fails, or
//     crashes, at the Nth mutating operation.
//
// Errors are RunTimeErrors with the BASIC error number (57 device I/O,
// 61 disk full, 53 file not found, 70 permission denied, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads up to n bytes at offset; returns the bytes read (fewer at the end
  // of the file).  Interrupted and partial reads are completed internally.
  virtual size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) = 0;
  // Writes all n bytes at offset, or throws.  Never reports a partial
  // write as success.
  virtual void WriteAt(uint64_t offset, const uint8_t* buf, size_t n) = 0;
  virtual uint64_t Size() = 0;
  virtual void Truncate(uint64_t size) = 0;
  // Makes the data written so far durable (fdatasync).
  virtual void Sync() = 0;
  // Non-blocking byte-range lock.  Returns false when another holder's lock
  // conflicts.  Converting a held range between shared and exclusive is
  // allowed; when refused, the lock already held stays as it was.
  virtual bool TryLock(uint64_t start, uint64_t length, bool exclusive) = 0;
  virtual void Unlock(uint64_t start, uint64_t length) = 0;
  // A read-only view of the file's bytes from offset 0, for reading without
  // a system call: at least `needed` bytes long when the file holds them
  // (*length tells how many may be read; never read past the file's end).
  // The view follows every write to the file on this machine, through any
  // descriptor, and stays valid until the next View call.  nullptr when the
  // file cannot be viewed; callers then read with ReadAt.
  virtual const uint8_t* View(uint64_t needed, uint64_t* length) {
    (void)needed;
    *length = 0;
    return nullptr;
  }
  // True when a view stays where it is (and keeps following the file) until
  // a View call asks for more than it holds, so a caller may keep it.
  virtual bool ViewStaysPut() const { return false; }
  // The view's bytes in [offset, offset + length) need not stay in memory:
  // a run reading a large file once lets go of what it has read, and a later
  // read of them finds them again (from the system's cache).  Nothing about
  // the file changes; the view stays valid.
  virtual void Forget(uint64_t offset, uint64_t length) {
    (void)offset;
    (void)length;
  }
  // The host path this file was opened with (for messages).
  virtual const std::string& Path() const = 0;
};

enum class OpenMode {
  kReadWriteCreate,  // random access: open for reading and writing, create when missing
  kReadOnly,         // inspect only; never creates, never writes
};

class FileEnv {
 public:
  virtual ~FileEnv() = default;

  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // Creates `path` for reading and writing, failing with run-time error 58
  // when anything of that name exists already: a temporary file no other
  // process can hold at the same time.
  virtual std::unique_ptr<File> CreateExclusive(const std::string& path) = 0;
  // Makes the directory entry of `path` durable (an fsync of the directory
  // that holds it): after a rename into place, a delete, or creating a file
  // that must survive a power cut.
  virtual void SyncDirectory(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // What is at `path` with its last component not followed: nothing, a
  // symbolic link (dangling or not), a directory, or anything else (a file).
  // One look tells a name's resolver whether a file is there.
  enum class Entry { kNone, kLink, kDirectory, kOther };
  virtual Entry EntryAt(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  // Replaces `to` when it exists (POSIX rename semantics).
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual void MakeDirectories(const std::string& path) = 0;
  // Names of the entries in a directory ("." and ".." left out); empty when
  // the directory does not exist.
  virtual std::vector<std::string> ListDirectory(const std::string& path) = 0;
  // The path with every symbolic link of its existing part resolved, so a
  // caller can check that it stays inside a directory.  A missing last
  // component is appended as it stands.
  virtual std::string Canonical(const std::string& path) = 0;
};

// The process-wide real file system.
FileEnv& PosixEnv();

}  // namespace qm
