/*
 * Keeps each file as a node in memory, reached by path through two maps: the current entries and
 * those a crash leaves. Both maps can point to the same node, which carries the current bytes, the
 * synced bytes and the locks. Sync copies bytes within a node and SyncDirectory copies entries
 * between the maps, so a newly created file needs both to survive Crash with its data. An open
 * MemFile shares ownership of its node and keeps working on it after the path is renamed or
 * removed.
 */
#include "qmlib/os/mem_file_env.h"

#include <algorithm>
#include <cstring>

#include "qmlib/os/run_time_error.h"

namespace qm {

struct LockRange {
  // The MemFile holding the range; compared for identity, never followed.
  const void* owner;
  uint64_t start;
  uint64_t end;  // exclusive; UINT64_MAX for "to the end"
  bool exclusive;
};

struct MemFileEnv::Node {
  std::vector<uint8_t> data;
  std::vector<uint8_t> durable;
  std::vector<LockRange> locks;
};

namespace {

// Length 0 means to the end, as in POSIX locks, and a sum that wraps round is cut off there too.
uint64_t RangeEnd(uint64_t start, uint64_t length) {
  return length == 0 || start + length < start ? UINT64_MAX : start + length;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class MemFile final : public File {
 public:
  MemFile(std::shared_ptr<MemFileEnv::Node> node, std::string path, bool readOnly)
      : node_(std::move(node)), path_(std::move(path)), readOnly_(readOnly) {}
  // A lock left behind would seem to belong to a later MemFile created at the same address.
  ~MemFile() override { ReleaseAll(); }

  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    const auto& d = node_->data;
    if (offset >= d.size()) return 0;
    const size_t got = std::min<uint64_t>(n, d.size() - offset);
    std::memcpy(buf, d.data() + offset, got);
    return got;
  }

  void WriteAt(uint64_t offset, const uint8_t* buf, size_t n) override {
    if (readOnly_) throw RunTimeError(kErrPermissionDenied, path_, "opened read-only");
    auto& d = node_->data;
    if (d.size() < offset + n) d.resize(offset + n, 0);
    if (n > 0) std::memcpy(d.data() + offset, buf, n);
  }

  uint64_t Size() override { return node_->data.size(); }

  // The pointer leads straight into the current bytes, so a later change of size may leave it
  // dangling.
  const uint8_t* View(uint64_t, uint64_t* length) override {
    *length = node_->data.size();
    return node_->data.data();
  }

  void Truncate(uint64_t size) override {
    if (readOnly_) throw RunTimeError(kErrPermissionDenied, path_, "opened read-only");
    node_->data.resize(size, 0);
  }

  void Sync() override { node_->durable = node_->data; }

  bool TryLock(uint64_t start, uint64_t length, bool exclusive) override {
    const uint64_t end = RangeEnd(start, length);
    for (const LockRange& held : node_->locks) {
      if (held.owner == this || held.end <= start || end <= held.start) continue;
      if (exclusive || held.exclusive) return false;
    }
    // Done only after every conflict is ruled out, so a refusal leaves the old locks alone.
    // Dropping our own overlap first lets the new range replace it, which converts shared to
    // exclusive or back.
    Unlock(start, length);
    node_->locks.push_back({this, start, end, exclusive});
    return true;
  }

  void Unlock(uint64_t start, uint64_t length) override {
    const uint64_t end = RangeEnd(start, length);
    // Holding [0, 10) and unlocking 4 bytes from 3 leaves [0, 3) and [7, 10).
    std::vector<LockRange> kept;
    for (const LockRange& held : node_->locks) {
      if (held.owner != this || held.end <= start || end <= held.start) {
        kept.push_back(held);
        continue;
      }
      // Keep the parts of our own range outside [start, end).
      if (held.start < start) kept.push_back({this, held.start, start, held.exclusive});
      if (end < held.end) kept.push_back({this, end, held.end, held.exclusive});
    }
    node_->locks = std::move(kept);
  }

  const std::string& Path() const override { return path_; }

 private:
  void ReleaseAll() {
    auto& locks = node_->locks;
    locks.erase(std::remove_if(locks.begin(), locks.end(), [this](const LockRange& l) { return l.owner == this; }),
                locks.end());
  }

  std::shared_ptr<MemFileEnv::Node> node_;
  std::string path_;
  bool readOnly_;
};

}  // namespace

MemFileEnv::MemFileEnv() { dirs_.insert(""); }
MemFileEnv::~MemFileEnv() = default;

std::unique_ptr<File> MemFileEnv::Open(const std::string& path, OpenMode mode) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    // Checked before the parent, so a read-only open reports a missing file even when its
    // directory is missing too.
    if (mode == OpenMode::kReadOnly) throw RunTimeError(kErrFileNotFound, path, "open");
    if (dirs_.count(Parent(path)) == 0) throw RunTimeError(kErrPathNotFound, path, "open");
    it = files_.emplace(path, std::make_shared<Node>()).first;
  }
  return std::make_unique<MemFile>(it->second, path, mode == OpenMode::kReadOnly);
}

std::unique_ptr<File> MemFileEnv::CreateExclusive(const std::string& path) {
  if (Exists(path)) throw RunTimeError(kErrFileAlreadyExists, path, "create");
  return Open(path, OpenMode::kReadWriteCreate);
}

// Takes the path of an entry, not of the directory: "/d/F" syncs "/d". The directory's durable
// entries are erased before the current ones are copied, or deleted and renamed names would come
// back after a crash.
void MemFileEnv::SyncDirectory(const std::string& path) {
  const std::string dir = Parent(path);
  const auto inDir = [&](const std::string& name) { return Parent(name) == dir; };
  for (auto it = durableFiles_.begin(); it != durableFiles_.end();)
    it = inDir(it->first) ? durableFiles_.erase(it) : ++it;
  for (const auto& [name, node] : files_)
    if (inDir(name)) durableFiles_[name] = node;
}

bool MemFileEnv::Exists(const std::string& path) { return files_.count(path) > 0 || dirs_.count(path) > 0; }

bool MemFileEnv::IsDirectory(const std::string& path) { return dirs_.count(path) > 0; }

void MemFileEnv::Remove(const std::string& path) {
  if (files_.erase(path) == 0) throw RunTimeError(kErrFileNotFound, path, "delete");
}

void MemFileEnv::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) throw RunTimeError(kErrFileNotFound, from, "rename");
  if (dirs_.count(Parent(to)) == 0) throw RunTimeError(kErrPathNotFound, to, "rename");
  // Keeps the node alive across the erase. A file already at the target is replaced, as rename()
  // does.
  auto node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
}

// Climbs from the deepest directory and stops at the first one present, whose parents are then
// present as well.
void MemFileEnv::MakeDirectories(const std::string& path) {
  std::string p = path;
  while (!p.empty() && dirs_.insert(p).second) p = Parent(p);
}

std::vector<std::string> MemFileEnv::ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  const std::string prefix = path + "/";
  // Takes direct children only: listing "/d" gives "sub" but not "sub/F".
  auto collect = [&](const std::string& full) {
    if (full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0 &&
        full.find('/', prefix.size()) == std::string::npos)
      names.push_back(full.substr(prefix.size()));
  };
  for (const auto& [name, node] : files_) collect(name);
  for (const auto& dir : dirs_) collect(dir);
  return names;
}

void MemFileEnv::Crash() {
  // Entries go back first, so that a file deleted since the last directory sync has its bytes
  // reset too.
  files_ = durableFiles_;
  for (auto& [name, node] : files_) {
    node->data = node->durable;
    node->locks.clear();
  }
}

// Makes bytes and entry durable at once, so a fixture survives Crash without any sync.
void MemFileEnv::SetContents(const std::string& path, std::vector<uint8_t> bytes) {
  MakeDirectories(Parent(path));
  auto& node = files_[path];
  if (!node) node = std::make_shared<Node>();
  node->data = bytes;
  node->durable = std::move(bytes);
  durableFiles_[path] = node;
}

std::vector<uint8_t> MemFileEnv::Contents(const std::string& path) const {
  auto it = files_.find(path);
  // A missing file looks like an empty one here; Exists tells them apart.
  if (it == files_.end()) return {};
  return it->second->data;
}

}  // namespace qm
