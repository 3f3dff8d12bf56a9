// What every file-reading fuzz target shares: the input as the one data file
// of an in-memory drive, read through the record-file layer single-user and
// shared, and the file unchanged at the end (reading never writes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"

namespace qm::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Runs `read(files, size)` over the input as C:\D\F, single-user and
// shared (or single-user only, for readers that never share: the tools);
// a clear run-time error is an acceptable answer to damaged bytes.
template <typename Read>
int ReadFile(const uint8_t* data, size_t size, Read read, bool shared = true) {
  const std::vector<uint8_t> input(data, data + size);
  MemFileEnv env;
  env.SetContents("/h/C/D/F", input);
  DriveMap drives(env, "/h");
  for (int shareMode = 0; shareMode <= (shared ? 1 : 0); ++shareMode) {
    RecordFiles files(drives, shareMode);
    try {
      read(files, size);
    } catch (const RunTimeError&) {
    }
  }
  Check(env.Contents("/h/C/D/F") == input);
  return 0;
}

}  // namespace qm::fuzz
