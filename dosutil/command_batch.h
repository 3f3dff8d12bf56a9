// NEXTCMD.BAT, the command batch the DOS utilities leave behind, and the
// runner that carries it out when the program has ended.
//
// The file, byte by byte: the line "QM", the queued command lines, the line
// "LOADER", each line ended by the bytes 13 and 10, then one byte 26.  Under
// DOS the batch that started the suite runs it: "QM" installs the library
// again, the commands run, and "LOADER" starts the suite's menu again.
//
// Here the loader QM plays that batch.  The file belongs to one session: it
// lies beside the session file (S<pid>.SES -> S<pid>.NEXTCMD.BAT), and the
// session item kCommandBatchItem holds the CRC-32 of exactly the bytes the
// DOS utilities wrote.  QM runs a batch only when the item names its bytes,
// so a file that anyone else put there, or one changed since, is never run.
// The file and the item are removed before the first command runs, so a
// batch runs at most once.
//
// What each line does on Linux (RunCommandBatch):
//   COPY SOURCE DESTINATION   copies files on the mapped drives (wildcards *
//                             and ? in the source name; a destination that
//                             is a directory, or whose name is empty or a
//                             pattern, takes the names from the source)
//   CHKDSK D:                 the free space of the drive's directory and
//                             the files in it and in every directory below
//   PAUSE                     waits for a key
//   FORMAT, DISKCOPY          said plainly to have no meaning here
//   anything else             the user's own command (a configured backup or
//                             restore command, an "other command"), run with
//                             /bin/sh as it stands, as the user, in the
//                             directory of the current drive
// "QM" as the first line and "LOADER" as the last start the suite again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_env.h"
#include "qmlib/services/items.h"

namespace qm {
class Library;
class Session;
}  // namespace qm

namespace qm {

inline constexpr std::string_view kCommandBatchName = "NEXTCMD.BAT";
// The session item that vouches for this session's batch: the CRC-32 of its
// bytes as eight hexadecimal digits, "" when there is none.
constexpr int kCommandBatchItem = items::kCommandBatchStamp;

// The bytes of NEXTCMD.BAT for the queued command lines (without "QM" and
// "LOADER", which are added).
std::vector<uint8_t> EncodeCommandBatch(std::span<const std::string> queued);

// Every line of a command batch, "QM" and "LOADER" included.  nullopt, and
// the reason in *why, when the bytes are not a complete batch.
std::optional<std::vector<std::string>> DecodeCommandBatch(std::span<const uint8_t> bytes, std::string* why);

// Where the batch of the session saved at `sessionPath` lies.
std::string CommandBatchPath(const std::string& sessionPath);

// The CRC-32 of the bytes as the session item stores it.
std::string CommandBatchStamp(std::span<const uint8_t> bytes);

// Takes this session's batch: reads it, checks it against the session's
// stamp, removes the file and clears the stamp (the session saved), and
// returns its lines.  nullopt when there is none; *problem (when not null)
// then says why a file that was there is not run (it is removed too).
std::optional<std::vector<std::string>> TakeCommandBatch(FileEnv& env, Session& session, std::string* problem);

// Writes the batch of `queued` for the session and stamps the session with
// it (the session is saved with the library's next save).  A failure is a
// RunTimeError with no stamp set.
void WriteCommandBatch(Library& lib, std::span<const std::string> queued);

// What the runner needs from its surroundings, so that tests can stand in.
class BatchHost {
 public:
  virtual ~BatchHost() = default;
  // One line of what the batch shows.
  virtual void Show(std::string_view line) = 0;
  // Waits for a key (PAUSE).
  virtual void WaitForKey() = 0;
  // Runs a command line with /bin/sh in `directory`; returns its exit status
  // (or 128 + the signal that ended it, -1 when it could not be started).
  virtual int RunShell(const std::string& command, const std::string& directory) = 0;
};

struct BatchOutcome {
  bool restartSuite = false;  // the batch ended with "LOADER"
};

// Carries out the lines of a batch (DecodeCommandBatch) on the mapped drives;
// `currentDrive` is the drive whose directory the user's own commands run
// in.  Failures of one line are shown and the batch goes on, as DOS does.
BatchOutcome RunCommandBatch(std::span<const std::string> lines, const DriveMap& drives, char currentDrive,
                             BatchHost& host);

// DOS wildcard matching of a file name, without regard to case: "*" any
// run of characters, "?" any one character.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The destination name of a copy of `source` under the DOS pattern `pattern`
// ("*.BAK" -> the source's stem with BAK): in each of the stem and the
// extension "*" takes the rest of the source's part and "?" its character at
// that place.
std::string ApplyDosPattern(std::string_view pattern, std::string_view source);

}  // namespace qm
