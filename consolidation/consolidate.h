// Menu entry "Consolidate an Entity": the current month's ledgers of an
// entity's members, scaled by their shares and merged by account number and
// F/S line, written as the ledger of the entity's designation (50 to 99) for
// the current month.
//
// Before anything is read the members are checked: each must name a client
// of the register, none twice.  A member without a ledger for the month is
// named on the screen and left out (no empty file is left behind for it);
// the first member that has one gives the consolidated ledger its header.
// A member ledger that is damaged (a record cut short, amounts whose sum no
// MBF real can hold) stops the consolidation with a message naming the
// member.  Member ledgers are never written.
//
// The consolidated ledger is written whole under a temporary name in the
// data path, made durable and renamed over the old one, so an error, a
// crash or a refusal at any point leaves either the previous consolidated
// ledger or the new one, never a part; the same members give the same
// bytes every time.
#pragma once

#include <span>
#include <string>

#include "consolidation/entity_screens.h"
#include "frame/frame.h"
#include "qmlib/os/file_env.h"

namespace qm {

inline constexpr const char* kWorkFileName = "WORKFILE.GL5";

void ConsolidateEntity(Frame& f, ConsolidationState& state);

// Replaces the file `target` by `bytes`: written to `temporary` (created or
// cut back), synced, and renamed over `target`.  On failure the temporary
// file is removed as far as possible and the error passed on; `target` is
// untouched.
void ReplaceFileDurably(FileEnv& env, const std::string& temporary, const std::string& target,
                        std::span<const uint8_t> bytes);

}  // namespace qm
