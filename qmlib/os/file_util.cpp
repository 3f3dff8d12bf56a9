#include "qmlib/os/file_util.h"

#include <unistd.h>

#include <cstdio>
#include <random>

#include "qmlib/os/run_time_error.h"

namespace qm {

namespace {

std::string TemporaryName(const std::string& path) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  char part[24];
  std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random() & 0xFFFFFFFFu));
  return path + "." + std::to_string(::getpid()) + "-" + part + ".new";
}

}  // namespace

void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes) {
  WriteFileAtomically(env, path, bytes, Durability::kOnDisk);
}

void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes, Durability durability) {
  // A name of this process's own, created exclusively: workstations writing
  // the same file at once never share (or rename away) each other's.
  std::string temporary;
  std::unique_ptr<File> file;
  for (int attempt = 0; !file; ++attempt) {
    temporary = TemporaryName(path);
    try {
      file = env.CreateExclusive(temporary);
    } catch (const RunTimeError& e) {
      if (e.number() != kErrFileAlreadyExists || attempt >= 8) throw;
    }
  }
  try {
    file->WriteAt(0, bytes.data(), bytes.size());
    if (durability == Durability::kOnDisk) file->Sync();
    file.reset();
    env.Rename(temporary, path);
    if (durability == Durability::kOnDisk) env.SyncDirectory(path);
  } catch (const RunTimeError&) {
    try {
      if (env.Exists(temporary)) env.Remove(temporary);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
}

std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace qm
