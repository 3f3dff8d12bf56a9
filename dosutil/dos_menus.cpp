#include "dosutil/dos_commands.h"

#include <iterator>

#include "dosutil/dos_prompts.h"
#include "frame/ask_choice.h"

namespace qm {
namespace {

void MiscellaneousCommands(Frame& f) {
  static const char* const kEntries[] = {
      "Give a File a New Name (RENAME)",
      "Delete a File From the Directory (KILL)",
      "Copy Files From One Name or Drive to Another",
      "Check the Amount of Free Space on a Disk (CHKDSK)",
      "Send Codes to the Printer",
      "Execute Other Commands",
  };
  for (;;) {
    f.ClearScreen();
    const int chosen = ChooseFrom(f, "WHICH COMMAND DO YOU WANT TO EXECUTE", kEntries);
    if (chosen < 1 || chosen > static_cast<int>(std::size(kEntries))) return;
    StartScreen(f, kEntries[chosen - 1]);
    switch (chosen) {
      case 1:
        RenameFile(f);
        break;
      case 2:
        DeleteFile(f);
        break;
      case 3:
        CopyFiles(f);
        break;
      case 4:
        CheckDisk(f);
        break;
      case 5:
        SendPrinterCodes(f);
        break;
      case 6:
        OtherCommands(f);
        break;
    }
  }
}

}  // namespace

void DosCommandMenu(Frame& f) {
  static const char* const kEntries[] = {
      "Review a File DIRectory",
      "FORMAT a New Disk",
      "BACKUP a Floppy Disk",
      "BACKUP/RESTORE a Hard Disk",
      "Execute Miscellaneous DOS Commands",
  };
  for (;;) {
    f.ClearScreen();
    const int chosen = ChooseFrom(f, "WHAT DOS COMMAND DO YOU WANT TO EXECUTE", kEntries);
    if (chosen < 1 || chosen > static_cast<int>(std::size(kEntries))) return;
    StartScreen(f, kEntries[chosen - 1]);
    switch (chosen) {
      case 1:
        ReviewDirectory(f);
        break;
      case 2:
        FormatDisk(f);
        break;
      case 3:
        BackupFloppy(f);
        break;
      case 4:
        BackupHardDisk(f);
        break;
      case 5:
        MiscellaneousCommands(f);
        break;
    }
  }
}

}  // namespace qm
