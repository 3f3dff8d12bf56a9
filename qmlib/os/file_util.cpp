#include "qmlib/os/file_util.h"

#include "qmlib/os/run_time_error.h"

namespace qm {

std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes,
                         RenameDurability durability) {
  const std::string temporary = path + ".new";
  try {
    {
      auto file = env.Open(temporary, OpenMode::kReadWriteCreate);
      // A temporary file left by an earlier failure may be longer.
      file->Truncate(0);
      file->WriteAt(0, bytes.data(), bytes.size());
      file->Sync();
    }
    env.Rename(temporary, path);
  } catch (const RunTimeError&) {
    try {
      if (env.Exists(temporary)) env.Remove(temporary);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  // After the rename the new file is in place whatever happens here; a
  // failed directory sync is still reported, never taken for success.
  if (durability == RenameDurability::kDirectorySynced) env.SyncDirectory(ParentDirectory(path));
}

std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace qm
