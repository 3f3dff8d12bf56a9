/*
 * Prepares the disk backup commands and hands them to DOS through LeaveForDos. The floppy screen
 * builds a DISKCOPY command from two drives, while the hard disk screen offers the backup or
 * restore commands kept in the configuration file. The hard disk screen returns without running
 * anything when the first question is left, the configuration cannot be loaded or no command is
 * chosen.
 */
#include "dosutil/dos_commands.h"

#include "dosutil/dos_prompts.h"
#include "formats/config_file.h"
#include "frame/ask_choice.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

std::string AskDriveLetter(Frame& f, std::string_view question) {
  for (;;) {
    const std::string reply = AskInCapitals(f, question);
    if (reply.size() == 1 && IsValidDrive(reply[0])) {
      // A valid letter is not enough: the entry must also resolve to two characters, a drive with
      // its colon such as "B:". A longer result is refused and the question repeated.
      const std::string resolved = ResolveDriveEntry(reply);
      if (resolved.size() == 2) return resolved;
    }
    f.InvalidEntry(0);
    f.NextLine();
  }
}

}  // namespace

void BackupFloppy(Frame& f) {
  f.LocateAt(3, 0);
  PrintLine(f,
            "This utility allows you to backup a disk in drive A to another disk "
            "in drive B.");
  PrintLine(f, "The SOURCE disk is the disk you want to copy, and the DESTINATION disk");
  PrintLine(f, "is the disk you will copy onto.");
  PrintLine(f, std::string(79, '*'));
  f.Print("Do you want to use the default drives (A and B) for this BACKUP ? ");
  // Only "N" leads to the drive questions; another answer keeps A: and B:, giving "DISKCOPY A:
  // B:".
  const bool defaultDrives = f.AskYesNo() != "N";
  std::string source = "A:", destination = "B:";
  if (!defaultDrives) {
    f.NextLine();
    source = AskDriveLetter(f, "What is the SOURCE drive ?");
    f.NextLine();
    destination = AskDriveLetter(f, "What is the DESTINATION drive ?");
  }
  LeaveForDos(f, {"DISKCOPY " + source + " " + destination});
}

void BackupHardDisk(Frame& f) {
  f.LocateAt(3, 0);
  PrintLine(f,
            "Note : This option does not function on all hard disks. It should "
            "normally");
  PrintLine(f,
            "       be configured by you for best operation.  You can do this by "
            "choosing");
  PrintLine(f, "       the option to 'Set up Hard Disk Backup routine'.");
  f.NextLine();
  int which = 0;
  for (;;) {
    const std::string reply = AskInCapitals(f, "Enter [1] to BACKUP,or [2] to RESTORE : ");
    // An empty reply or F1 leaves before the configuration is read.
    if (reply.empty() || reply == "@") return;
    if (reply == "1" || reply == "2") {
      which = reply[0] - '0';
      break;
    }
    f.InvalidEntry(1);
    f.NextLine();
  }
  const std::string path = ConfigFilePath(f.drives.home(), 0);
  const ConfigLoad load = ConfigFile::Load(f.drives.env(), path);
  if (load.state != ConfigState::kLoaded) {
    // The load may fail without giving a reason, and then the message says that the configuration
    // holds no records.
    UnableToExecute(
        f, RunTimeError(kErrFileNotFound, path, load.why.empty() ? "the configuration holds no records" : load.why));
    return;
  }
  std::vector<std::string> commands;
  for (int n = 1; n <= 2; ++n) {
    const std::string command = which == 1 ? load.config.BackupCommand(n) : load.config.RestoreCommand(n);
    // Leaving out empty commands renumbers the choices: if only command 2 is set, it is offered as
    // choice 1 and found at index 0.
    if (!command.empty()) commands.push_back(command);
  }
  const int chosen = ChooseFrom(f, "WHICH OF THE FOLLOWING DO YOU WANT TO USE", commands);
  // Guards the index below, and with an empty list no choice can pass.
  if (chosen < 1 || chosen > static_cast<int>(commands.size())) return;
  const std::string command = commands[static_cast<size_t>(chosen) - 1];
  StartScreen(f, which == 1 ? "BACKUP a Hard Disk" : "RESTORE a Hard Disk");
  f.LocateAt(3, 0);
  // The command is shown in full before ENTER is asked for, so the user sees what is about to run.
  PrintLine(f, "Preparing to execute : " + command);
  f.NextLine();
  PressEnter(f);
  LeaveForDos(f, {command});
}

}  // namespace qm
