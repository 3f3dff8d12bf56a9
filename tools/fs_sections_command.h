// gltool sections: an installation's F/S sections seen and set, so that a
// user can tell which section each F/S line prints in and install a
// section file without guessing its form.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

// sections [FILE | --remove] [--first LINE], in the installation at host
// directory `home`: prints the sections in force (each F/S line 0-99's, in
// runs, as a section file; the runs the installation's file does not place
// follow the rule for first income-statement line LINE, default 50).  With
// FILE ("-": `in`) the file is checked and installed as the installation's
// section file first, whole or not at all; --remove deletes that file, so
// the rule stands.  Exit code: 0 printed, 1 a file refused or damaged
// (nothing written), 2 a usage error.
int FsSectionsCommand(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
                      const std::map<std::string, std::string>& options, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace qm
