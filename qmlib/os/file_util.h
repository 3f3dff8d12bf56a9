// Whole-file helpers over the file interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

// Replaces the file at `path` by `bytes` so that a reader sees either the
// old file or the whole new one, never a part: the bytes go to a temporary
// file of this process's own beside it (`path`.PID-RANDOM.new, created
// exclusively), are synced, the temporary file is renamed over `path` and
// the directory is synced.  On failure the temporary file is removed (as far as possible)
// and the RunTimeError is passed on; the old file is untouched.
void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes);
// How far a replaced file must get before WriteFileAtomically returns.
enum class Durability {
  kOnDisk,     // its bytes and its name synced: it outlives a power cut
  kWholeFile,  // renamed into place only: readers see the old file or the new one, never half
};
void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes, Durability durability);

// Whole files through the file interface.
std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path);

}  // namespace qm
