// Whether an entity's members can be consolidated: each names a client of
// the register, and no client twice.
#pragma once

#include <string>

#include "consolidation/entity_file.h"
#include "frame/frame.h"

namespace qm {

// The clients of the register (CONTROL.GL0 in the system path), read with
// file number `fileNo` for reading only; none when there is no register.
class ClientRegisterLookup {
 public:
  ClientRegisterLookup(Frame& f, int fileNo);
  ~ClientRegisterLookup();
  ClientRegisterLookup(const ClientRegisterLookup&) = delete;
  ClientRegisterLookup& operator=(const ClientRegisterLookup&) = delete;

  // True when `designation` (1 or 2 characters) is a client of the
  // register; its name in *name.
  bool Find(const std::string& designation, std::string* name);

 private:
  Frame& f_;
  int fileNo_;
  bool open_ = false;
};

// "" when members 1 to MemberCount each name a client of the register
// (their designation as consolidating reads it, MemberFileDesignation) and
// none is named twice; otherwise the reason, naming the first member that
// fails.
std::string CheckMembers(Frame& f, int registerFileNo, const EntityRecord& entity);

}  // namespace qm
