// A FileEnv wrapper that fails or crashes at the Nth mutating operation.
//
// Mutating operations are WriteAt, Truncate, Sync, Remove, Rename and
// SyncDirectory, counted
// from 1 across every file opened through this env.  At the chosen one:
//   - FailAt: the operation (and the `times` - 1 after it) throws
//     RunTimeError(number) and changes nothing;
//   - CrashAt: a write stores only its first `tornBytes` bytes, any other
//     operation does nothing, and SimulatedCrash is thrown.  The test then
//     calls MemFileEnv::Crash() on the env underneath to drop unsynced data
//     and reopens everything, as after a power cut.
// After a crash every later operation throws SimulatedCrash too, so no code
// path can go on writing past the crash point.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "qmlib/os/file_env.h"

namespace qm {

class SimulatedCrash : public std::runtime_error {
 public:
  SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class FaultFileEnv final : public FileEnv {
 public:
  explicit FaultFileEnv(FileEnv& base) : base_(base) {}

  // `times` operations in a row fail from `operation` on (a disk that stays
  // full for a while).
  void FailAt(long operation, int errorNumber, long times = 1) {
    failAt_ = operation;
    failNumber_ = errorNumber;
    failTimes_ = times;
  }
  void CrashAt(long operation, size_t tornBytes = 0) {
    crashAt_ = operation;
    tornBytes_ = tornBytes;
  }
  long operations() const { return count_; }
  bool crashed() const { return crashed_; }

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> CreateExclusive(const std::string& path) override;
  void SyncDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  Entry EntryAt(const std::string& path) override { return base_.EntryAt(path); }
  bool IsDirectory(const std::string& path) override { return base_.IsDirectory(path); }
  void Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void MakeDirectories(const std::string& path) override { base_.MakeDirectories(path); }
  std::vector<std::string> ListDirectory(const std::string& path) override { return base_.ListDirectory(path); }
  std::string Canonical(const std::string& path) override { return base_.Canonical(path); }

  enum class Outcome { kProceed, kTear };
  // Counts one mutating operation and decides its fate; throws on failure.
  Outcome Next(const std::string& path);
  size_t tornBytes() const { return tornBytes_; }
  void Crash() {
    crashed_ = true;
    throw SimulatedCrash();
  }

 private:
  FileEnv& base_;
  long count_ = 0;
  long failAt_ = 0;
  int failNumber_ = 0;
  long failTimes_ = 1;
  long crashAt_ = 0;
  size_t tornBytes_ = 0;
  bool crashed_ = false;
};

}  // namespace qm
