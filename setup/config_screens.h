// QLG4SYS's screens: the choice between the standard configuration and a
// user's own, and the nine configuration screens (paths, designation,
// printer type and codes, the printed page, monitor, backup commands,
// colours, log-off message and log-off batch lines), each in the file named
// for it.
//
// Each screen shows the current values, asks whether to change them, and
// writes the configuration file once its changes are complete, always as a
// whole file replaced at once (WriteFileAtomically), so an interrupted
// change leaves the old file.  What the file changes takes effect in the
// session at once: items 16, 20-22, 29-31 and the shared area, colours
// included (PublishConfiguration).  On leaving after any change the program
// stores "sys" as item 13.
//
// The user's own configuration (network user N > 0) is QMnn.SYS beside
// QM.SYS.  Choosing "Your Configuration Only" edits it; when the user has
// none yet, the first change creates it from the standard configuration.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/config_file.h"
#include "frame/frame.h"

namespace qm {

struct ConfigEditing;

// The program's own menu (config_menu.cpp): a new installation first, the
// choice of configuration, then the screen chosen, until the user leaves.
// Each one made keeps its own state between the screens for one run of the
// program (ConfigurationProgram holds one; a test makes one for each case).
std::function<void(Frame&)> NewConfigurationMenu();

// The screens, in the order of the menu.
void DrivePathScreen(Frame& f, ConfigEditing& st);
void DesignationScreen(Frame& f, ConfigEditing& st);
void PrinterTypeScreen(Frame& f, ConfigEditing& st);
void PrinterParametersScreen(Frame& f, ConfigEditing& st);
void MonitorScreen(Frame& f, ConfigEditing& st);
void BackupScreen(Frame& f, ConfigEditing& st);
void ColoursScreen(Frame& f, ConfigEditing& st);
void LogOffMessageScreen(Frame& f, ConfigEditing& st);
void LogOffBatchScreen(Frame& f, ConfigEditing& st);

// A drive/path reply as stored, or the reason it is refused: it must start
// with a letter and be one character or have ":" second.
bool IsDrivePath(std::string_view reply);

// A reply to "What is the new file designation ?" as stored: one character
// gets a trailing blank; nullopt when a character is not a blank, a digit,
// "?", "@" or a capital letter, or when the reply, unless it is "??", is no
// designation the client register takes (IsValidDesignation: " A", "?").
std::optional<std::string> DesignationReply(std::string_view reply);

// A reply of printer codes ("1/27/255"): up to ten numbers from 0 to 255
// separated by "/", filling the field from the left; "" is no codes.
// nullopt when a number is out of range or there are more than ten.
std::optional<std::array<uint8_t, kPrinterCodeCount>> ParseCodeReply(std::string_view reply);

// The codes as the screen shows them: numbers separated by "/", ending at
// the first code 0 after the first code ("27/15", "0").
std::string CodesText(const std::array<uint8_t, kPrinterCodeCount>& codes);

}  // namespace qm
