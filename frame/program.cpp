// Start-up, the menu loop and leaving.
#include <unistd.h>

#include <iostream>

#include "frame/client_selection.h"
#include "frame/frame.h"
#include "qmlib/services/program_runner.h"
#include "records/number_text.h"

namespace qm {
namespace {

// Programs of the later family do not get data paths 2 to 10 or the share mode from StartProgram.
bool Later(const Frame& f) { return f.program.family == ProgramFamily::kLater; }

// Fills the frame from the session's items before the menu is first shown. Paths, names and
// colours come before onStart, which may need them; the program's name and version are stored
// after it, so changes it makes to them reach the session.
void StartProgram(Frame& f) {
  f.CurrentFile.clear();
  f.CompanyName = f.lib.ItemText(items::kCompanyName);
  f.Designation = f.lib.ItemText(items::kDesignation);
  ReadDateAndPeriod(f);
  f.WindowColumn = 0;
  f.WindowRow = 0;
  f.LeftMargin = f.lib.ItemValue(items::kHorizontalTab);
  f.LinesPerPage = f.lib.ItemValue(items::kLinesPerPage);
  f.LastPrintLine = f.lib.ItemValue(items::kLastPrintLine);
  f.DataPath[1] = f.lib.ItemText(items::kPaths, 1);
  f.DataPath[0] = f.lib.ItemText(items::kPaths, 0);
  // One directory serves all the data here. Where DataPath[2] stays empty, PostingLogPath falls
  // back to DataPath[1].
  if (!Later(f))
    for (size_t k = 2; k <= 10; ++k) f.DataPath[k] = f.DataPath[1];
  f.ProgramName = f.program.name;
  f.ProgramVersion = f.program.version;
  f.SetColours();

  if (f.program.onStart) f.program.onStart(f);
  // ReturnToMenuProgram ends by throwing, so nothing below runs with another status. onStart has
  // run by then in either case.
  if (f.lib.ItemValue(items::kStatus) != 66) f.ReturnToMenuProgram();

  f.lib.StoreItemText(items::kProgramName, f.ProgramName);
  f.lib.StoreItemText(items::kProgramVersion, f.ProgramVersion);
  f.MenuIdentity = f.lib.ItemValue(items::kMenuIdentity);
  if (!Later(f)) {
    f.ShareMode = f.lib.ItemValue(items::kNetworkUser);
    // The value 28 means single-user only together with the text N; with any other text it stays
    // as the share mode.
    if (f.ShareMode == 28 && f.lib.ItemText(items::kNetworkUser) == "N") f.ShareMode = 0;
    f.files.SetShareMode(f.ShareMode);
    f.lib.StoreItem(items::kStartMark, 0, " 0", 0);
  }
  f.ClientLocked = f.lib.SharedByte(Frame::SharedBase - 300);
  // With the client locked, the names held in the session are dropped; the designation is read
  // again below from two shared bytes, the first at the higher address.
  if (f.ClientLocked == 1) {
    f.CompanyName.clear();
    f.lib.StoreItemText(items::kCompanyName, "");
    f.Designation = "  ";
    f.lib.StoreItemText(items::kDesignation, f.Designation);
  }
  f.LeftMargin = f.lib.ItemValue(items::kHorizontalTab);
  static constexpr const char* kSources[] = {"", "CK", "AR", "PR", "CR", "JE", "CE", " "};
  for (size_t k = 1; k <= 7; ++k) f.SourceName[k] = kSources[k];

  f.Designation.clear();
  if (f.ClientLocked == 1) {
    std::string d;
    d += static_cast<char>(f.lib.SharedByte(Frame::SharedBase - 301));
    d += static_cast<char>(f.lib.SharedByte(Frame::SharedBase - 302));
    f.Designation = DesignationBeforeBlanks(d);
    f.lib.StoreItemText(items::kDesignation, f.Designation);
  }
}

void BuildAndShowMenu(Frame& f) {
  // A menu built for the same identity is reused and only the names are stored again; a changed
  // identity builds the options anew.
  if (f.MenuBuilt && f.MenuIdentity == f.BuiltMenuIdentity) {
    f.lib.StoreItemText(items::kCompanyName, f.CompanyName);
    f.lib.StoreItemText(items::kDesignation, f.Designation);
  } else {
    f.lib.ClearMenu();
    for (size_t k = 0; k < f.program.options.size(); ++k)
      f.lib.SetMenuOption(static_cast<int>(k + 1), f.program.options[k].text);
    f.BuiltMenuIdentity = f.MenuIdentity;
    f.MenuBuilt = true;
  }
  f.lib.ShowMenu(f.ProgramName, f.ProgramVersion, f.CompanyName);
  // These are reset on each pass, so that one option's printer, report file and count of rejected
  // lines do not carry over to the next.
  f.PrinterChoice = 1;
  f.ReportFileName.clear();
  f.RejectedLines = 0;
}

// Runs option k; returns when it ends.
void RunOption(Frame& f, size_t k) {
  // Choices count from 1, so choice 1 runs options[0]; MenuPass has checked the range.
  const MenuOption& option = f.program.options[k - 1];
  if (!option.run) f.ReturnToMenuProgram();
  option.run(f);
}

// One pass of the menu: returns to be shown again.
void MenuPass(Frame& f) {
  // Clears what an abandoned option left behind, which is why RunProgram can catch AbandonWork and
  // do nothing more.
  f.files.CloseDataFile(0);
  f.report.Abandon();
  f.NoAbandon = 0;
  f.lib.SetScrollTop(0);
  BuildAndShowMenu(f);
  for (;;) {
    const MenuAnswer answer = f.lib.GetMenuChoice();
    if (answer.reply == "\x03") f.AbortProgram();
    if (!answer.reply.empty()) {
      const double v = Val(answer.reply);
      // The limit of 255 matters only to a menu with more than 255 options, since the next test
      // bounds the choice as well.
      const bool inRange = Later(f) || (v >= 0 && v <= 255);
      if (inRange && v >= 1 && v <= static_cast<double>(f.program.options.size())) {
        // The fraction is cut off: 2.7 runs option 2, but with 12 options 12.5 is refused. The
        // cast must follow the range test.
        RunOption(f, static_cast<size_t>(v));
        return;
      }
    }
    // Reached with an empty reply or one that names no option. An action not listed waits for the
    // next answer without drawing the menu again.
    switch (answer.action) {
      case 1:
      case 2:
        ReadDateAndPeriod(f);
        return;
      case 7:
        f.lib.ShowMemoryReport();
        return;
      default:
        continue;
    }
  }
}

}  // namespace

// `programChosen`: CurrentFile already names the program to run (the first
// installation names the menu program before the session knows it).
void Frame::ReturnToMenuProgram(bool programChosen) {
  if (!programChosen) CurrentFile = lib.ItemText(items::kMenuProgram);
  if (CurrentFile.empty()) CurrentFile = "QLG4";
  // Stored before RunInPlace, which saves the session the next program starts from.
  lib.StoreItemText(items::kCompanyName, CompanyName);
  lib.StoreItemText(items::kDesignation, Designation);
  lib.StoreItemText(items::kNextProgram, CurrentFile);
  RunInPlace(CurrentFile);
}

// Does not return to its caller: it leaves by ProgramExit or AbandonWork. The program is looked
// for while the terminal is still open, because the dialog needs it; only then is the session
// saved and the terminal closed.
void Frame::RunInPlace(const std::string& name) {
  files.CloseDataFile(0);
  const std::string own = OwnExecutableDirectory();
  for (;;) {
    if (FindProgram(drives, name, DataPath[0].empty() ? lib.ItemText(items::kPaths, 0) : DataPath[0], own)) break;
    const RunTimeError missing(kErrFileNotFound, name, "the program is not installed");
    // Any answer but abandon searches again, so a program installed in the meantime is found.
    if (trap.Handle(missing, "running " + name) == ErrorChoice::kAbandon) throw AbandonWork{};
  }
  lib.SaveSession();
  lib.terminal().Close();
  try {
    RunProgramInPlace(name, lib.session(), drives, own);
  } catch (const RunTimeError& e) {
    // The terminal is closed by now, so the failure goes to standard error instead of a dialog.
    std::cerr << name << ": " << e.what() << "\n";
  }
  throw ProgramExit{1};
}

// The throw unwinds to RunProgram, whose last save carries the status stored here into the
// session.
void Frame::AbortProgram() {
  files.CloseDataFile(0);
  lib.StoreItem(items::kStatus, 0, "", 0);
  throw ProgramExit{0};
}

// Session, terminal, library and frame are created in the order they depend on each other, and
// destroyed in reverse.
int RunProgram(const ProgramDefinition& definition, TerminalOpener openTerminal) {
  FileEnv& env = PosixEnv();
  std::string why;
  std::optional<Session> session = Session::FromEnvironment(env, &why);
  if (!session) {
    PrintMissingLibraryMessage(std::cout);
    std::cout.flush();
    return kExitNoLibrary;
  }
  DriveMap drives(env, InstallationHome());
  std::unique_ptr<Terminal> terminal = openTerminal(TerminalState{session->keyPosition, session->screenNumber});
  Library lib(*session, env, *terminal);
  // When the key script runs out the terminal ends the program itself: no
  // dialog can be answered then, so a failing save is only reported.
  terminal->SetExitHook([&lib] { lib.SaveSession(/*trapped=*/false); });
  Frame frame(lib, drives, definition);
  int code = 0;
  std::string failure;
  try {
    StartProgram(frame);
    // The loop has no exit of its own: ProgramExit passes the inner handlers and ends it.
    for (;;) {
      try {
        if (definition.ownMenu) {
          frame.files.CloseDataFile(0);
          frame.NoAbandon = 0;
          definition.ownMenu(frame);
        } else {
          MenuPass(frame);
        }
      } catch (const AbandonWork&) {
        // ESC or "abandon": back to the menu, which closes every file.
      } catch (const RunTimeError& error) {
        // An error no operation trapped (arithmetic, say): the dialog
        // reports it, and whatever the answer the work ends at the menu.
        frame.trap.Handle(error, "the work of the option chosen");
      }
    }
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const AbandonWork&) {
    // Abandoning during start-up, before the menu loop can catch it, counts as an ordinary end.
    code = 0;
  } catch (const RunTimeError& error) {
    // Only a failure while starting (before the menu) gets here.
    failure = error.what();
    code = kExitUncaughtError;
  }
  // Runs after every outcome caught above, so the items are saved even when starting failed. An
  // error here replaces the earlier message and exit code.
  try {
    frame.files.CloseDataFile(0);
    lib.SaveSession();
  } catch (const AbandonWork&) {
    // Abandoned in the dialog of the last save: the session keeps what it had.
  } catch (const RunTimeError& error) {
    failure = error.what();
    code = kExitUncaughtError;
  }
  terminal->Close();
  // Written only after the terminal is closed, so that the message does not land on the program's
  // screen.
  if (!failure.empty()) std::cerr << definition.name << ": " << failure << "\n";
  return code;
}

}  // namespace qm
