/*
 * Runs the menus for DOS commands: some are carried out at once, others are queued for after the
 * program has ended. Directory review, rename, delete and printer codes act directly and report
 * errors on the screen. FORMAT, DISKCOPY, COPY, CHKDSK, backup commands and the user's own are
 * passed to LeaveForDos, which writes the batch and ends the program by an exception. Replies
 * arrive in the Frame's LibText, which the next question overwrites, and a typed path is checked
 * by CheckDriveReply before ResolveDriveEntry completes it.
 */
#include "dosutil/dos_utilities.h"

#include <algorithm>

#include "dosutil/command_batch.h"
#include "formats/config_file.h"
#include "frame/ask_choice.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/report_output.h"
#include "records/number_text.h"

namespace qm {
namespace {

constexpr size_t kMaxPathReply = 30;
constexpr size_t kMaxFileName = 12;
constexpr int kDirectoryColumns = 5;
// Five columns of 16 fill an 80-column row, and with 16 rows a page holds 80 names.
constexpr int kDirectoryColumnWidth = 16;
constexpr int kDirectoryFirstRow = 5;
constexpr int kDirectoryRows = 16;

bool IsValidDrive(char c) { return c != '\0' && kValidDrives.find(c) != std::string_view::npos; }

// The command queue of one visit to the menu.
using CommandQueue = std::vector<std::string>;

void Title(Frame& f, const std::string& title) {
  f.ChoiceQuestion = title;
  f.ClearScreen();
  f.ShowTitle();
}

// Positions the cursor at the start of a row.
void At(Frame& f, int row) {
  f.LibRow = row;
  f.LibColumn = 0;
  f.Locate();
  f.LibRow = 0;
}

void Line(Frame& f, std::string_view text) {
  f.Print(text);
  f.NextLine();
}

// Asks a question on the current line; the reply in capitals is LibText.
// F1 gives "@", F2 "*".
std::string Ask(Frame& f, std::string_view question) {
  f.Print(question);
  f.Print(" ");
  f.InputLine();
  f.AskCapitals();
  return f.LibText;
}

// The same, keeping the reply as typed (commands for the shell).
std::string AskAsTyped(Frame& f, std::string_view question) {
  f.Print(question);
  f.Print(" ");
  f.InputLine();
  return f.LibText;
}

void PressEnter(Frame& f) {
  f.Print("Press ENTER to continue : ");
  f.InputLine();
}

// A DOS error while the program itself carried out an operation.
void UnableToExecute(Frame& f, const RunTimeError& e) {
  f.NextLine();
  f.Bell();
  Line(f, ">>> Unable to execute requested command <<<");
  f.Print("    (" + std::string(e.what()) + ")");
  f.NextLine();
  f.NextLine();
  f.Print("Please retry the menu option selected. Press ENTER to continue :");
  f.InputLine();
}

// The host directory of a resolved drive entry ("B:", "C:\QM\"), confined
// to the drive's directory like every DOS name.
std::string HostDirectoryOf(const DriveMap& drives, const std::string& resolved) {
  std::string_view rest = resolved;
  char drive = 'C';
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  if (!IsValidDrive(drive)) throw RunTimeError(kErrBadFileName, resolved, "no such drive");
  // An entry with nothing or only backslashes after the drive is its top directory, which is
  // looked up without Resolve.
  if (rest.find_first_not_of("\\") == std::string_view::npos) return drives.DriveDirectory(drive);
  return drives.Resolve(resolved);
}

// Does not return. The batch is stored first; only then come the closing message, the shared
// bytes, the data file and the session item, and ProgramExit is thrown last. A caller's code after
// the call is therefore reached only when the call was not made.
[[noreturn]] void LeaveForDos(Frame& f, const CommandQueue& queue) {
  RunTrapped(
      &f.trap, [] { return std::string("writing the command batch NEXTCMD.BAT"); },
      [&] { WriteCommandBatch(f.lib, queue); });
  f.NextLine();
  Line(f, "... Exiting into operating system ...");
  f.lib.StoreSharedByte(Frame::SharedBase - 91, 7);
  f.lib.StoreSharedByte(Frame::SharedBase - 92, 0);
  f.lib.StoreSharedByte(Frame::SharedBase - 93, 0);
  f.files.CloseDataFile(0);
  f.lib.StoreItem(13, 0, "", 0);
  // An exception leaves the nested menu loops at once, which a return could not.
  throw ProgramExit{0};
}

// --- 1. directory review ---------------------------------------------------

void ListDirectory(Frame& f, const std::string& resolved) {
  const std::string dir = HostDirectoryOf(f.drives, resolved);
  FileEnv& env = f.drives.env();
  if (!env.IsDirectory(dir)) throw RunTimeError(kErrPathNotFound, resolved, "no such directory");
  std::vector<std::string> names;
  for (const std::string& entry : env.ListDirectory(dir))
    names.push_back(env.IsDirectory(dir + "/" + entry) ? entry + "\\" : entry);
  std::sort(names.begin(), names.end());
  const int perPage = kDirectoryColumns * kDirectoryRows;
  size_t shown = 0;
  // The do loop runs once even for an empty directory, so the heading with its count of 0 still
  // appears. The count includes subdirectories.
  do {
    f.LibRow = kDirectoryFirstRow;
    f.LibColumn = 0;
    f.Locate();
    f.ClearToEndOfScreen();
    At(f, 3);
    f.Print("Directory of " + resolved + "  (" + std::to_string(names.size()) + " File(s))");
    for (int k = 0; k < perPage && shown < names.size(); ++k, ++shown) {
      // Fills row by row: k = 7 lands in row 5 + 1 = 6 and column 2 * 16 = 32.
      f.LibRow = kDirectoryFirstRow + k / kDirectoryColumns;
      f.LibColumn = (k % kDirectoryColumns) * kDirectoryColumnWidth;
      f.Locate();
      // Cut to 15 characters, so a blank separates neighbouring columns.
      f.Print(names[shown].substr(0, kDirectoryColumnWidth - 1));
    }
    if (shown < names.size()) {
      At(f, kDirectoryFirstRow + kDirectoryRows + 1);
      f.Print("Press ENTER for more :");
      f.InputLine();
    }
  } while (shown < names.size());
}

void ReviewDirectory(Frame& f) {
  for (;;) {
    f.LibRow = 3;
    f.LibColumn = 0;
    f.Locate();
    f.ClearToEndOfScreen();
    // CheckDriveReply turns an unacceptable reply into an empty one, so a mistyped path goes back
    // to the menu just as ENTER alone does.
    const std::string reply = CheckDriveReply(Ask(f, "***** What drive/subdirectory do you want to review ?"));
    if (reply.empty()) return;
    try {
      ListDirectory(f, ResolveDriveEntry(reply));
    } catch (const RunTimeError& e) {
      UnableToExecute(f, e);
      return;
    }
    At(f, 23);
    f.Print("***** Press ENTER to continue (F2 to review another directory) :");
    f.InputLine();
    if (f.LibText != "*") return;
  }
}

// --- 2. FORMAT ---------------------------------------------------------------

void FormatDisk(Frame& f) {
  std::string drive = "A";
  for (;;) {
    At(f, 3);
    f.ClearToEndOfScreen();
    Line(f, "Put the new disk in drive " + drive + ". This disk should not be write protected.");
    Line(f, "Formatting a disk will completely erase its previous contents.");
    f.NextLine();
    f.Print("Press ENTER to continue (F1 to FORMAT using a different drive) :");
    f.InputLine();
    if (f.LibText != "@") break;
    f.NextLine();
    const std::string reply = Ask(f, "What is the DRIVE ?");
    // A reply that is not a valid drive letter leaves the earlier choice in place, and the loop
    // shows the instructions again for it.
    if (reply.size() == 1 && IsValidDrive(reply[0])) drive = reply;
  }
  // RunCommandBatch answers this line with a notice and does nothing to the drive.
  LeaveForDos(f, {"FORMAT " + ResolveDriveEntry(drive)});
}

// --- 3. floppy backup
// --------------------------------------------------------------

std::string AskDriveLetter(Frame& f, std::string_view question) {
  // Repeats until a valid letter is given; an empty reply or F1 counts as invalid and does not
  // lead back.
  for (;;) {
    const std::string reply = Ask(f, question);
    if (reply.size() == 1 && IsValidDrive(reply[0])) {
      const std::string resolved = ResolveDriveEntry(reply);
      if (resolved.size() == 2) return resolved;
    }
    f.InvalidEntry(0);
    f.NextLine();
  }
}

void BackupFloppy(Frame& f) {
  At(f, 3);
  Line(f,
       "This utility allows you to backup a disk in drive A to another disk "
       "in drive B.");
  Line(f, "The SOURCE disk is the disk you want to copy, and the DESTINATION disk");
  Line(f, "is the disk you will copy onto.");
  Line(f, std::string(79, '*'));
  f.Print("Do you want to use the default drives (A and B) for this BACKUP ? ");
  f.AskYesNo();
  std::string source = "A:", destination = "B:";
  if (f.LibText == "N") {
    f.NextLine();
    source = AskDriveLetter(f, "What is the SOURCE drive ?");
    f.NextLine();
    destination = AskDriveLetter(f, "What is the DESTINATION drive ?");
  }
  LeaveForDos(f, {"DISKCOPY " + source + " " + destination});
}

// --- 4. hard-disk backup and restore
// -------------------------------------------------

void BackupHardDisk(Frame& f) {
  At(f, 3);
  Line(f,
       "Note : This option does not function on all hard disks. It should "
       "normally");
  Line(f,
       "       be configured by you for best operation.  You can do this by "
       "choosing");
  Line(f, "       the option to 'Set up Hard Disk Backup routine'.");
  f.NextLine();
  int which = 0;
  for (;;) {
    const std::string reply = Ask(f, "Enter [1] to BACKUP,or [2] to RESTORE : ");
    if (reply.empty() || reply == "@") return;
    if (reply == "1" || reply == "2") {
      which = reply[0] - '0';
      break;
    }
    f.InvalidEntry(1);
    f.NextLine();
  }
  const std::string path = ConfigFilePath(f.drives.home(), 0);
  // The configuration is loaded anew on each use of this option and not kept between visits.
  const ConfigLoad load = ConfigFile::Load(f.drives.env(), path);
  if (load.state != ConfigState::kLoaded) {
    UnableToExecute(
        f, RunTimeError(kErrFileNotFound, path, load.why.empty() ? "the configuration holds no records" : load.why));
    return;
  }
  std::vector<std::string> commands;
  for (int n = 1; n <= 2; ++n) {
    const std::string command = which == 1 ? load.config.BackupCommand(n) : load.config.RestoreCommand(n);
    // Empty slots are left out, so the number chosen counts the list and not the slots: with only
    // slot 2 filled, choice 1 is that command.
    if (!command.empty()) commands.push_back(command);
  }
  const int chosen = ChooseFrom(f, "WHICH OF THE FOLLOWING DO YOU WANT TO USE", commands);
  // This also covers an empty list, for which no number is in range.
  if (chosen < 1 || chosen > static_cast<int>(commands.size())) return;
  const std::string command = commands[static_cast<size_t>(chosen) - 1];
  Title(f, which == 1 ? "BACKUP a Hard Disk" : "RESTORE a Hard Disk");
  At(f, 3);
  Line(f, "Preparing to execute : " + command);
  f.NextLine();
  PressEnter(f);
  LeaveForDos(f, {command});
}

// --- 5. miscellaneous commands
// -------------------------------------------------------

// A file name for rename and delete: at most 12 characters, one name with
// no path, no wildcard.  Empty: the user wants to go back.
std::string AskFileName(Frame& f, std::string_view question, bool* back) {
  for (;;) {
    const std::string reply = Ask(f, question);
    f.NextLine();
    *back = reply.empty() || reply == "@";
    // The empty string comes back together with *back set, so callers test back before they use
    // the name.
    if (*back) return {};
    if (reply.size() > kMaxFileName) {
      f.InvalidEntry(3);
      continue;
    }
    if (!IsValidDosNamePart(reply)) {
      f.InvalidEntry(0);
      continue;
    }
    return reply;
  }
}

void RenameFile(Frame& f) {
  At(f, 3);
  bool back = false;
  const std::string from = AskFileName(f, "What is the OLD file name ?", &back);
  if (back) return;
  const std::string to = AskFileName(f, "What is the NEW file name ?", &back);
  if (back) return;
  const std::string drive = CheckDriveReply(Ask(f, "What drive is file " + from + " currently located on ?"));
  f.NextLine();
  if (drive.empty()) return;
  try {
    const std::string dir = ResolveDriveEntry(drive);
    const std::string source = f.drives.Resolve(JoinDosPath(dir, from));
    const std::string target = f.drives.Resolve(JoinDosPath(dir, to));
    FileEnv& env = f.drives.env();
    if (!env.Exists(source) || env.IsDirectory(source))
      throw RunTimeError(kErrFileNotFound, JoinDosPath(dir, from), "no such file");
    // Replies are in capitals, so giving the same name twice is let through: it renames a host
    // file notes.txt to NOTES.TXT.
    if (env.Exists(target) && !EqualNoCase(from, to))
      throw RunTimeError(kErrFileAlreadyExists, JoinDosPath(dir, to), "a file of that name exists");
    // The directory comes from the resolved target but the name from the reply, because Resolve
    // may return an existing file's spelling.
    env.Rename(source, target.substr(0, target.rfind('/') + 1) + to);
  } catch (const RunTimeError& e) {
    UnableToExecute(f, e);
    return;
  }
  Line(f, "File renamed from " + from + " to " + to);
  f.NextLine();
  PressEnter(f);
}

// Finds the file before asking for confirmation, so the question is put only for a file that
// exists. Removal has its own try because it can still fail after the answer.
void DeleteFile(Frame& f) {
  At(f, 3);
  bool back = false;
  const std::string name = AskFileName(f, "What is the file name to DELETE ?", &back);
  if (back) return;
  const std::string drive = CheckDriveReply(Ask(f, "What drive is " + name + " on ?"));
  f.NextLine();
  if (drive.empty()) return;
  std::string host;
  try {
    const std::string dosName = JoinDosPath(ResolveDriveEntry(drive), name);
    host = f.drives.Resolve(dosName);
    if (!f.drives.env().Exists(host) || f.drives.env().IsDirectory(host))
      throw RunTimeError(kErrFileNotFound, dosName, "no such file");
  } catch (const RunTimeError& e) {
    UnableToExecute(f, e);
    return;
  }
  f.Print(name + " - Delete (Y/N) ? ");
  f.AskYesNo();
  f.NextLine();
  // Anything but Y keeps the file and still ends with the ENTER prompt.
  if (!f.LibText.empty() && f.LibText[0] == 'Y') {
    try {
      f.drives.env().Remove(host);
    } catch (const RunTimeError& e) {
      UnableToExecute(f, e);
      return;
    }
    Line(f, "*** File Deleted ***");
  }
  PressEnter(f);
}

// One part of a COPY pair: F1 ("@") starts the pair again, F2 ("*") ends
// the list.
enum class PairStep { kValue, kRedo, kFinished };

PairStep AskCopyName(Frame& f, std::string_view question, bool allowEmpty, std::string* value) {
  for (;;) {
    const std::string reply = Ask(f, question);
    f.NextLine();
    if (reply == "@") return PairStep::kRedo;
    // A reply of * alone is taken as F2, so copying everything has to be entered as *.* instead.
    if (reply == "*") return PairStep::kFinished;
    // An empty destination name is allowed because COPY then keeps the names of the source.
    if (reply.empty() && allowEmpty) {
      value->clear();
      return PairStep::kValue;
    }
    // Wildcards are the copy's own business; paths come from the drive
    // question.
    std::string plain = reply;
    // The check runs on a copy with each wildcard replaced by a letter, so *.GL1 is judged as
    // X.GL1, while the reply itself keeps its wildcards.
    for (char& c : plain)
      if (c == '*' || c == '?') c = 'X';
    if (!reply.empty() && reply.size() <= kMaxFileName && IsValidDosNamePart(plain)) {
      *value = reply;
      return PairStep::kValue;
    }
    f.InvalidEntry(0);
  }
}

PairStep AskCopyDrive(Frame& f, std::string_view question, std::string* value) {
  for (;;) {
    const std::string reply = Ask(f, question);
    f.NextLine();
    if (reply == "@") return PairStep::kRedo;
    if (reply == "*") return PairStep::kFinished;
    const std::string drive = CheckDriveReply(reply);
    // An invalid drive is asked for again here, unlike in RenameFile and DeleteFile, which then
    // give up.
    if (!drive.empty()) {
      *value = ResolveDriveEntry(drive);
      return PairStep::kValue;
    }
    f.InvalidEntry(0);
  }
}

void CopyFiles(Frame& f) {
  CommandQueue queue;
  At(f, 3);
  for (bool finished = false; !finished;) {
    Line(f, std::string(70, '-'));
    std::string sourceName, sourceDrive, targetName, targetDrive;
    PairStep step =
        AskCopyName(f, "What is the SOURCE file name (Enter F1 to redo, F2 when finished) ?", false, &sourceName);
    // Each question is asked only if the one before gave a value, so F1 or F2 at any point falls
    // through to the tests below.
    if (step == PairStep::kValue) step = AskCopyDrive(f, "What is the SOURCE drive ?", &sourceDrive);
    if (step == PairStep::kValue) step = AskCopyName(f, "What is the DESTINATION file name ?", true, &targetName);
    if (step == PairStep::kValue) step = AskCopyDrive(f, "What is the DESTINATION Drive ?", &targetDrive);
    if (step == PairStep::kFinished) finished = true;
    // F2 in the middle drops the unfinished pair but keeps those already queued. F1 starts the
    // pair again with empty strings, as they are declared inside the loop.
    if (step != PairStep::kValue) continue;
    queue.push_back("COPY " + JoinDosPath(sourceDrive, sourceName) + " " + JoinDosPath(targetDrive, targetName));
  }
  if (queue.empty()) return;
  f.NextLine();
  // The number is that of the queued pairs; one with wildcards can copy more files.
  f.Print("***** Preparing to copy " + std::to_string(queue.size()) + " file(s) - Enter 'Y' to begin :");
  f.AskYesNo();
  if (f.LibText == "Y") LeaveForDos(f, queue);
}

void CheckDisk(Frame& f) {
  At(f, 3);
  const std::string reply = CheckDriveReply(Ask(f, "What is the DRIVE ?"));
  if (reply.empty()) return;
  // PAUSE holds the figures on the screen until a key is pressed, before LOADER starts the suite
  // again.
  LeaveForDos(f, {"CHKDSK " + ResolveDriveEntry(reply), "PAUSE"});
}

void SendPrinterCodes(Frame& f) {
  At(f, 3);
  Line(f, "Note : You may send one or more codes to the printer.  If sending");
  // The 7 is the width of "Note : " above, so the second line starts under its words. The clamp
  // keeps a negative margin from turning into a huge size.
  f.Print(std::string(static_cast<size_t>(std::clamp(f.LeftMargin + 7, 0, 40)), ' '));
  Line(f, "multiple codes, separate them with a forward slash.");
  f.NextLine();
  std::string codes;
  for (;;) {
    const std::string reply = Ask(f, "What are the code numbers ? ");
    f.NextLine();
    if (reply.empty() || reply == "@") return;
    const std::optional<std::string> parsed = ParsePrinterCodes(reply);
    if (parsed) {
      codes = *parsed;
      break;
    }
    f.InvalidEntry(1);
  }
  std::string where;
  try {
    where = SendLineToPrinter(f.drives.env(), f.drives.home(), codes);
  } catch (const RunTimeError& e) {
    UnableToExecute(f, e);
    return;
  }
  Line(f, "The codes were sent to the printer (" + where + ").");
  f.NextLine();
  PressEnter(f);
}

void OtherCommands(Frame& f) {
  for (;;) {
    // Each round has a fresh queue: after a rejected list the user starts from nothing.
    CommandQueue queue;
    At(f, 3);
    f.ClearToEndOfScreen();
    for (;;) {
      Line(f, std::string(70, '-'));
      // Commands for the shell keep their case: Linux commands and file
      // names are case-sensitive.
      const std::string reply = AskAsTyped(f,
                                           "What command do you want to execute (F1 to redo, F2 "
                                           "when finished) ?");
      f.NextLine();
      if (reply == "*") break;
      if (reply == "@" || reply.find_first_not_of(' ') == std::string::npos) continue;
      queue.push_back(reply);
    }
    if (queue.empty()) return;
    f.ClearScreen();
    f.ShowTitle();
    At(f, 2);
    Line(f, "***** The following are the requested commands :");
    for (const std::string& command : queue) Line(f, "      " + command);
    f.NextLine();
    f.Print("***** Is the above list correct ? ");
    f.AskYesNo();
    f.NextLine();
    // With Y control does not come back, so the next question is reached only after the list was
    // rejected.
    if (f.LibText == "Y") LeaveForDos(f, queue);
    f.Print("Do you want to start over ? ");
    f.AskYesNo();
    if (f.LibText != "Y") return;
  }
}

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
    Title(f, kEntries[chosen - 1]);
    // The case numbers follow the order of kEntries, so a new entry needs a change in both places.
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

// Accepts one valid drive letter, or 2 to 30 characters with a backslash among them, and returns
// the reply unchanged; otherwise the result is empty. B, C:\QM and QM\DATA pass, while B: is
// refused for its missing backslash.
std::string CheckDriveReply(std::string_view reply) {
  if (reply.size() == 1) return IsValidDrive(reply[0]) ? std::string(reply) : std::string();
  if (reply.size() < 2 || reply.size() > kMaxPathReply || reply.find('\\') == std::string_view::npos) return {};
  if (reply[1] == ':' && !IsValidDrive(reply[0])) return {};
  // A colon is accepted only when one stands second, so AB:\X is refused.
  if (reply.find(':') != std::string_view::npos && reply[1] != ':') return {};
  return std::string(reply);
}

std::string ResolveDriveEntry(std::string_view entry) {
  if (entry.size() == 1) return std::string(1, entry[0]) + ":";
  std::string out(entry);
  if (out.back() != '\\' && out.back() != ':') out += '\\';
  return out;
}

// Takes the reply apart at each slash and turns every number into one byte: 27/69 gives the two
// bytes 27 and 69. One bad piece refuses the whole reply.
std::optional<std::string> ParsePrinterCodes(std::string_view reply) {
  std::string bytes;
  size_t start = 0;
  for (;;) {
    const size_t slash = reply.find('/', start);
    const std::string_view piece =
        reply.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const double v = Val(piece);
    // A blank piece, as in 27//69, is refused on its text, whatever Val makes of it. The range is
    // tested before the conversion to int, which is undefined for values that do not fit.
    if (piece.find_first_not_of(' ') == std::string_view::npos || v < 0 || v > 255 || v != static_cast<int>(v))
      return std::nullopt;
    bytes += static_cast<char>(static_cast<uint8_t>(v));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return bytes;
}

void DosCommandMenu(Frame& f) {
  static const char* const kEntries[] = {
      "Review a File DIRectory",
      "FORMAT a New Disk",
      "BACKUP a Floppy Disk",
      "BACKUP/RESTORE a Hard Disk",
      "Execute Miscellaneous DOS Commands",
  };
  // The menu comes back after an option that returns; those that queue commands leave through
  // LeaveForDos instead.
  for (;;) {
    f.ClearScreen();
    const int chosen = ChooseFrom(f, "WHAT DOS COMMAND DO YOU WANT TO EXECUTE", kEntries);
    if (chosen < 1 || chosen > static_cast<int>(std::size(kEntries))) return;
    Title(f, kEntries[chosen - 1]);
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

// The first option opens the menus above; the second has only its text and no function of its own.
ProgramDefinition DosUtilitiesDefinition() {
  ProgramDefinition program;
  program.name = "QLG4DOS";
  program.version = "4.00";
  program.family = ProgramFamily::kLater;
  program.options = {
      {"Execute DOS Commands", DosCommandMenu},
      {"Return to Program Menu", nullptr},
  };
  return program;
}

}  // namespace qm
