/*
 * Turns a program name into the host path of an executable file and replaces the running process
 * with it. FindProgram splits the name into directory and base, expands the base into its possible
 * file names and tries them on the DOS path, then in the program's own directory.
 * InstalledPrograms answers the same question for many bare names from listings read once.
 * RunProgramInPlace takes the program path from the session, exports the session file's path,
 * flushes output and calls execv last, because nothing here runs after an execv that succeeds.
 */
#include "qmlib/services/program_runner.h"
#include "qmlib/services/items.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// The length must exceed 4, so a bare ".EXE" does not count and dropping the extension never
// leaves an empty name.
bool EndsWithExe(std::string_view name) { return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".EXE"); }

// The names a program may have on disk, in the order they are tried.
std::vector<std::string> FileNames(std::string_view base) {
  // "QLG4" gives "QLG4", "QLG4.EXE"; "QLG4.EXE" gives "QLG4.EXE", "QLG4". The given name stays
  // first because the searches stop at the first hit.
  std::vector<std::string> names{std::string(base)};
  if (EndsWithExe(base))
    names.emplace_back(base.substr(0, base.size() - 4));
  else
    names.push_back(std::string(base) + ".EXE");
  return names;
}

// A regular file this process may execute.
bool IsRunnable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnDosPath(const DriveMap& drives, std::string_view dosPath,
                                         const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The try stands inside the loop, so a name that fails to resolve does not keep the next one
    // from being tried.
    try {
      // Resolving matches the directory entries without regard to case.
      std::string host = drives.Resolve(JoinDosPath(dosPath, name));
      if (IsRunnable(host)) return host;
    } catch (const RunTimeError&) {
      // A path or name that cannot be resolved holds no program.
    }
  }
  return std::nullopt;
}

// The first of `names` among the entries of `dir` (an exact match before one
// that differs in case) that may be run.
std::optional<std::string> FindAmong(const std::string& dir, const std::vector<std::string>& entries,
                                     const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string* chosen = nullptr;
    for (const std::string& entry : entries) {
      if (entry == name) {
        chosen = &entry;
        break;
      }
      // A match that differs in case is kept while the scan goes on, since an exact match may come
      // later in the listing.
      if (chosen == nullptr && EqualNoCase(entry, name)) chosen = &entry;
    }
    if (chosen != nullptr) {
      std::string host = dir + "/" + *chosen;
      // When the chosen entry cannot be run, the next name is tried, not another spelling of this
      // one.
      if (IsRunnable(host)) return host;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindInDirectory(FileEnv& env, const std::string& dir,
                                           const std::vector<std::string>& names) {
  if (dir.empty()) return std::nullopt;
  return FindAmong(dir, env.ListDirectory(dir), names);
}

}  // namespace

std::string OwnExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

std::optional<std::string> FindProgram(const DriveMap& drives, std::string_view program, std::string_view programPath,
                                       const std::string& ownDirectory) {
  while (!program.empty() && program.back() == ' ') program.remove_suffix(1);
  if (!program.empty() && program[0] == '/') {
    const std::string host(program);
    return IsRunnable(host) ? std::optional<std::string>(host) : std::nullopt;
  }
  // "C:\QM\QLG4" names its own directory; "QLG4" lies on the program path.
  const size_t split = program.find_last_of("\\:");
  // "C:\QM\QLG4" splits at index 5 into the directory "C:\QM\", its separator kept, and the base
  // "QLG4".
  const std::string_view base = split == std::string_view::npos ? program : program.substr(split + 1);
  if (!IsValidDosNamePart(base)) return std::nullopt;
  const std::string_view dir = split == std::string_view::npos ? programPath : program.substr(0, split + 1);
  const std::vector<std::string> names = FileNames(base);
  // A miss here, even for a name with its own directory, falls through to the program's own
  // directory.
  if (!dir.empty())
    if (auto found = FindOnDosPath(drives, dir, names)) return found;
  return FindInDirectory(drives.env(), ownDirectory, names);
}

std::vector<bool> InstalledPrograms(const DriveMap& drives, std::span<const std::string> programs,
                                    std::string_view programPath, const std::string& ownDirectory) {
  // Each directory is resolved and listed once for all the names.
  std::string pathDir;
  std::vector<std::string> pathEntries;
  if (!programPath.empty()) {
    try {
      pathDir = drives.Resolve(programPath);
      pathEntries = drives.env().ListDirectory(pathDir);
    } catch (const RunTimeError&) {
      // An empty pathDir switches the program path off below, also when it was resolved but could
      // not be listed.
      pathDir.clear();
    }
  }
  const std::vector<std::string> ownEntries =
      ownDirectory.empty() ? std::vector<std::string>{} : drives.env().ListDirectory(ownDirectory);
  std::vector<bool> installed;
  for (const std::string& program : programs) {
    const std::vector<std::string> names = FileNames(program);
    // The name check comes first, as in FindProgram, so that both give the same answer for a bare
    // name.
    bool found = IsValidDosNamePart(program) && ((!pathDir.empty() && FindAmong(pathDir, pathEntries, names)) ||
                                                 (!ownDirectory.empty() && FindAmong(ownDirectory, ownEntries, names)));
    installed.push_back(found);
  }
  return installed;
}

void RunProgramInPlace(const std::string& program, const Session& session, const DriveMap& drives,
                       const std::string& ownDirectory) {
  const std::optional<std::string> found =
      FindProgram(drives, program, session.ItemText(items::kPaths, 0), ownDirectory);
  if (!found) throw RunTimeError(kErrFileNotFound, program, "program not found");
  if (::setenv("QM_SESSION", session.path().c_str(), 1) != 0)
    throw RunTimeError(kErrFileNotFound, program, "cannot pass the session on");
  // Whatever this program printed must not be lost with its buffers.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The new program gets its own path as its sole argument; everything else reaches it through the
  // environment.
  std::vector<char*> argv{const_cast<char*>(found->c_str()), nullptr};
  ::execv(found->c_str(), argv.data());
  // Reached only when execv has failed; errno is saved before building the message can change it.
  const int error = errno;
  throw RunTimeError(kErrFileNotFound, program, "cannot run " + *found + ": " + std::strerror(error));
}

}  // namespace qm
