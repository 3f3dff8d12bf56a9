/*
 * Tests an entity's members against the client register, opened for the length of one check and
 * closed by the lookup's destructor. Members are taken in order and the first failure ends the
 * check with its reason.
 */
#include "consolidation/member_check.h"

#include "formats/client_control.h"
#include "frame/client_selection.h"

namespace qm {

ClientRegisterLookup::ClientRegisterLookup(Frame& f, int fileNo) : f_(f), fileNo_(fileNo) {
  // Without a register open_ stays false, Find fails for each designation and CheckMembers refuses
  // the first member.
  if (!f.files.FileExists(f.DataPath[0], kClientControlName)) return;
  f.CurrentFile = kClientControlName;
  f.files.OpenDataFile(fileNo, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kShared,
                       OpenMode::kReadOnly);
  open_ = true;
}

ClientRegisterLookup::~ClientRegisterLookup() {
  if (!open_) return;
  // An exception leaving a destructor would end the program, so a failed close is swallowed here.
  try {
    f_.files.CloseDataFile(fileNo_);
  } catch (...) {
    // Closing a file opened for reading loses nothing.
  }
}

bool ClientRegisterLookup::Find(const std::string& designation, std::string* name) {
  if (!open_ || designation.empty() || designation.size() > 2 || !IsValidDesignation(designation)) return false;
  ClientControlFile control(f_.files, fileNo_);
  const SearchResult at = control.FindClient(designation);
  // Record 1 is the placeholder copy of the first client.
  if (!at.found || at.record < 2) return false;
  const ClientRecord client = control.ReadClient(at.record);
  // A deleted client still has its record but counts as not in the register.
  if (client.IsDeleted()) return false;
  *name = GetTrimmedField(client.bytes.data(), client_fields::kClientName);
  return true;
}

std::string CheckMembers(Frame& f, int registerFileNo, const EntityRecord& entity) {
  ClientRegisterLookup clients(f, registerFileNo);
  // Limits a stored count to the places the record has. A count of 0 skips the loop, and the
  // entity passes.
  const int count = std::min(entity.MemberCount(), kMaxMembers);
  for (int j = 1; j <= count; ++j) {
    const std::string d = MemberFileDesignation(entity, j);
    const std::string member = "Member " + std::to_string(j) + ", \"" + d + "\",";
    std::string name;
    if (!clients.Find(d, &name)) return member + " is not a client of the register.";
    // Looks only at earlier members, so the later of a pair is reported: RT in places 1 and 3
    // gives "Member 3" with "member 1 too". Both sides are compared as file designations, so
    // blanks make no difference.
    for (int i = 1; i < j; ++i)
      if (MemberFileDesignation(entity, i) == d)
        return member + " is named twice (member " + std::to_string(i) + " too).";
  }
  return "";
}

}  // namespace qm
