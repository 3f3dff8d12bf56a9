/*
 * Replaces files by writing a temporary one beside them and renaming it into place, and clears
 * away temporaries whose process died before the rename. The name ties the two halves together:
 * TemporaryName puts the process number into it, IsTemporaryFileName reads it back, and
 * ProcessEnded decides whether the file may go. A change to the name's form must therefore be made
 * in both functions.
 */
#include "qmlib/os/file_util.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "qmlib/os/run_time_error.h"

namespace qm {

namespace {

std::string TemporaryName(const std::string& path) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  char part[24];
  // Padded to eight digits, as IsTemporaryFileName demands: 0x1f becomes 0000001f.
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
  // A name already taken leaves file null and leads to a new one; the ninth refusal, or any other
  // error, is passed on.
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
    // Synced before the rename, so that after a power cut the final name cannot stand for bytes
    // that never reached the disk.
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

bool IsTemporaryFileName(std::string_view name, long* pid) {
  // NAME.PID-XXXXXXXX.new, as TemporaryName makes it.
  constexpr std::string_view kEnd = ".new";
  constexpr size_t kRandomDigits = 8;
  if (name.size() < kEnd.size() || name.substr(name.size() - kEnd.size()) != kEnd) return false;
  const std::string_view rest = name.substr(0, name.size() - kEnd.size());
  const size_t dash = rest.rfind('-');
  // Searches backwards from the dash: in CRT0387.GL1.4242-0badcafe the dash is at 16 and the dot
  // at 11, which leaves the four digits 4242. A dot at 0 means that no file name precedes the
  // number.
  const size_t dot = rest.rfind('.', dash);
  if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0) return false;
  const std::string_view random = rest.substr(dash + 1);
  const std::string_view digits = rest.substr(dot + 1, dash - dot - 1);
  if (random.size() != kRandomDigits || random.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return false;
  // Nine digits at most keep the value within a long, so stol cannot throw.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  *pid = std::stol(std::string(digits));
  return true;
}

bool ProcessEnded(long pid) {
  // Zero and negative numbers would address process groups in kill, not one process.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // Signal 0 sends nothing and just checks the number. A refusal for lack of permission means the
  // process exists, so ESRCH alone counts as ended.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int RemoveEndedTemporaryFiles(FileEnv& env, const std::string& dir) {
  int removed = 0;
  for (const std::string& name : env.ListDirectory(dir)) {
    long pid = 0;
    if (!IsTemporaryFileName(name, &pid) || !ProcessEnded(pid)) continue;
    try {
      env.Remove(dir + "/" + name);
      ++removed;
    } catch (const RunTimeError&) {
      // Another program may have removed it first.
    }
  }
  return removed;
}

std::vector<uint8_t> ReadWholeFile(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  // Cuts the buffer to what was read, in case the file shrank after Size().
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace qm
