// The client register's maintenance: adding, changing and deleting the
// clients of the client control file through the 19-field client form.
#pragma once

#include "frame/frame.h"

namespace qm {

// Menu entry "Add, Change or Delete Clients".  The register is held as file
// 7, alone (LockMode::kAlone; kPosting while changing); a client being
// changed is locked from the moment it is chosen until it is written back
// or the change is abandoned.
void MaintainClients(Frame& f);

}  // namespace qm
