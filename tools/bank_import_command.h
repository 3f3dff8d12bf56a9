// gltool import-bank and import-bank-profiles: the bank statement import of
// QLG425 for scripts, the same code printing its preview as text.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

// import-bank DESIGNATION CSVFILE --profile NAME [--rules FILE] [--write]
// [--skip-duplicates | --keep-duplicates] [--period MMYY], in the
// installation at `home`.  Exit code: 0 the preview printed (and with
// --write the lines added), 1 refused (nothing written), 2 a usage error.
int ImportBank(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
               const std::map<std::string, std::string>& options, std::ostream& out, std::ostream& err);

// import-bank-profiles FILE: the profiles of FILE added to the
// installation's, replacing those of the same names.
int ImportBankProfiles(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
                       std::ostream& out, std::ostream& err);

}  // namespace qm
