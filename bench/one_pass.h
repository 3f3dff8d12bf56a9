// What the one-pass references of the month-end benchmarks share: a file
// read in one read, a file written durably under a temporary name, records
// changed in place through a posting log of their after-images, and two
// directories compared file by file, byte for byte.
//
// The durability is the real programs': a new file is written under a
// temporary name, synced, renamed and its directory synced; records changed
// in place go first to a log that is synced (and its directory, the log
// being new), then to the file in one write, which is synced, and then the
// log is removed and its directory synced again.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qmlib/os/crc32.h"

namespace one_pass {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "one-pass reference: %s\n", why.c_str());
  std::exit(2);
}

// The whole file; `exists` false (and nothing read) when there is none.
inline std::vector<uint8_t> ReadAll(const std::string& path, bool* exists = nullptr) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (exists != nullptr) *exists = fd >= 0;
  if (fd < 0) {
    if (exists == nullptr) Fail("cannot open " + path);
    return {};
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0) Fail("cannot size " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) Fail("cannot read " + path);
  close(fd);
  return bytes;
}

// Syncs the directory holding `path`.
inline void SyncDirectory(const std::string& path) {
  const std::string dir = path.substr(0, path.rfind('/'));
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot sync " + dir);
  close(fd);
}

inline void WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fdatasync(fd) != 0)
    Fail("cannot write " + temporary);
  close(fd);
  if (rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot rename " + temporary);
  SyncDirectory(path);
}

inline void RemoveDurably(const std::string& path) {
  if (unlink(path.c_str()) != 0) Fail("cannot remove " + path);
  SyncDirectory(path);
}

// Records `changed` (numbered from 1, ascending) of the file at `dataPath`,
// whose new content is `bytes`, written through the posting log `logPath`:
// the log (record number and after-image of each, a CRC-32 at the end)
// synced, then records first..last changed in one write, synced, then the
// log removed.  Records of `bytes` past the file's end are appended.
inline void WriteThroughLog(const std::string& logPath, const std::string& dataPath, const std::vector<uint8_t>& bytes,
                            size_t recordLength, const std::vector<uint32_t>& changed) {
  if (changed.empty()) return;
  std::vector<uint8_t> log;
  log.reserve(changed.size() * (4 + recordLength) + 4);
  for (const uint32_t r : changed) {
    for (int i = 0; i < 4; ++i) log.push_back(static_cast<uint8_t>(r >> (8 * i)));
    const uint8_t* record = bytes.data() + (r - 1) * recordLength;
    log.insert(log.end(), record, record + recordLength);
  }
  const uint32_t crc = qm::Crc32(log.data(), log.size());
  for (int i = 0; i < 4; ++i) log.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  int fd = open(logPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size()) || fdatasync(fd) != 0)
    Fail("cannot write the log " + logPath);
  close(fd);
  SyncDirectory(logPath);
  const size_t from = (changed.front() - 1) * recordLength;
  const size_t n = changed.back() * recordLength - from;
  fd = open(dataPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || pwrite(fd, bytes.data() + from, n, static_cast<off_t>(from)) != static_cast<ssize_t>(n) ||
      fdatasync(fd) != 0)
    Fail("cannot write " + dataPath);
  close(fd);
  RemoveDurably(logPath);
}

// Empty when the two directories hold the same names with the same bytes;
// otherwise what differs, one file a line.
inline std::string CompareDirectories(const std::filesystem::path& real, const std::filesystem::path& reference) {
  namespace fs = std::filesystem;
  const auto names = [](const fs::path& dir) {
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> a = names(real), b = names(reference);
  std::string differences;
  for (const std::string& name : a)
    if (!std::binary_search(b.begin(), b.end(), name)) differences += name + ": left by the real run only\n";
  for (const std::string& name : b)
    if (!std::binary_search(a.begin(), a.end(), name)) differences += name + ": left by the reference only\n";
  for (const std::string& name : a) {
    if (!std::binary_search(b.begin(), b.end(), name)) continue;
    const std::vector<uint8_t> x = ReadAll((real / name).string()), y = ReadAll((reference / name).string());
    if (x == y) continue;
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    differences += name + ": differs from the reference's at byte " + std::to_string(at) + " (" +
                   std::to_string(x.size()) + " bytes against " + std::to_string(y.size()) + ")\n";
  }
  return differences;
}

}  // namespace one_pass
