// Whole-file helpers over the file interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// The temporary files WriteFileAtomically leaves behind when its process
// is killed between creating and renaming one: `name` (a directory entry)
// is one when it ends ".PID-XXXXXXXX.new"; *pid is then the process that
// made it.
bool IsTemporaryFileName(std::string_view name, long* pid);
// Whether process `pid` has ended on this machine (never this process).
bool ProcessEnded(long pid);
// Removes from the host directory `dir` the temporary files of processes
// that have ended on this machine; this process's own and those of a
// process that still runs are kept.  Returns how many went.  Only where
// every writer of the directory runs on this machine: a process number of
// another workstation of a network means nothing here.
int RemoveEndedTemporaryFiles(FileEnv& env, const std::string& dir);

// Whole files through the file interface.
std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path);

}  // namespace qm
