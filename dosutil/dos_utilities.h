// QLG4DOS, the DOS utilities: directory review, rename, delete and printer
// codes done by the program itself, on the mapped drives only; FORMAT,
// DISKCOPY, COPY, CHKDSK, the configured backup and restore commands and any
// other command queued into the session's command batch NEXTCMD.BAT
// (command_batch.h), after which the program ends to DOS and QM carries the
// batch out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace qm {

// The drive letters the utilities accept.
inline constexpr std::string_view kValidDrives = "ABCDEFGHIJKLMNOP";

// The drive check of a reply (already in capitals): one character must be a
// valid drive letter; a longer reply must contain "\", be at most 30
// characters and name a valid drive when it names one.  Returns the reply,
// or "" for a reply that counts as empty.
std::string CheckDriveReply(std::string_view reply);

// A drive or path in the form DOS expects: "B" -> "B:", "C:\QM" -> "C:\QM\",
// "C:\" stays.
std::string ResolveDriveEntry(std::string_view entry);

// A reply of printer codes ("27/15") as the bytes they stand for; nullopt
// when a piece is not a number from 0 to 255.
std::optional<std::string> ParsePrinterCodes(std::string_view reply);

// The whole program: its definition for RunProgram.
ProgramDefinition DosUtilitiesDefinition();

// The DOS command menu (the program's first option), for tests.
void DosCommandMenu(Frame& f);

}  // namespace qm
