#include "dosutil/dos_commands.h"

#include "dosutil/dos_prompts.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// A file name for rename and delete: at most 12 characters, one DOS name
// (8.3, the characters DOS allows) with no path, no wildcard.  Empty: the
// user wants to go back.
std::string AskFileName(Frame& f, std::string_view question, bool* back) {
  for (;;) {
    const std::string reply = AskInCapitals(f, question);
    f.NextLine();
    *back = reply.empty() || reply == "@";
    if (*back) return {};
    if (reply.size() > kMaxFileName) {
      f.InvalidEntry(3);
      continue;
    }
    if (!IsValidDosFileName(reply)) {
      f.InvalidEntry(0);
      continue;
    }
    return reply;
  }
}

}  // namespace

void RenameFile(Frame& f) {
  f.LocateAt(3, 0);
  bool back = false;
  const std::string from = AskFileName(f, "What is the OLD file name ?", &back);
  if (back) return;
  const std::string to = AskFileName(f, "What is the NEW file name ?", &back);
  if (back) return;
  const std::string drive = CheckDriveReply(AskInCapitals(f, "What drive is file " + from + " currently located on ?"));
  f.NextLine();
  if (drive.empty()) return;
  try {
    const std::string dir = ResolveDriveEntry(drive);
    const std::string source = f.drives.Resolve(JoinDosPath(dir, from));
    const std::string target = f.drives.Resolve(JoinDosPath(dir, to));
    FileEnv& env = f.drives.env();
    if (!env.Exists(source) || env.IsDirectory(source))
      throw RunTimeError(kErrFileNotFound, JoinDosPath(dir, from), "no such file");
    if (env.Exists(target) && !EqualNoCase(from, to))
      throw RunTimeError(kErrFileAlreadyExists, JoinDosPath(dir, to), "a file of that name exists");
    env.Rename(source, target.substr(0, target.rfind('/') + 1) + to);
  } catch (const RunTimeError& e) {
    UnableToExecute(f, e);
    return;
  }
  PrintLine(f, "File renamed from " + from + " to " + to);
  f.NextLine();
  PressEnter(f);
}

void DeleteFile(Frame& f) {
  f.LocateAt(3, 0);
  bool back = false;
  const std::string name = AskFileName(f, "What is the file name to DELETE ?", &back);
  if (back) return;
  const std::string drive = CheckDriveReply(AskInCapitals(f, "What drive is " + name + " on ?"));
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
  const Reply answer = f.AskYesNo();
  f.NextLine();
  if (!answer.empty() && answer.text[0] == 'Y') {
    try {
      f.drives.env().Remove(host);
    } catch (const RunTimeError& e) {
      UnableToExecute(f, e);
      return;
    }
    PrintLine(f, "*** File Deleted ***");
  }
  PressEnter(f);
}

// One part of a COPY pair: F1 ("@") starts the pair again, F2 ("*") ends

}  // namespace qm
