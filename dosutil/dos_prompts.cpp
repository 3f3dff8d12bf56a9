#include "dosutil/dos_prompts.h"

#include "dosutil/command_batch.h"
#include "dosutil/file_slots.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// The longest drive/path reply.
constexpr size_t kMaxPathReply = 30;

}  // namespace

bool IsValidDrive(char c) { return c != '\0' && kValidDrives.find(c) != std::string_view::npos; }

void StartScreen(Frame& f, const std::string& title) {
  f.ChoiceQuestion = title;
  f.ClearScreen();
  f.ShowTitle();
}

void PrintLine(Frame& f, std::string_view text) {
  f.Print(text);
  f.NextLine();
}

std::string AskInCapitals(Frame& f, std::string_view question) {
  f.Print(question);
  f.Print(" ");
  return f.AskYesNo().text;
}

// The same, keeping the reply as typed (commands for the shell).
std::string AskAsTyped(Frame& f, std::string_view question) {
  f.Print(question);
  f.Print(" ");
  return f.InputLine().text;
}

void PressEnter(Frame& f) {
  f.Print("Press ENTER to continue : ");
  f.InputLine();
}

// A DOS error while the program itself carried out an operation.
void UnableToExecute(Frame& f, const RunTimeError& e) {
  f.NextLine();
  f.Bell();
  PrintLine(f, ">>> Unable to execute requested command <<<");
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
  if (rest.find_first_not_of("\\") == std::string_view::npos) return drives.DriveDirectory(drive);
  return drives.Resolve(resolved);
}

[[noreturn]] void LeaveForDos(Frame& f, const CommandQueue& queue) {
  RunTrapped(
      &f.trap, [] { return std::string("writing the command batch NEXTCMD.BAT"); },
      [&] { WriteCommandBatch(f.lib, queue); });
  f.NextLine();
  PrintLine(f, "... Exiting into operating system ...");
  f.lib.StoreSharedByte(Frame::SharedBase - 91, 7);
  f.lib.StoreSharedByte(Frame::SharedBase - 92, 0);
  f.lib.StoreSharedByte(Frame::SharedBase - 93, 0);
  f.files.CloseDataFile(kAllFiles);
  f.lib.StoreItem(13, 0, "", 0);
  throw ProgramExit{0};
}

std::string CheckDriveReply(std::string_view reply) {
  if (reply.size() == 1) return IsValidDrive(reply[0]) ? std::string(reply) : std::string();
  if (reply.size() < 2 || reply.size() > kMaxPathReply || reply.find('\\') == std::string_view::npos) return {};
  if (reply[1] == ':' && !IsValidDrive(reply[0])) return {};
  if (reply.find(':') != std::string_view::npos && reply[1] != ':') return {};
  return std::string(reply);
}

std::string ResolveDriveEntry(std::string_view entry) {
  if (entry.size() == 1) return std::string(1, entry[0]) + ":";
  std::string out(entry);
  if (out.back() != '\\' && out.back() != ':') out += '\\';
  return out;
}

}  // namespace qm
