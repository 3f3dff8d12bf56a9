// QLG4DOS, the DOS utilities: directory review, rename, delete and printer
// codes done by the program itself, on the mapped drives only; FORMAT,
// DISKCOPY, COPY, CHKDSK, the configured backup and restore commands and any
// other command queued into the session's command batch NEXTCMD.BAT
// (command_batch.h), after which the program ends to DOS and QM carries the
// batch out.  Each command lives in the file named for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// The DOS command menu (the program's first option) and, within it, the
// menu of miscellaneous commands (dos_menus.cpp).
void DosCommandMenu(Frame& f);

// The DOS command menu's entries.
void ReviewDirectory(Frame& f);  // directory_review.cpp
void FormatDisk(Frame& f);       // disk_commands.cpp
void BackupFloppy(Frame& f);     // backups.cpp
void BackupHardDisk(Frame& f);   // backups.cpp

// The miscellaneous commands.
void RenameFile(Frame& f);        // rename_delete.cpp
void DeleteFile(Frame& f);        // rename_delete.cpp
void CopyFiles(Frame& f);         // copy_files.cpp
void CheckDisk(Frame& f);         // disk_commands.cpp
void SendPrinterCodes(Frame& f);  // printer_codes.cpp
void OtherCommands(Frame& f);     // other_commands.cpp

// A reply of printer codes ("27/15") as the bytes they stand for; nullopt
// when a piece is not a number from 0 to 255.
std::optional<std::string> ParsePrinterCodes(std::string_view reply);

}  // namespace qm
