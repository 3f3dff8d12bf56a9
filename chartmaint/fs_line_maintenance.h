// "F/S Line Names": the names of the financial-statement lines 1-99, in the
// client's own F/S line file or in the common one, chosen at the start:
// listed, added, changed and deleted under the file's rules (FsLineImage).
// A change is made under the exclusive lock of the file, on the file as it
// stands then, and replaces the file at once (temporary name, made
// durable, renamed into place).
#pragma once

#include "frame/frame.h"

namespace qm {

void MaintainFsLines(Frame& f);

}  // namespace qm
