/*
 * Answers from memory which other spelling of a name a directory holds, and keeps that memory in
 * step with changes made through this object. OtherSpelling and ListDirectory fill listings_
 * through Keep. The other overrides change the disk through base_ first, then edit the parent
 * directory's listing with Added or Removed, or drop it with Unknown when the change throws. lock_
 * guards the map and is not held while such a change runs on disk.
 */
#include "qmlib/os/directory_listing.h"

#include <algorithm>
#include <utility>

namespace qm {
namespace {

// Only ASCII letters are folded, so "cab.gl6" and "CAB.GL6" share a key while other bytes must
// match exactly.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The same directory is reached as "a/b", "a//b" and "a/b/": one key for
// all of them.
std::string Tidied(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  // The size check keeps the root "/" from becoming empty.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The directory and the entry name of a path.
std::pair<std::string, std::string> Split(std::string_view path) {
  const std::string tidy = Tidied(path);
  const size_t slash = tidy.find_last_of('/');
  // "x" gives {".", "x"}, "/x" gives {"/", "x"} and "a//b/" gives {"a", "b"}.
  if (slash == std::string::npos) return {".", tidy};
  return {slash == 0 ? "/" : tidy.substr(0, slash), tidy.substr(slash + 1)};
}

}  // namespace

// Takes no lock: the caller must hold lock_. `dir` must already be tidied, since it is used as the
// key as it stands.
void DirectoryListings::Keep(const std::string& dir, const std::vector<std::string>& names) {
  Listing listing;
  for (const std::string& name : names) listing[Folded(name)].push_back(name);
  listings_[dir] = std::move(listing);
}

std::optional<std::string> DirectoryListings::OtherSpelling(const std::string& dir, std::string_view name,
                                                            bool readAgain) {
  const std::string key = Tidied(dir);
  const std::lock_guard<std::mutex> held(lock_);
  auto at = listings_.find(key);
  if (at == listings_.end() || readAgain) {
    // Read under the lock, so a second thread needing this directory waits and then finds the
    // listing. If the read throws, the old listing stays.
    Keep(key, base_.ListDirectory(key));
    at = listings_.find(key);
  }
  const auto spellings = at->second.find(Folded(name));
  if (spellings == at->second.end()) return std::nullopt;
  // With "CAB.GL6" and "cab.gl6" both listed, asking for "CAB.GL6" skips the exact match and gives
  // "cab.gl6".
  for (const std::string& spelling : spellings->second)
    if (spelling != name) return spelling;
  return std::nullopt;
}

void DirectoryListings::Gone(const std::string& path) { Removed(path); }

void DirectoryListings::Added(const std::string& path) {
  const auto [dir, name] = Split(path);
  const std::lock_guard<std::mutex> held(lock_);
  const auto at = listings_.find(dir);
  if (at == listings_.end()) return;  // read with the entry in it when first needed
  std::vector<std::string>& spellings = at->second[Folded(name)];
  // Opening an existing file for writing also comes here, so a spelling already listed is not
  // added twice.
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) spellings.push_back(name);
}

void DirectoryListings::Removed(const std::string& path) {
  const auto [dir, name] = Split(path);
  const std::lock_guard<std::mutex> held(lock_);
  const auto at = listings_.find(dir);
  if (at == listings_.end()) return;
  const auto spellings = at->second.find(Folded(name));
  if (spellings == at->second.end()) return;
  std::erase(spellings->second, name);
  if (spellings->second.empty()) at->second.erase(spellings);
}

void DirectoryListings::Unknown(const std::string& path) {
  const std::string dir = Split(path).first;
  const std::lock_guard<std::mutex> held(lock_);
  listings_.erase(dir);
}

// Must be called without lock_ held, because Unknown takes it.
template <typename Change>
auto DirectoryListings::Changing(std::initializer_list<const std::string*> paths, Change change) {
  try {
    return change();
  } catch (...) {
    for (const std::string* path : paths) Unknown(*path);
    throw;
  }
}

std::unique_ptr<File> DirectoryListings::Open(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kReadOnly) return base_.Open(path, mode);
  std::unique_ptr<File> file = Changing({&path}, [&] { return base_.Open(path, mode); });
  Added(path);
  return file;
}

std::unique_ptr<File> DirectoryListings::CreateExclusive(const std::string& path) {
  std::unique_ptr<File> file = Changing({&path}, [&] { return base_.CreateExclusive(path); });
  Added(path);
  return file;
}

void DirectoryListings::Remove(const std::string& path) {
  Changing({&path}, [&] { base_.Remove(path); });
  Removed(path);
}

void DirectoryListings::Rename(const std::string& from, const std::string& to) {
  Changing({&from, &to}, [&] { base_.Rename(from, to); });
  // Removed goes first: if both paths are the same, the opposite order would drop an entry that is
  // still there.
  Removed(from);
  Added(to);
}

void DirectoryListings::MakeDirectories(const std::string& path) {
  // Each directory on the way may be new in the one above it.
  std::vector<std::string> chain;
  // "/h/C/QM" gives "/h/C/QM", "/h/C" and "/h", stopping at the root; Added then ignores those
  // whose parent has no listing.
  for (std::string dir = Tidied(path); dir.size() > 1 && dir.find('/') != std::string::npos; dir = Split(dir).first)
    chain.push_back(dir);
  try {
    base_.MakeDirectories(path);
  } catch (...) {
    for (const std::string& dir : chain) Unknown(dir);
    throw;
  }
  for (const std::string& dir : chain) Added(dir);
}

std::vector<std::string> DirectoryListings::ListDirectory(const std::string& path) {
  std::vector<std::string> names = base_.ListDirectory(path);
  const std::lock_guard<std::mutex> held(lock_);
  Keep(Tidied(path), names);
  return names;
}

}  // namespace qm
