// `gltool check`: a client's data files verified from outside.
//
// The checks are formats/file_check.h's, the ones the programs make as they
// open a file, and besides them: every ledger's chart in balance, every
// journal entry balanced, and no posting log holding a group not yet
// completed.  A target is a directory (every data file in it), a client
// designation (its files in the data path of the installation, and its
// place in the register), or every client of the register.
#pragma once

#include <string>
#include <vector>

#include "formats/file_check.h"
#include "qmlib/os/file_env.h"

namespace qm {

struct CheckResult {
  std::vector<FileProblem> problems;
  int filesChecked = 0;
};

// The data files of a host directory.
CheckResult CheckDirectory(FileEnv& env, const std::string& directory);
// The files of client `designation` of the installation at `home`.
CheckResult CheckClient(FileEnv& env, const std::string& home, const std::string& designation);
// The register, the common F/S line file, and every client of the register.
CheckResult CheckAllClients(FileEnv& env, const std::string& home);

}  // namespace qm
