/*
 * Proves that the system can hold enough files open, asks what kind of display is in use, then
 * builds the default configuration, writes it and publishes it to the running programs. A refusal
 * in the open-files test goes to CannotInstall, which leaves by throwing, so no question is asked
 * and nothing is written after it. The display answer and the two paths found in the library items
 * are the inputs to the defaults. The order matters at the end: the write comes first, then the
 * library items, then the colours.
 */
#include "setup/installation.h"

#include <cstdio>

#include "formats/config_file.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"
#include "setup/file_slots.h"

namespace qm {
namespace {

// The name of the test file opened as file `slot`: TEST02 for the first.
std::string TestFileName(int slot) {
  // Slot 1 gives 1 - 1 + 2 = 2, so TEST02; slot 14 gives TEST15.
  const int k = slot - kFirstTestFile + 2;
  char name[16];
  std::snprintf(name, sizeof name, "TEST%02d", k);
  return name;
}

// Opens the fourteen work files at the same time, then closes and deletes
// them.  Returns the reason when the system refused.
std::string OpenFilesTest(Frame& f) {
  const std::string home = f.drives.home();
  std::string refused;
  int opened = 0;
  try {
    for (int k = 0; k < kTestFileCount; ++k) {
      const int slot = kFirstTestFile + k;
      f.files.OpenHostFile(slot, 128, home + "/" + TestFileName(slot), OpenMode::kReadWriteCreate);
      // Counted only after the open has succeeded: if the sixth open throws, this stays at 5 and
      // just TEST02 to TEST06 are removed below.
      ++opened;
    }
  } catch (const RunTimeError& e) {
    // The text is also the signal: RunInstallation takes an empty result as a passed test.
    refused = e.what();
  }
  f.files.CloseDataFile(0);
  for (int k = 0; k < opened; ++k) {
    try {
      f.drives.env().Remove(home + "/" + TestFileName(kFirstTestFile + k));
    } catch (const RunTimeError&) {
      // Left behind: harmless, and the next installation overwrites it.
    }
  }
  return refused;
}

// Never returns: it shows the reason, waits for ENTER, tidies up and throws ProgramExit, so the
// caller needs no branch after it.
[[noreturn]] void CannotInstall(Frame& f, const std::string& path, const std::string& why) {
  f.ClearScreen();
  f.NextLine();
  for (const char* line : {"The system cannot currently be installed due to the contents of the",
                           "CONFIG.SYS file.  This file is located on the root (or bootup) "
                           "directory and",
                           "should contain the command FILES=20 or higher.  Be sure to",
                           "check the ROOT directory, since CONFIG.SYS may appear in directories "
                           "in which",
                           "it is actually unused.  After correcting CONFIG.SYS, RE-BOOT the "
                           "computer and",
                           "retry the Quillmark auto-installation.  If you have any questions "
                           "concerning",
                           "the CONFIG.SYS file, please contact Quillmark Customer Support."}) {
    f.Print(line);
    f.NextLine();
  }
  // The reason is cut to 76 characters, 78 with its parentheses, to stay within an 80-column line.
  f.NextLine();
  // On this system the limit is the process's open files (ulimit -n).
  f.Print("(" + why.substr(0, 76) + ")");
  f.NextLine();
  f.NextLine();
  f.Print("Press ENTER to continue :");
  f.InputLine();
  FileEnv& env = f.drives.env();
  try {
    // Only an existing plain file of size 0 is removed; one with contents stays. The order of the
    // tests keeps Open from being tried on a missing path or a directory.
    if (env.Exists(path) && !env.IsDirectory(path) && env.Open(path, OpenMode::kReadOnly)->Size() == 0)
      env.Remove(path);
  } catch (const RunTimeError&) {
  }
  f.files.CloseDataFile(0);
  f.lib.StoreItem(items::kStatus, 0, "", 0);
  throw ProgramExit{1};
}

// The display questions; true for a colour display.
bool AskDisplay(Frame& f) {
  // Each pass clears the screen from row 2 and starts again at the first question, so every
  // `continue` below is a full restart.
  for (;;) {
    f.LocateAt(2, 0);
    f.ClearToEndOfScreen();
    f.Print("Are you using a monochrome (single color) display screen (Y/N) ? ");
    const Reply monochrome = f.AskYesNo();
    bool colour = false;
    if (monochrome != "Y") {
      if (monochrome == "@") continue;
      f.LocateAt(3, 0);
      f.Print("Are you using a color graphics display screen (Y/N) ? ");
      // The function needs one yes: N to monochrome and then N here goes back to the first
      // question.
      if (!f.AskYes()) continue;
      colour = true;
    }
    f.LocateAt(19, 0);
    f.Print("Note : You are now ready to set up the Master Menu options for your");
    f.NextLine();
    f.Print("       Quillmark packages.  The following screen will display a menu");
    f.NextLine();
    f.Print("       that allows you to choose the packages that you want to run.");
    f.PromptRow = 1;
    f.PromptColumn = 0;
    f.PromptAt("Press ENTER to continue (F1 to redo the above configuration) :");
    // "@" is the reply that F1 gives at this prompt.
    if (f.InputLine() == "@") continue;
    return colour;
  }
}

}  // namespace

void RunInstallation(Frame& f, const std::string& path) {
  f.lib.SetColours(7, 0);
  f.ClearScreen();
  f.ChoiceQuestion = "Quillmarkplus " + f.ProgramVersion + " AUTO-INSTALL Utility";
  f.ShowTitle();
  const std::string refused = OpenFilesTest(f);
  if (!refused.empty()) CannotInstall(f, path, refused);

  const bool colour = AskDisplay(f);
  // Item 0 is the program path and item 1 the data path; each falls back to its own default when
  // empty.
  const std::string programPath = f.lib.ItemText(items::kPaths, 0);
  const std::string dataPath = f.lib.ItemText(items::kPaths, 1);
  const ConfigFile config = ConfigFile::InstallationDefaults(colour, programPath.empty() ? "C:\\QM\\" : programPath,
                                                             dataPath.empty() ? "C:\\QM\\DATA\\" : dataPath);
  f.CurrentFile = path;
  RunTrapped(
      &f.trap, [] { return std::string("writing the configuration"); },
      [&] { config.WriteAtomically(f.drives.env(), path); });
  PublishConfiguration(f.lib, config);
  f.lib.StoreItemText(items::kDesignation, config.DefaultDesignation());
  f.SetColours();
}

}  // namespace qm
