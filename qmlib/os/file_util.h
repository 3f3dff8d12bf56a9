// Whole-file helpers over the file interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

enum class RenameDurability {
  kFileSynced,       // the new bytes are durable before the rename
  kDirectorySynced,  // and the rename itself: the directory is synced after it
};

// Replaces the file at `path` by `bytes` so that a reader sees either the
// old file or the whole new one, never a part: the bytes go to `path` +
// ".new" in the same directory, are synced, and the temporary file is renamed
// over `path`.  With kDirectorySynced the directory is synced after the
// rename, so the new file survives a power cut once this returns (what a
// new data file needs; a file rewritten often can leave it to the journal).
// On failure the temporary file is removed (as far as possible) and the
// RunTimeError is passed on; the old file is untouched.
void WriteFileAtomically(FileEnv& env, const std::string& path, std::span<const uint8_t> bytes,
                         RenameDurability durability = RenameDurability::kFileSynced);

// The directory part of a host path ("." for a bare name).
std::string ParentDirectory(const std::string& path);

// Whole files through the file interface.
std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path);

}  // namespace qm
