// What a posting log set aside ("Posting log damaged", S) still tells.
//
// A log the files could not settle is renamed (CAB.GLP to CAB.L01, ...)
// and the files are kept as they are, so some of its groups may be in the
// ledger while the batch lines they posted are not flagged: posting the
// batch again would post them twice.  Comparing each group's records with
// the files as they stand now says which of them reached the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

// True for the name of a log set aside: stem + ".L" + two digits.
bool IsSetAsideLogName(std::string_view name);

// One line for each group of the set-aside log at the host path `logHost`
// ("group 2 (batch lines 4-6): applied", "... not applied", "... partly
// applied", or that its records cannot be read), its records compared with
// the files of the same names in the log's own directory (the client's
// data files lie beside their posting logs).
std::vector<std::string> CompareSetAsideLog(FileEnv& env, const std::string& logHost);

}  // namespace qm
