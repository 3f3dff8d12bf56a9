// The directory listings a run keeps to find DOS names in other letters.
//
// A DOS name that does not exist as written may still exist in other
// letters (files copied from a DOS disk keep whatever case the copy gave
// them), and finding it means reading the directory.  On a network share
// every directory read is a round trip to the server, and a data directory
// holds hundreds of files, so DirectoryListings reads each directory once
// a run, when a name is first looked for in it, and keeps the listing up to
// date with the run's own creations, renames and deletions: it is a FileEnv
// over the real one, and every change the run makes through it is noted.
//
// A listing only ever answers "which other spelling of this name is there":
// the caller looks at the name as written first, every time (dos_names.cpp),
// so files other workstations make under the names the programs build are
// seen at once.  What a kept listing can miss is a file another
// workstation made in other letters since it was read; the caller reads it
// again where that would matter (dos_names.h, DriveMap::Find).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

class DirectoryListings final : public FileEnv {
 public:
  explicit DirectoryListings(FileEnv& base) : base_(base) {}

  // The entry of directory `dir` spelled differently from `name` but equal
  // to it without regard to case (the first in the listing when there are
  // several); nullopt when the listing holds none.  The directory is read
  // when no listing of it is kept, or with `readAgain`.
  std::optional<std::string> OtherSpelling(const std::string& dir, std::string_view name, bool readAgain);
  // The entry at `path`, found through a kept listing, is gone (another
  // workstation deleted or renamed it).
  void Gone(const std::string& path);

  // The file interface, passed to the env underneath.  Creating, renaming,
  // deleting and making directories note the change in the listings kept;
  // a change that fails leaves its directory's listing to be read again,
  // since what the failure left is not known.  Listing a directory reads
  // it afresh and keeps what it read.
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> CreateExclusive(const std::string& path) override;
  void SyncDirectory(const std::string& path) override { base_.SyncDirectory(path); }
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  Entry EntryAt(const std::string& path) override { return base_.EntryAt(path); }
  bool IsDirectory(const std::string& path) override { return base_.IsDirectory(path); }
  void Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void MakeDirectories(const std::string& path) override;
  std::vector<std::string> ListDirectory(const std::string& path) override;
  std::string Canonical(const std::string& path) override { return base_.Canonical(path); }

 private:
  // One directory's entries: the spellings of each name, keyed by the name
  // in capitals, in the order the directory listed them.
  using Listing = std::unordered_map<std::string, std::vector<std::string>>;

  void Keep(const std::string& dir, const std::vector<std::string>& names);
  void Added(const std::string& path);
  void Removed(const std::string& path);
  void Unknown(const std::string& path);
  // Runs `change`; on failure the listing of each of `paths`' directories
  // is let go and the failure passed on.
  template <typename Change>
  auto Changing(std::initializer_list<const std::string*> paths, Change change);

  FileEnv& base_;
  std::mutex lock_;
  std::unordered_map<std::string, Listing> listings_;  // by directory
};

}  // namespace qm
