// The first installation: run by QLG4SYS when the configuration file holds
// no records (QM starts QLG4SYS for a new installation).
#pragma once

#include <string>

#include "frame/frame.h"

namespace qm {

// The open-files test, the display questions, the defaults; writes the file
// at `path`.
void RunInstallation(Frame& f, const std::string& path);

}  // namespace qm
