// An in-memory file system for fast tests, with crash simulation.
//
// Each file keeps its current bytes and a durable copy that only Sync()
// brings up to date, and each directory its current entries and durable
// ones that only SyncDirectory() brings up to date.  Crash() throws away
// everything since: data written since the last Sync() of each file, and
// files created, deleted or renamed since the last SyncDirectory() of their
// directory, as a power cut may.  (Directories themselves are durable at
// once.)
//
// Locks are byte ranges held per File object, so two files opened on the
// same path conflict exactly as two POSIX open file descriptions do.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

class MemFileEnv final : public FileEnv {
 public:
  MemFileEnv();
  ~MemFileEnv() override;

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> CreateExclusive(const std::string& path) override;
  void SyncDirectory(const std::string& path) override;
  bool Exists(const std::string& path) override;
  // No links here.
  Entry EntryAt(const std::string& path) override {
    if (IsDirectory(path)) return Entry::kDirectory;
    return Exists(path) ? Entry::kOther : Entry::kNone;
  }
  bool IsDirectory(const std::string& path) override;
  void Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void MakeDirectories(const std::string& path) override;
  std::vector<std::string> ListDirectory(const std::string& path) override;
  std::string Canonical(const std::string& path) override { return path; }

  // Loses every write that was not synced.
  void Crash();
  // Direct access for fixtures and assertions.
  void SetContents(const std::string& path, std::vector<uint8_t> bytes);
  std::vector<uint8_t> Contents(const std::string& path) const;

  struct Node;

 private:
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<std::string, std::shared_ptr<Node>> durableFiles_;  // the entries a crash leaves
  std::set<std::string> dirs_;
};

}  // namespace qm
