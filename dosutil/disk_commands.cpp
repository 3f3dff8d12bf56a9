#include "dosutil/dos_commands.h"

#include "dosutil/dos_prompts.h"

namespace qm {

void FormatDisk(Frame& f) {
  std::string drive = "A";
  for (;;) {
    f.LocateAt(3, 0);
    f.ClearToEndOfScreen();
    PrintLine(f, "Put the new disk in drive " + drive + ". This disk should not be write protected.");
    PrintLine(f, "Formatting a disk will completely erase its previous contents.");
    f.NextLine();
    f.Print("Press ENTER to continue (F1 to FORMAT using a different drive) :");
    if (f.InputLine() != "@") break;
    f.NextLine();
    const std::string reply = AskInCapitals(f, "What is the DRIVE ?");
    if (reply.size() == 1 && IsValidDrive(reply[0])) drive = reply;
  }
  LeaveForDos(f, {"FORMAT " + ResolveDriveEntry(drive)});
}

void CheckDisk(Frame& f) {
  f.LocateAt(3, 0);
  const std::string reply = CheckDriveReply(AskInCapitals(f, "What is the DRIVE ?"));
  if (reply.empty()) return;
  LeaveForDos(f, {"CHKDSK " + ResolveDriveEntry(reply), "PAUSE"});
}

}  // namespace qm
