// The record-file layer: files of fixed-length records numbered from 1.
//
// A program holds up to 14 open data files by number.  For each the layer
// knows the record length, how many records are in use, the record last
// read or written, the highest record it appended and the lock mode, and
// keeps one record buffer that reads fill and writes store.
//
// Record counts: a file of records shorter than 128 bytes ends with an
// end-marker record whose first two bytes are 253, 253; the marker is not
// counted.  A file of 128-byte records has no marker; its count is its
// length / 128.  A partial last record is never counted.
//
// Sharing (share mode > 0): every file is opened for shared reading and
// writing, file and record locks are real (lock_protocol.h), and the count
// of a file held in a mode others may extend (below LockMode::kAppend)
// follows what other workstations append: it is marked stale by every read and taken again from the file itself the
// next time anyone asks for it or a write might extend the file.  That keeps a read to one system call while the count
// anyone sees is never older than the last read.  Counts only grow between workstations (nobody shrinks a shared file),
// so a write inside the known count needs no refresh.
//
// Writes go straight to the file, with no write-behind buffering, and are
// read back into the buffer.  In single-user operation, where nobody else
// writes the files, reads come from the file's shared mapping and cost no
// system call; shared files are always read from the file itself.  Extending a short-record file writes the
// record and the moved end marker in one write.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/lock_notes.h"
#include "qmlib/os/lock_protocol.h"
#include "records/error_trap.h"

namespace qm {

constexpr uint8_t kEndMarkerByte = 253;
constexpr int kMaxDataFiles = 14;

class RecordFiles {
 public:
  RecordFiles(const DriveMap& drives, int shareMode);
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  int ShareMode() const { return shareMode_; }
  FileEnv& env() const { return drives_.env(); }
  // Set once at start-up, before any file is opened.
  void SetShareMode(int shareMode) { shareMode_ = shareMode; }
  // With a trap installed, every failing operation below asks it: retry
  // repeats the operation, skip goes on without it (its record or file left
  // as it was), abandon throws AbandonWork.  Without one, errors propagate.
  void SetErrorTrap(ErrorTrap* trap) { trap_ = trap; }
  // How long a refused lock is asked again before the refusal goes to the
  // error trap (or is thrown): a lock another workstation holds only while
  // it updates a file or record is waited out.
  void SetLockPatience(std::chrono::milliseconds patience) { lockPatience_ = patience; }
  // What the program is doing, for the note that names this workstation to
  // another one refused a file lock it holds (lock_notes.h).
  void SetActivity(std::string activity);
  ErrorTrap* errorTrap() const { return trap_; }

  // Called at the start of every OpenDataFile with the DOS directory and
  // name, before anything is opened: the frame completes an interrupted
  // posting there before any program reads the files it changed.
  using OpenHook = std::function<void(std::string_view filePath, std::string_view name)>;
  void SetOpenHook(OpenHook hook) { openHook_ = std::move(hook); }

  // A file whose count is not refreshed before reads; -1 stops all
  // refreshing, 0 none.
  void SetNoRefreshFile(int f) { noRefreshFile_ = f; }
  int NoRefreshFile() const { return noRefreshFile_; }

  // Opens (creating it empty when missing) `name` in the DOS directory
  // `filePath` as file f with the given record length and lock mode.
  // kReadOnly opens for inspection: nothing is created or written.
  void OpenDataFile(int f, int recordLength, std::string_view filePath, std::string_view name, LockMode lockRequest,
                    OpenMode mode = OpenMode::kReadWriteCreate);
  // Opens a file by its host path, without locks, for tools that look into
  // data files wherever they lie.
  void OpenHostFile(int f, int recordLength, const std::string& hostPath, OpenMode mode);
  // Reads record r into the buffer; the part of it beyond the end of the
  // file reads as zero bytes.
  void ReadRecord(int f, int r);
  // Record r of file f for reading only, valid until the next read or
  // write of file f.  Alone on the files the record is read in place from
  // the file's view, with no copy and no buffer change; otherwise (shared,
  // past the known end, no view) it is ReadRecord and the buffer.
  const uint8_t* RecordBytes(int f, int r);
  // Records first..first + count - 1 of file f side by side in the file's
  // view, valid as RecordBytes' record is; nullptr when they cannot be read
  // in place (read them one by one then).
  const uint8_t* RecordRun(int f, int first, int count);
  // Records first..last of file f have been read for the last time for a
  // while: a run reading a large file from end to end lets the memory they
  // took go.  They still read the same afterwards.
  void ForgetRecords(int f, int first, int last);
  // Writes the buffer as record r, extending the file when r is past the
  // records in use.  Appending a record that begins with the end marker is
  // run-time error 201.
  void WriteRecord(int f, int r);
  // Writes `count` consecutive records from `first`, taken from `records`,
  // in one write: the same as WriteRecord of each in turn (the buffer ends
  // holding the last one).
  void WriteRecords(int f, int first, int count, const uint8_t* records);
  // Closes file f, or every file for f = 0, releasing its locks.
  void CloseDataFile(int f);
  void LockDataFile(int f, LockMode lockRequest);
  // Locks record r and reads it again into the buffer.
  void LockRecord(int f, int r);
  // Releases the record lock of file f.
  void UnlockRecord(int f);
  // Record locks held together, for a group of changes: adds record r to
  // the locks file f keeps (besides the one LockRecord holds).  With `wait`
  // a refusal goes to the error trap until granted; without, a refusal
  // returns false at once and nothing is asked.  Single-user: always true.
  bool KeepRecordLock(int f, int r, bool wait);
  // Records first..last of file f kept locked together, as KeepRecordLock
  // of each would, in one request (a posting group takes the accounts it
  // posts to at once).
  bool KeepRecordSpan(int f, int first, int last, bool wait);
  // Releases every record lock file f keeps.
  void ReleaseKeptRecords(int f);
  // Reads `count` consecutive records from `first` into `dst` (count times
  // the record length) in one read, as ReadRecord of each would; returns the
  // whole records read (fewer at the end of the file).
  int ReadRecords(int f, int first, int count, uint8_t* dst);
  // Calls visit(r, record bytes) for records first..last of file f in
  // order until it returns false, for reading a file through (a total, a
  // report): alone on the files in place from the file's view; shared a
  // large piece at a time, one request for a piece instead of one a
  // record.  Takes no lock: what another workstation writes meanwhile is
  // seen or not, as with reading record by record.
  template <typename Visit>
  void ScanRecords(int f, int first, int last, Visit visit);
  // A file lock by mode without asking anyone: false when refused (the old
  // mode still held).
  bool TryLockDataFile(int f, LockMode lockRequest);
  // Makes everything written to file f durable.
  void SyncDataFile(int f);

  // Closes f, then deletes `name` in `filePath`.
  void DeleteDataFile(int f, std::string_view filePath, std::string_view name);
  void ChangeFileName(std::string_view filePath, std::string_view from, std::string_view to);
  // Run-time error 53 when `name` does not exist in `filePath`.
  void CheckFileExists(std::string_view filePath, std::string_view name);
  bool FileExists(std::string_view filePath, std::string_view name);
  // How a name not there as written is looked for in other letters: through
  // the listing the run keeps of its directory, for a question whose usual
  // answer is "not there" (a mark, a log, next month's file); for a file
  // the work needs and reports missing, again in a fresh listing before it
  // is answered missing (another workstation may have put it there since).
  enum class Lookup { kAsking, kNeeding };
  // The host path of `name` in `filePath` when a file is there (FileExists),
  // else nullopt: one look at the name, for a caller that goes on to open it.
  std::optional<std::string> ExistingFile(std::string_view filePath, std::string_view name,
                                          Lookup lookup = Lookup::kAsking);
  // The host path of `name` in the DOS directory `filePath`.
  std::string ResolvePath(std::string_view filePath, std::string_view name) const;

  bool IsOpen(int f) const;
  // The number of the open file with this DOS name (any case), 0 if none.
  int FindOpen(std::string_view dosName) const;
  int RecordLength(int f) const;
  int RecordCount(int f);
  // Whether record r exists.  Records are never taken away while a file is
  // open, so one within the count last known needs no look at the file
  // (in shared operation RecordCount asks the file after every read).
  bool HasRecord(int f, int r);
  // The length of file f in bytes, as the file holds it now (a partial
  // last record included), for checks of a file's shape.
  uint64_t FileSize(int f);
  int LastRecord(int f) const;
  int HighestWritten(int f) const;
  LockMode HeldLockMode(int f) const;
  // The DOS name the file was opened with (path and name).
  const std::string& FileName(int f) const;
  uint8_t* Buffer(int f);
  const uint8_t* Buffer(int f) const;

 private:
  struct Slot;
  Slot& Open(int f);
  const Slot& Open(int f) const;
  Slot& Number(int f);
  void OpenNow(int f, int recordLength, std::string_view filePath, std::string_view name, LockMode lockRequest,
               OpenMode mode);
  void ReadNow(int f, int r);
  void WriteNow(int f, int r);
  void WriteRunNow(int f, int first, int count, const uint8_t* records);
  void LockFileNow(int f, LockMode lockRequest);
  void LockRecordNow(int f, int r);
  std::string Describe(const char* what, int f, int r) const;
  size_t ReadBytes(Slot& slot, uint64_t offset, uint8_t* dst, size_t n);
  // The file's view when it holds at least `needed` bytes, else nullptr.
  const uint8_t* ViewOf(Slot& slot, uint64_t needed);
  DriveMap::Found FindName(const std::string& dosName, Lookup lookup) const;
  void Attach(Slot& slot, int recordLength, const DriveMap::Found& found, OpenMode mode);
  void RefreshCount(Slot& slot);
  // Repeats a lock request until it is granted, asking the error trap after
  // each refusal.
  template <typename Request>
  void UntilGranted(const Slot& slot, Request request);
  // Asks `request` again while it is refused, for up to the lock patience.
  template <typename Request>
  int Patiently(Request request);

  const DriveMap& drives_;
  int shareMode_;
  int noRefreshFile_ = 0;
  ErrorTrap* trap_ = nullptr;
  std::chrono::milliseconds lockPatience_{500};
  std::unique_ptr<LockNotes> notes_;  // shared operation with a session only
  std::string activity_;
  void NoteLock(Slot& slot, LockMode newMode);
  // The notes, made at first need; nullptr single-user or without a session.
  LockNotes* Notes();
  OpenHook openHook_;
  std::array<std::unique_ptr<Slot>, kMaxDataFiles + 1> slots_;
};

template <typename Visit>
void RecordFiles::ScanRecords(int f, int first, int last, Visit visit) {
  const auto length = static_cast<size_t>(RecordLength(f));
  constexpr size_t kPieceBytes = size_t{1} << 17;
  const int piece = static_cast<int>(std::max<size_t>(1, kPieceBytes / length));
  std::vector<uint8_t> bytes;
  for (int at = std::max(first, 1); at <= last; at += piece) {
    const int count = std::min(piece, last - at + 1);
    if (shareMode_ == 0) {
      const uint8_t* run = RecordRun(f, at, count);
      for (int k = 0; k < count; ++k)
        if (!visit(at + k, run != nullptr ? run + static_cast<size_t>(k) * length : RecordBytes(f, at + k))) return;
      continue;
    }
    bytes.resize(static_cast<size_t>(count) * length);
    const int got = ReadRecords(f, at, count, bytes.data());
    for (int k = 0; k < got; ++k)
      if (!visit(at + k, bytes.data() + static_cast<size_t>(k) * length)) return;
    if (got < count) return;
  }
}

}  // namespace qm
