// Running another program in place of this one.
//
// Control passes between the programs of the suite only by replacing the
// running process (execv): one process at a time, the session carried by
// the environment (QM_SESSION) and every other variable (QM_HOME, QM_KEYS,
// QM_SCREEN, QM_PRINT, QM_USER, ...) kept as it is.
//
// Where a program is looked for, first match wins:
//   1. the directory of its DOS name when the name has one ("C:\QM\QLG4"),
//      else the program path of the configuration (item 16, sub-code 0),
//      resolved through the drive map;
//   2. the directory of the running program's own executable, so that a
//      build's bin/ serves as an installation without copying anything.
// In each directory the file name is matched without regard to case, as
// given ("QLG4"), then with ".EXE" added ("QLG4.EXE"); a name given with
// ".EXE" is also tried without it.  Only regular files this process may
// execute count.  Trailing blanks of the name are ignored; a host path
// ("/usr/.../QLG4") is taken as it stands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/dos_names.h"
#include "qmlib/services/session.h"

namespace qm {

// The directory holding the running executable (from /proc/self/exe), ""
// when it cannot be told.
std::string OwnExecutableDirectory();

// The host path of `program` (a bare name or a DOS name with a path), or
// nullopt when it is in neither place.
std::optional<std::string> FindProgram(const DriveMap& drives, std::string_view program, std::string_view programPath,
                                       const std::string& ownDirectory);

// For bare program names: whether each is installed (FindProgram would find
// it), listing each directory once for all of them.
std::vector<bool> InstalledPrograms(const DriveMap& drives, std::span<const std::string> programs,
                                    std::string_view programPath, const std::string& ownDirectory);

// Replaces the running process by `program`, found as FindProgram does with
// the session's program path, with QM_SESSION set to the session's file.
// The session must already be saved.  A program that is not found or cannot
// be executed is RunTimeError 53 naming it; the caller decides what follows.
[[noreturn]] void RunProgramInPlace(const std::string& program, const Session& session, const DriveMap& drives,
                                    const std::string& ownDirectory = OwnExecutableDirectory());

}  // namespace qm
