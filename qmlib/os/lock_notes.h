// Who holds a file lock: notes the workstations keep beside their session
// files, so that a refused lock can name its holder.
//
// A lock itself says nothing about its holder.  So while a process of a
// workstation holds a file lock of any mode, it keeps a note in the session
// directory, `L<pid>-<n>.LCK` (n tells apart the record-file layers of one
// process), rewritten whole (renamed into place) whenever
// what it holds changes and removed when it holds nothing:
//
//   line 1   the workstation's user number
//   line 2   the program (QLG422)
//   line 3   what it is doing ("posting the batch of RT"), may be empty
//   then     one line per file held: HH:MM (when it took the lock), a tab,
//            the file's host path
//
// A workstation refused a lock looks through the other notes for the file's
// host path.  A note whose process has ended (it was killed, or the machine
// lost power in the middle) is ignored and removed by whoever finds it.
// The process numbers make sense among the workstations that share the
// session directory, as the session files' own clean-up assumes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "qmlib/os/file_env.h"

namespace qm {

class LockNotes {
 public:
  LockNotes(FileEnv& env, std::string directory, int user, std::string program);
  // The note goes with its keeper (and with the process, however it exits).
  ~LockNotes();
  LockNotes(const LockNotes&) = delete;
  LockNotes& operator=(const LockNotes&) = delete;

  // Notes of this process's workstation, kept in the directory of the
  // session file (QM_SESSION) under the program's own name; nullptr when
  // there is no session.
  static std::unique_ptr<LockNotes> ForSession(FileEnv& env, int user);

  // What the program does from now on ("" when nothing in particular).
  void SetActivity(std::string activity);
  // A file lock on `hostPath` taken (again) or let go; taken twice, it is
  // held until let go twice.
  void Held(const std::string& hostPath);
  void Released(const std::string& hostPath);

  // The holder of a lock on `hostPath` other than this process, as the
  // refusal names it: "in use at workstation 3 (QLG422, posting the batch
  // of RT, since 10:42)"; "" when no live note names the file.
  std::string HolderOf(const std::string& hostPath);

  const std::string& NotePath() const { return notePath_; }

 private:
  struct HeldFile {
    int times = 0;
    std::string since;  // HH:MM
  };
  void Write();

  FileEnv& env_;
  std::string directory_;
  std::string notePath_;
  int user_;
  std::string program_;
  std::string activity_;
  std::map<std::string, HeldFile> held_;
};

}  // namespace qm
