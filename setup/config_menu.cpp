#include "setup/config_screens.h"

#include <memory>

#include "frame/ask_choice.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"
#include "setup/config_editing.h"
#include "setup/installation.h"

namespace qm {
namespace {

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

[[noreturn]] void Leave(Frame& f, const ConfigEditing& st) {
  f.files.CloseDataFile(0);
  if (st.changed) f.lib.StoreItemText(items::kStatus, "sys");
  f.ReturnToMenuProgram();
}

// The program's own choice lists are its menu: ESC there leaves for the
// program menu, as ESC at any program's menu does.  Within a screen ESC
// unwinds to the choice list instead (the frame's AbandonWork).
template <typename Texts>
int ChooseOrLeave(Frame& f, const ConfigEditing& st, std::string_view question, const Texts& texts) {
  try {
    return ChooseFrom(f, question, texts);
  } catch (const AbandonWork&) {
    Leave(f, st);
  }
}

// The standard configuration is changed only by a user without one of his
// own: his goes, once he agrees, and the standard one is this session's.
// False when he would rather keep it.
bool GiveUpOwnConfiguration(Frame& f, ConfigEditing& st) {
  f.NextLine();
  f.NextLine();
  f.Print("You may change the standard configuration only if you DO NOT have a");
  f.NextLine();
  f.Print(
      "configuration for your own user number.  If you want to proceed, "
      "your");
  f.NextLine();
  f.Print("configuration will be replaced by the standard one.");
  f.NextLine();
  f.NextLine();
  f.Print("Press ENTER to continue or F1 to return to the menu :");
  if (f.InputLine() == "@") return false;
  f.CurrentFile = OwnPath(f);
  RunTrapped(
      &f.trap, [] { return std::string("deleting your own configuration"); },
      [&] { f.drives.env().Remove(OwnPath(f)); });
  // The standard configuration is now this session's.
  if (Reload(f, st)) PublishConfiguration(f.lib, st.config);
  return true;
}

// Which configuration to change: a network user chooses between the
// standard one and his own.  False when the program is to be left.
bool ChooseConfiguration(Frame& f, ConfigEditing& st) {
  const int user = UserNumber(f);
  if (user == 0) {
    st.own = false;
    st.suffix = " - Standard";
    return true;
  }
  f.ClearScreen();
  static const char* const kWhich[] = {"Standard Configuration", "Your Configuration Only"};
  const int which = ChooseOrLeave(f, st, "WHICH CONFIGURATION DO YOU WANT TO CHANGE", kWhich);
  if (which != 1 && which != 2) return false;
  if (which == 2) {
    st.own = true;
    st.suffix = " - User " + TwoDigits(user);
    return true;
  }
  st.own = false;
  st.suffix = " - Standard";
  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.NextLine();
  f.Print(
      "Please be sure all users using the standard configuration are "
      "logged out");
  f.NextLine();
  f.Print("of the Quillmark System until all changes are made.");
  f.NextLine();
  f.PromptRow = 2;
  f.PromptAt("Press ENTER after this is done :");
  f.InputLine();
  return !f.drives.env().Exists(OwnPath(f)) || GiveUpOwnConfiguration(f, st);
}

// Start-up: an empty file of the user's own goes, and without a standard
// configuration the first installation runs and hands over to the menu
// program.
void Start(Frame& f, ConfigEditing& st) {
  f.LeftMargin = 1;
  f.LeftMargin = f.lib.ItemValue(items::kHorizontalTab);
  FileEnv& env = f.drives.env();
  // An empty file of the user's own is no configuration: it goes.
  if (UserNumber(f) > 0) {
    const ConfigLoad own = ConfigFile::Load(env, OwnPath(f));
    if (own.state == ConfigState::kEmpty) {
      try {
        env.Remove(OwnPath(f));
      } catch (const RunTimeError&) {
      }
    }
  }
  if (OwnFileInUse(f)) {
    st.started = true;
    return;
  }
  const ConfigLoad standard = ConfigFile::Load(env, StandardPath(f));
  if (standard.state == ConfigState::kMissing || standard.state == ConfigState::kEmpty) {
    RunInstallation(f, StandardPath(f));
    f.lib.StoreItemText(items::kMenuProgram, kMenuProgramName);
    f.CurrentFile = kMenuProgramName;
    f.ReturnToMenuProgram(/*programChosen=*/true);
  }
  st.started = true;
}

void ConfigurationMenu(Frame& f, ConfigEditing& st) {
  static const char* const kEntries[] = {
      "Drive/Path Assignments",       "Default File Designation", "Printer Type",  "Special Printer Parameters",
      "Special Monitor Parameters",   "Hard Disk Backup Routine", "Screen Colors", "System Log-off Message",
      "System Log-Off Batch Routine",
  };
  using ScreenRoutine = void (*)(Frame&, ConfigEditing&);
  static const ScreenRoutine kScreens[] = {DrivePathScreen,         DesignationScreen,   PrinterTypeScreen,
                                           PrinterParametersScreen, MonitorScreen,       BackupScreen,
                                           ColoursScreen,           LogOffMessageScreen, LogOffBatchScreen};
  if (!st.started) Start(f, st);
  for (;;) {
    if (!st.chosen) {
      // The configuration into the shared area, then the choice of the one
      // to change.
      if (!Reload(f, st)) Leave(f, st);
      PublishConfiguration(f.lib, st.config);
      f.SetColours();
      if (!ChooseConfiguration(f, st)) Leave(f, st);
      st.chosen = true;
    }
    f.ClearScreen();
    const int chosen = ChooseOrLeave(f, st, "WHAT DO YOU WANT TO RE-CONFIGURE" + st.suffix, kEntries);
    if (chosen < 1 || chosen > static_cast<int>(std::size(kEntries))) Leave(f, st);
    f.ChoiceQuestion = std::string(kEntries[chosen - 1]) + st.suffix;
    f.ClearScreen();
    f.ShowTitle();
    f.NextLine();
    if (!Reload(f, st)) continue;
    kScreens[chosen - 1](f, st);
    f.files.CloseDataFile(0);
    if (chosen == 2) st.chosen = false;
  }
}

}  // namespace

std::function<void(Frame&)> NewConfigurationMenu() {
  auto st = std::make_shared<ConfigEditing>();
  return [st](Frame& f) { ConfigurationMenu(f, *st); };
}

}  // namespace qm
