/*
 * Turns queued command lines into a batch file tied to one session by a checksum, then takes that
 * file back and carries it out. WriteCommandBatch stores the bytes and then their stamp;
 * TakeCommandBatch compares the two, removes the file, clears the stamp and returns the decoded
 * lines for RunCommandBatch. The runner does COPY and CHKDSK itself through the DriveMap and its
 * FileEnv, and leaves verbs it does not know to the host's shell. A RunTimeError raised by one
 * command is shown through BatchHost, and the next line still runs.
 */
#include "dosutil/command_batch.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cstdio>

#include "qmlib/os/crc32.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/library.h"
#include "qmlib/services/session.h"

namespace qm {
namespace {

constexpr std::string_view kFirstLine = "QM";
constexpr std::string_view kLastLine = "LOADER";
constexpr uint8_t kEndOfFile = 26;

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// Splits on spaces alone, without quoting, so a path with a space becomes two words and COPY
// refuses the line. A line of spaces gives an empty vector.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// A DOS name split into its directory part ("A:", "C:\QM\DATA\", "") and
// its file-name part ("*.GL1", "").
struct DosSplit {
  std::string directory;
  std::string name;
};

// The separator stays with the directory, so that HostDirectory can see the drive: "C:\QM\*.GL6"
// gives "C:\QM\" and "*.GL6", and "A:" gives "A:" and "".
DosSplit Split(std::string_view dosName) {
  const size_t cut = dosName.find_last_of("\\:/");
  if (cut == std::string_view::npos) return {"", std::string(dosName)};
  return {std::string(dosName.substr(0, cut + 1)), std::string(dosName.substr(cut + 1))};
}

// The host directory of a DOS directory part; "" and "X:" are the drive's
// own directory (the current drive for "").
std::string HostDirectory(const DriveMap& drives, std::string_view directory, char currentDrive) {
  char drive = currentDrive;
  std::string_view rest = directory;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  if (rest.find_first_not_of("\\/") == std::string_view::npos) return drives.DriveDirectory(drive);
  return drives.Resolve(std::string(1, drive) + ":" + std::string(rest));
}

// A DOS name with its drive: the current drive when it names none.
std::string WithDrive(const std::string& name, char currentDrive) {
  return name.size() >= 2 && name[1] == ':' ? name : std::string(1, currentDrive) + ":" + name;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::vector<uint8_t> ReadWhole(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  // A short read means the file shrank after Size(); throwing keeps a partly filled buffer from
  // being copied or checked.
  if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
    throw RunTimeError(kErrDeviceIO, path, "the file changed while it was read");
  return bytes;
}

// The early returns inside the try block show their own zero count; a RunTimeError instead falls
// through to the count at the end, which tells how many files were copied before it.
void Copy(std::string_view line, const std::vector<std::string>& words, const DriveMap& drives, char currentDrive,
          BatchHost& host) {
  if (words.size() != 3) {
    host.Show("Required parameter missing - COPY needs a source and a destination: " + std::string(line));
    return;
  }
  FileEnv& env = drives.env();
  int copied = 0;
  try {
    const DosSplit source = Split(words[1]);
    const std::string sourceDir = HostDirectory(drives, source.directory, currentDrive);
    std::vector<std::string> names;
    if (HasWildcard(source.name)) {
      for (const std::string& entry : env.ListDirectory(sourceDir))
        if (MatchesDosPattern(source.name, entry) && !env.IsDirectory(sourceDir + "/" + entry)) names.push_back(entry);
    } else if (!source.name.empty()) {
      // The name is cut from the resolved path to keep the host's spelling: A:NOTES.TXT can yield
      // notes.txt.
      const std::string found = drives.Resolve(WithDrive(words[1], currentDrive));
      if (env.Exists(found) && !env.IsDirectory(found)) names.push_back(found.substr(found.rfind('/') + 1));
    }
    if (names.empty()) {
      host.Show("File not found - " + words[1]);
      host.Show("        0 file(s) copied");
      return;
    }
    // The destination: a directory takes the source names; so does an
    // empty name or a pattern, which shapes them.
    DosSplit target = Split(words[2]);
    std::string targetDir;
    std::string pattern = target.name;
    // A literal destination may be a directory or a file. If it is a directory, emptying the
    // pattern keeps the source names; if not, the name stays as the pattern, and ApplyDosPattern
    // turns notes.txt into MEMO.TXT for the pattern MEMO.TXT.
    if (!target.name.empty() && !HasWildcard(target.name)) {
      const std::string whole = drives.Resolve(WithDrive(words[2], currentDrive));
      if (env.IsDirectory(whole)) {
        targetDir = whole;
        pattern.clear();
      }
    }
    if (targetDir.empty()) targetDir = HostDirectory(drives, target.directory, currentDrive);
    if (!env.IsDirectory(targetDir)) {
      host.Show("Invalid directory - " + words[2]);
      host.Show("        0 file(s) copied");
      return;
    }
    // With one literal name each copy would replace the one before it, so such a name takes a
    // single source only.
    if (names.size() > 1 && !pattern.empty() && !HasWildcard(pattern)) {
      host.Show("Cannot copy several files onto one file - " + words[2]);
      host.Show("        0 file(s) copied");
      return;
    }
    for (const std::string& name : names) {
      const std::string newName = pattern.empty() ? name : ApplyDosPattern(pattern, name);
      if (!IsValidDosNamePart(newName)) {
        host.Show("Invalid file name - " + newName);
        continue;
      }
      std::string to = targetDir + "/" + newName;
      // An existing file of that name in any case is the one replaced.
      for (const std::string& entry : env.ListDirectory(targetDir))
        if (EqualNoCase(entry, newName)) to = targetDir + "/" + entry;
      const std::string from = sourceDir + "/" + name;
      // Compared in canonical form after the case-blind lookup, so two spellings of one file, such
      // as NOTES.TXT and notes.txt, are caught.
      if (env.Canonical(from) == env.Canonical(to)) {
        host.Show("File cannot be copied onto itself - " + name);
        continue;
      }
      host.Show(name);
      // The source is read in full before the write starts, so a failed read leaves the target as
      // it was; it also ends the loop, and later names are not tried.
      WriteFileAtomically(env, to, ReadWhole(env, from));
      ++copied;
    }
  } catch (const RunTimeError& e) {
    host.Show(std::string("COPY failed: ") + e.what());
  }
  char count[64];
  std::snprintf(count, sizeof count, "%9d file(s) copied", copied);
  host.Show(count);
}

std::string Bytes(unsigned long long n, std::string_view what) {
  char text[96];
  std::snprintf(text, sizeof text, "%14llu bytes %.*s", n, static_cast<int>(what.size()), what.data());
  return text;
}

struct DiskUse {
  unsigned long long bytes = 0;
  int files = 0;
  int directories = 0;
};

// The files under `dir` and in every directory below it, as CHKDSK counts a
// whole disk (the data files lie in a directory of the drive, not at its
// root).  Links are not followed, so no walk leaves the drive's directory or
// goes round in a loop.
DiskUse CountFilesBelow(FileEnv& env, const std::string& dir) {
  DiskUse use;
  // A stack in place of recursion; the order is free because only totals are kept. The starting
  // directory is not counted, and a RunTimeError from a listing goes up to CheckDisk, which shows
  // a failure in place of partial totals.
  std::vector<std::string> pending{dir};
  while (!pending.empty()) {
    const std::string at = pending.back();
    pending.pop_back();
    for (const std::string& entry : env.ListDirectory(at)) {
      const std::string path = at + "/" + entry;
      if (env.EntryAt(path) == FileEnv::Entry::kLink) continue;
      if (env.IsDirectory(path)) {
        ++use.directories;
        pending.push_back(path);
        continue;
      }
      try {
        use.bytes += env.Open(path, OpenMode::kReadOnly)->Size();
        ++use.files;
      } catch (const RunTimeError&) {
        // A file that cannot be opened is not counted.
      }
    }
  }
  return use;
}

// The file totals cover the drive's directory alone, while statvfs describes the whole host file
// system that holds it, so the figures need not add up. Without a drive word the current drive is
// examined.
void CheckDisk(const std::vector<std::string>& words, const DriveMap& drives, char currentDrive, BatchHost& host) {
  try {
    const std::string dosDrive = words.size() > 1 ? words[1] : std::string(1, currentDrive) + ":";
    const std::string dir = HostDirectory(drives, dosDrive, currentDrive);
    const DiskUse use = CountFilesBelow(drives.env(), dir);
    struct statvfs fs {};
    if (::statvfs(dir.c_str(), &fs) != 0) {
      host.Show("Invalid drive - " + dosDrive + " (" + dir + " cannot be examined)");
      return;
    }
    host.Show("Drive " + dosDrive + " is the directory " + dir);
    // Block counts are in units of f_frsize; casting first forms the product in unsigned long
    // long: 1000 blocks of 4096 give 4096000 bytes.
    host.Show(Bytes(static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize, "total disk space"));
    char directories[48];
    std::snprintf(directories, sizeof directories, "%14d directories", use.directories);
    host.Show(directories);
    host.Show(Bytes(use.bytes, "in " + std::to_string(use.files) + " user files"));
    host.Show(Bytes(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize, "available on disk"));
  } catch (const RunTimeError& e) {
    host.Show(std::string("CHKDSK failed: ") + e.what());
  }
}

}  // namespace

// For PAUSE alone this gives 20 bytes: 4 for QM, 7 for PAUSE, 8 for LOADER and the closing one. An
// empty queue still gives a batch that decodes.
std::vector<uint8_t> EncodeCommandBatch(std::span<const std::string> queued) {
  std::vector<uint8_t> bytes;
  auto line = [&bytes](std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(13);
    bytes.push_back(10);
  };
  line(kFirstLine);
  for (const std::string& q : queued) line(q);
  line(kLastLine);
  bytes.push_back(kEndOfFile);
  return bytes;
}

// The final 26 is checked first and then left out of the loop, so another 26 further in is an
// error. `why` may be null and is written only on failure, which lets TakeCommandBatch pass on an
// empty reason as success.
std::optional<std::vector<std::string>> DecodeCommandBatch(std::span<const uint8_t> bytes, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<std::vector<std::string>> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (bytes.empty() || bytes.back() != kEndOfFile) return fail("it does not end with the end-of-file byte 26");
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b == 13) {
      if (i + 2 >= bytes.size() || bytes[i + 1] != 10) return fail("a line does not end with the bytes 13 and 10");
      lines.push_back(current);
      current.clear();
      ++i;
    } else if (b == 10 || b == kEndOfFile || b == 0) {
      return fail("it holds a byte no command line may hold");
    } else {
      current += static_cast<char>(b);
    }
  }
  if (!current.empty()) return fail("its last line is not ended");
  if (lines.size() < 2 || lines.front() != kFirstLine || lines.back() != kLastLine)
    return fail("it does not begin with QM and end with LOADER");
  return lines;
}

// Only a capital .SES with something before it is cut off; S7.TMP would give S7.TMP.NEXTCMD.BAT.
std::string CommandBatchPath(const std::string& sessionPath) {
  std::string stem = sessionPath;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".SES") == 0) stem.resize(stem.size() - 4);
  return stem + "." + std::string(kCommandBatchName);
}

// Padding to eight digits gives each checksum one spelling, so stamps compare as strings. The text
// is never empty, which leaves "" to mean no batch.
std::string CommandBatchStamp(std::span<const uint8_t> bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", Crc32(bytes.data(), bytes.size()));
  return text;
}

// Each check runs only while `why` is empty, so the first failure gives the message, unless the
// removal fails too. The lines are returned after the file is gone and the session saved, so a
// program stopped in mid-batch does not find it again.
std::optional<std::vector<std::string>> TakeCommandBatch(FileEnv& env, Session& session, std::string* problem) {
  const std::string path = CommandBatchPath(session.path());
  const std::string stamp = session.ItemText(kCommandBatchItem);
  std::optional<std::vector<std::string>> lines;
  std::string why;
  if (!env.Exists(path)) {
    // No file and no stamp is the ordinary case: the session is not saved, and *problem keeps what
    // the caller had in it.
    if (stamp.empty()) return std::nullopt;
    why = "the command batch " + path + " of this session is missing";
  } else {
    std::vector<uint8_t> bytes;
    try {
      if (env.IsDirectory(path)) throw RunTimeError(kErrBadFileName, path, "a directory");
      bytes = ReadWhole(env, path);
    } catch (const RunTimeError& e) {
      why = std::string("the command batch cannot be read: ") + e.what();
    }
    if (why.empty() && (stamp.empty() || CommandBatchStamp(bytes) != stamp))
      why = "the command batch " + path + " is not the one this session wrote; it was not run";
    if (why.empty()) {
      lines = DecodeCommandBatch(bytes, &why);
      if (!lines) why = "the command batch " + path + " is damaged (" + why + "); it was not run";
    }
    try {
      // A refused file goes too, so it does not come up again. A directory of that name stays; it
      // was already refused above.
      if (!env.IsDirectory(path)) env.Remove(path);
    } catch (const RunTimeError& e) {
      // A batch that cannot be removed is not run: it could run twice.
      why = std::string("the command batch cannot be removed: ") + e.what();
      lines.reset();
    }
  }
  session.SetItem(kCommandBatchItem, 0, "", 0);
  session.Save(env);
  if (problem != nullptr) *problem = why;
  return lines;
}

void WriteCommandBatch(Library& lib, std::span<const std::string> queued) {
  const std::vector<uint8_t> bytes = EncodeCommandBatch(queued);
  // Cleared before the file is replaced: if the write throws, an earlier batch still on disk no
  // longer matches the session and is not run.
  lib.StoreItem(kCommandBatchItem, 0, "", 0);
  WriteFileAtomically(lib.env(), CommandBatchPath(lib.session().path()), bytes);
  lib.StoreItem(kCommandBatchItem, 0, CommandBatchStamp(bytes), 0);
}

BatchOutcome RunCommandBatch(std::span<const std::string> lines, const DriveMap& drives, char currentDrive,
                             BatchHost& host) {
  BatchOutcome outcome;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (k == 0 && line == kFirstLine) continue;  // the session is still in place
    // LOADER counts as a marker only on the last line and QM only on the first; elsewhere they go
    // to the shell.
    if (k + 1 == lines.size() && line == kLastLine) {
      outcome.restartSuite = true;
      break;
    }
    // Dropping blank lines also guarantees that Words gives at least one word for front().
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    host.Show("> " + line);
    const std::vector<std::string> words = Words(line);
    const std::string verb = UpperText(words.front());
    if (verb == "COPY") {
      Copy(line, words, drives, currentDrive, host);
    } else if (verb == "CHKDSK") {
      CheckDisk(words, drives, currentDrive, host);
    } else if (verb == "PAUSE") {
      host.Show("Press any key to continue . . .");
      host.WaitForKey();
    } else if (verb == "FORMAT" || verb == "DISKCOPY") {
      host.Show(verb +
                " has no meaning here: the drives are directories of "
                "this system, not disks.");
      host.Show("Nothing was done.");
    } else {
      std::string directory;
      try {
        directory = drives.DriveDirectory(currentDrive);
        // The shell needs this directory to start in, and it may not exist yet. If it cannot be
        // made, this line alone is given up.
        drives.env().MakeDirectories(directory);
      } catch (const RunTimeError& e) {
        host.Show(std::string("The command cannot run: ") + e.what());
        continue;
      }
      const int status = host.RunShell(line, directory);
      if (status < 0)
        host.Show("The command could not be started.");
      else if (status != 0)
        host.Show("The command ended with exit status " + std::to_string(status) + ".");
    }
  }
  return outcome;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  // Iterative matching with backtracking to the last "*".
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the last star takes one more character and matching restarts behind it: in *.GL1
  // against cab0387.gl1 it grows until it covers cab0387. Retrying an earlier star could not find
  // more.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "*.*" matches names without an extension too, as under DOS.
  if (p + 2 == pattern.size() && pattern.substr(p) == ".*") return true;
  if (p + 1 == pattern.size() && pattern[p] == '.') return true;
  return p == pattern.size();
}

// With N*.* and CAB0387.GL1 the N replaces C, the star takes AB0387 from place 1 on, and the
// result is NAB0387.GL1. Wildcards past the source's end add nothing. An empty extension gets no
// dot, so a lone * drops the source's extension.
std::string ApplyDosPattern(std::string_view pattern, std::string_view source) {
  auto part = [](std::string_view pat, std::string_view src) {
    std::string out;
    for (size_t i = 0; i < pat.size(); ++i) {
      if (pat[i] == '*') {
        if (i < src.size()) out += src.substr(i);
        break;
      }
      if (pat[i] == '?') {
        if (i < src.size()) out += src[i];
      } else {
        out += pat[i];
      }
    }
    return out;
  };
  const size_t pd = pattern.find('.');
  const size_t sd = source.rfind('.');
  const std::string_view patStem = pattern.substr(0, pd);
  const std::string_view srcStem = source.substr(0, sd);
  const std::string_view patExt = pd == std::string_view::npos ? std::string_view() : pattern.substr(pd + 1);
  const std::string_view srcExt = sd == std::string_view::npos ? std::string_view() : source.substr(sd + 1);
  std::string out = part(patStem, srcStem);
  const std::string ext = part(patExt, srcExt);
  if (!ext.empty()) out += "." + ext;
  return out;
}

}  // namespace qm
