/*
 * Shows the program and data paths and takes new ones. AskPath repeats its question until the
 * reply is empty, which keeps the old path, or passes the checks on form, on resolving and, for
 * the program path, on the menu program. Both answers are in before either is stored, so ESC at
 * the second changes nothing.
 */
#include "setup/config_screens.h"

#include <algorithm>

#include "qmlib/os/run_time_error.h"
#include "qmlib/services/program_runner.h"
#include "setup/config_editing.h"

namespace qm {
namespace {

// A program path is taken only when the menu program is there to start.
bool ProgramPathHoldsMenu(Frame& f, const std::string& path) {
  // An empty program file or a run-time error during the search counts as no program.
  try {
    const std::optional<std::string> found = FindProgram(f.drives, kMenuProgramName, path, "");
    return found && f.drives.env().Open(*found, OpenMode::kReadOnly)->Size() > 0;
  } catch (const RunTimeError&) {
    return false;
  }
}

std::string AskPath(Frame& f, int row, std::string_view what, const std::string& old, bool program) {
  for (;;) {
    const std::string reply =
        Capitals(AskAt(f, row, "What is the new " + std::string(what) + " drive assignment ?", 45, 20).text);
    if (reply.empty()) return old;
    // The cast matters where char is signed: a byte above 127 would be negative and pass for a
    // control character.
    if (static_cast<unsigned char>(reply[0]) < 33) continue;
    if (!IsDrivePath(reply)) {
      Message(f, "Path names must begin with the drivespec (like C:) ...");
      continue;
    }
    bool usable = true;
    try {
      // The minimum keeps substr within a one-letter reply such as "C".
      const std::string_view rest = std::string_view(reply).substr(std::min<size_t>(2, reply.size()));
      // "C:" and "C:\" name no directory and skip resolving; "D:\ACCT" goes through it.
      if (rest.find_first_not_of('\\') != std::string_view::npos) f.drives.Resolve(reply);
    } catch (const RunTimeError&) {
      usable = false;
    }
    if (!usable || (program && !ProgramPathHoldsMenu(f, reply))) {
      f.Bell();
      continue;
    }
    return reply;
  }
}

}  // namespace

bool IsDrivePath(std::string_view reply) {
  if (reply.empty()) return false;
  const char c = reply[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  // The size test comes first, so reply[1] is read only when it exists.
  return reply.size() == 1 || reply[1] == ':';
}

void DrivePathScreen(Frame& f, ConfigEditing& st) {
  Lines(
      f, 3,
      {"This option allows you to change the drive assignments used by the",
       "Quillmark programs.  The program drive holds the programs, the client",
       "register and the work files; the data drive holds the clients' files.", "", "The current configuration is :"});
  f.LocateAt(9, 5);
  f.Print("Program Drive : " + st.config.ProgramPath());
  f.LocateAt(10, 5);
  f.Print("Data Drive    : " + st.config.DataPath());
  if (!WantsChange(f, 14, "Do you want to change the drive/path assignments (Y/N) ? ")) return;
  const std::string program = AskPath(f, 18, "PROGRAM", st.config.ProgramPath(), true);
  const std::string data = AskPath(f, 20, "DATA", st.config.DataPath(), false);
  st.config.SetProgramPath(program);
  st.config.SetDataPath(data);
  Write(f, st);
}

}  // namespace qm
