// Changes to several record files made safe against a crash at any point.
//
// A group of changes (a number of posted batch lines, say) is collected as
// whole records as they will be (after-images) with what they were before
// (before-images), and then:
//   1. the group is appended to the intent log with a checksum and made
//      durable (fdatasync);
//   2. the records are written to their files, under the record locks the
//      group took, and the files are made durable;
//   3. the group is marked done in the log.
// A crash before 1 completes leaves a torn or bad group, which is discarded:
// nothing of it reached the data files.  A crash after 1 leaves a group not
// marked done; Recover(), run before anything else when the program next
// opens the work, writes its after-images again.  Writing an after-image is
// idempotent, so a crash during recovery is safe too.  A record that holds
// neither its before- nor its after-image in shared operation was changed by
// another workstation since; recovery leaves it alone and says so.
//
// Log file: groups one after another, each
//   "QMTX" | uint32 size | uint32 state (0 pending, "DONE" done) |
//   uint32 entries | entries | uint32 CRC-32 of all but the state field
// and each entry
//   uint8 name length | DOS file name | uint16 record length | uint32 record |
//   before-image | after-image
// An entry with an empty name is a marker: `record` is a number the work
// wants to remember with the group (the batch posting notes the lines whose
// payroll and payables part is applied).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/record_file.h"

namespace qm {

class RecordTransaction {
 public:
  // The log is `logName` in the DOS directory `logPath`.
  RecordTransaction(RecordFiles& files, std::string logPath, std::string logName);
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;

  struct Recovery {
    int groupsApplied = 0;     // groups written again
    int groupsDiscarded = 0;   // torn or damaged groups at the end of the log
    int recordsLeft = 0;       // records changed by another workstation since
    std::vector<int> markers;  // the markers of every complete group, in order
  };
  // Applies every complete group not marked done, using file number
  // `spareFile` (closed again).  No log: nothing to do.
  Recovery Recover(int spareFile);

  // Record r of the open file f as this group sees it: its own change, else
  // read from the file now (in shared operation under the record lock,
  // held until the group is written, when `lock` is true).  The bytes may
  // be changed in place; Changed() has them written with the group.
  uint8_t* Record(int f, int r, bool lock = true);
  // Record r of file f for reading only: the group's own change, else the
  // file's record (valid until the next read of file f).  Takes no lock and
  // keeps nothing, so scanning a file costs no memory.
  const uint8_t* Peek(int f, int r);
  void Changed(int f, int r);
  // Records of file f, counting those the group appends.
  int RecordCount(int f);
  // Puts file f in lock mode `mode` for the group and back to `after` once
  // the group is written.
  void HoldFileLock(int f, int mode, int after);
  void AddMarker(int value);
  bool Empty() const { return entries_.empty() && markers_.empty(); }
  // Steps 1-3 above.  Once a commit has failed, later ones write nothing.
  void Commit();
  // The work is complete: the log is removed.
  void Finish();
  // Changed records in the group (to decide when to commit).
  size_t Changes() const { return changes_; }

 private:
  // Images live in chunks that are kept from group to group, so pointers
  // handed out stay valid until the commit and a group allocates nothing
  // once the first has run.
  struct Entry {
    int f;
    int r;
    uint32_t length;
    uint8_t* before;  // nullptr for a record the group appends
    uint8_t* after;
    bool changed = false;
    bool locked = false;
  };
  uint8_t* Allocate(size_t n);
  void Encode();
  void CommitGroup();
  std::string LogHostPath() const;
  void ApplyEntries();

  RecordFiles& files_;
  std::string logPath_;
  std::string logName_;
  std::unique_ptr<File> log_;
  uint64_t logEnd_ = 0;
  std::vector<Entry> entries_;
  std::unordered_map<uint64_t, size_t> index_;
  std::vector<int> markers_;
  std::unordered_map<int, int> highestChanged_;  // file -> highest changed record
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  size_t chunk_ = 0;      // the chunk in use
  size_t chunkUsed_ = 0;  // bytes used in it
  std::vector<uint8_t> encoded_;
  std::vector<std::pair<int, int>> fileLocks_;  // (file, mode after)
  size_t changes_ = 0;
  bool failed_ = false;
};

}  // namespace qm
