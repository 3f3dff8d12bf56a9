/*
 * Shows the bell, screen mode and monitor type, then asks for new values. The answers wait in
 * local variables until the third question is done, and only then go into st.config and on to
 * Write.
 */
#include "setup/config_screens.h"

#include "setup/config_editing.h"

namespace qm {
namespace {

// A digit from `low` to `high`; ENTER keeps `old`.
int AskDigit(Frame& f, int row, std::string_view question, char low, char high, int old) {
  // The limits are characters, so '2' - '0' gives 2. The old value is returned unchecked: ENTER
  // keeps even one outside the limits.
  for (;;) {
    const std::string reply = AskAt(f, row, question, 27, 1).text;
    if (reply.empty()) return old;
    if (reply.size() == 1 && reply[0] >= low && reply[0] <= high) return reply[0] - '0';
    f.InvalidEntry(1);
  }
}

}  // namespace

void MonitorScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"This option allows you to change how the programs use the screen and",
         "the bell: the system bell, the way the screen is written and the kind", "of monitor.", "",
         "The current configuration is :"});
  static const char* const kBell[] = {" = No Bell", " = BEEP", " = CHR$(7)"};
  const int bell = st.config.SystemBell();
  f.LocateAt(8, 5);
  // A value above 2 has no label and is shown as a bare number, which also keeps it from reading
  // past the three texts.
  f.Print("System Bell  : " + std::to_string(bell) + (bell <= 2 ? kBell[bell] : ""));
  const int mode = st.config.ScreenMode();
  f.LocateAt(9, 5);
  f.Print("BIOS/Direct  : " + std::to_string(mode) +
          (mode == 1   ? " = BIOS"
           : mode == 2 ? " = Direct Screen Write"
                       : " = Monitor Default"));
  f.LocateAt(10, 5);
  f.Print(std::string("Monitor Type :  ") + (st.config.MonitorType() == 2 ? "Color" : "B/W"));
  if (!WantsChange(f, 12, "Do you want to change the configuration ? ")) return;
  Lines(f, 15, {"  0 = No Bell", "  1 = BEEP", "  2 = CHR$(7)"});
  const int newBell = AskDigit(f, 14, "What is the system bell ? ", '0', '2', bell);
  // The bell list has three lines and the mode list two, so without clearing the CHR$(7) line
  // would remain below the new list.
  f.LocateAt(15, 0);
  f.ClearToEndOfScreen();
  Lines(f, 15, {"  1 = BIOS (More compatible)", "  2 = Direct (Faster)"});
  const int newMode = AskDigit(f, 14, "What is the screen mode ? ", '1', '2', mode);
  f.LocateAt(15, 0);
  f.ClearToEndOfScreen();
  const Reply colour = AskAt(f, 16, "Are you using a color monitor ?", 33, 1);
  st.config.SetSystemBell(newBell);
  st.config.SetScreenMode(newMode);
  // ENTER keeps the type; y or Y gives 2 and any other reply 1.
  if (!colour.empty()) st.config.SetMonitorType(Capitals(colour.text) == "Y" ? 2 : 1);
  Write(f, st);
}

}  // namespace qm
