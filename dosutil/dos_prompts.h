// What every DOS utility uses: its screen and questions, the drive replies,
// the message when an operation failed, and the hand-over to DOS with the
// commands queued.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"

namespace qm {

// The drive letters the utilities accept.
inline constexpr std::string_view kValidDrives = "ABCDEFGHIJKLMNOP";
// The longest file name a utility takes (8.3).
inline constexpr size_t kMaxFileName = 12;

// The command queue of one visit to the menu.
using CommandQueue = std::vector<std::string>;

bool IsValidDrive(char c);

// The drive check of a reply (already in capitals): one character must be a
// valid drive letter; a longer reply must contain "\", be at most 30
// characters and name a valid drive when it names one.  Returns the reply,
// or "" for a reply that counts as empty.
std::string CheckDriveReply(std::string_view reply);

// A drive or path in the form DOS expects: "B" -> "B:", "C:\QM" -> "C:\QM\",
// "C:\" stays.
std::string ResolveDriveEntry(std::string_view entry);

// The host directory of a resolved drive entry ("B:", "C:\QM\"), confined
// to the drive's directory like every DOS name.
std::string HostDirectoryOf(const DriveMap& drives, const std::string& resolved);

// A cleared screen under `title`.
void StartScreen(Frame& f, const std::string& title);
void PrintLine(Frame& f, std::string_view text);
// A question on the current line and its reply in capitals; F1 gives "@",
// F2 "*".
std::string AskInCapitals(Frame& f, std::string_view question);
// The same, keeping the reply as typed (commands for the shell).
std::string AskAsTyped(Frame& f, std::string_view question);
void PressEnter(Frame& f);
// A DOS error while the program itself carried out an operation.
void UnableToExecute(Frame& f, const RunTimeError& e);

// Writes the queue as the command batch and ends the program to DOS, where
// QM carries the batch out.
[[noreturn]] void LeaveForDos(Frame& f, const CommandQueue& queue);

}  // namespace qm
