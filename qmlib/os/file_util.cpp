#include "qmlib/os/file_util.h"

#include "qmlib/os/run_time_error.h"

namespace qm {

void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes) {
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
}

std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace qm
