// What the configuration screens share: the program's state between its
// screens, reading and writing the configuration being changed, and the
// small routines every screen asks its questions with.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/config_file.h"
#include "frame/frame.h"

namespace qm {

// The menu program a program path must hold, and the one a new
// installation hands over to.
inline constexpr const char* kMenuProgramName = "QLG4";

// The program's own state between its screens.
struct ConfigEditing {
  bool started = false;
  bool chosen = false;  // the configuration to change has been chosen
  bool own = false;     // "Your Configuration Only"
  bool changed = false;
  std::string suffix;  // " - Standard", " - User 05": the titles' ending
  ConfigFile config;
};

// The network user number (0 on a single workstation).
int UserNumber(const Frame& f);
// QM.SYS, and the user's own QMnn.SYS beside it.
std::string StandardPath(const Frame& f);
std::string OwnPath(const Frame& f);
// The file the session works with is the user's own: it holds records.
bool OwnFileInUse(Frame& f);

// Reads the configuration being changed; false (after saying why) when it
// cannot be used.
bool Reload(Frame& f, ConfigEditing& st);
// Writes the whole configuration being changed and makes it the session's.
void Write(Frame& f, ConfigEditing& st);

// Lines printed from the start of `row` down.
void Lines(Frame& f, int row, std::initializer_list<std::string_view> lines);
void Highlighted(Frame& f, std::string_view text);
// The yes/no question of a screen; only "Y" starts the changes.
bool WantsChange(Frame& f, int row, std::string_view question);
// A question at the start of a cleared row and its field.
Reply AskAt(Frame& f, int row, std::string_view question, int fieldColumn, int length);
// A message in a window, until ENTER.
void Message(Frame& f, std::string_view text);

}  // namespace qm
