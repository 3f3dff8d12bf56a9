// The lock protocol between workstations: file lock modes and record locks.
//
// The programs ask for a file lock by mode and for a lock on one record at a
// time.  Both are byte-range locks on the data file itself, far beyond any
// data (the locks never touch a byte that holds a record), so they work
// between processes on one machine and between workstations on a network
// file system with POSIX locks.  Lock bytes, from kLockRegion:
//
//   +0  presence byte   modes 1-5 hold it shared, modes 7 and 9 exclusive
//   +1  append byte     mode 5 holds it exclusive
//   +16+r  record r     exclusive while record r is locked
//
// The modes (LockMode below) and what each is for:
//
//   kNone      0  holds nothing
//   kShared    1  ordinary work: reading, and updates under record locks
//   kPosting   3  files a posting updates: shared, other holders may extend
//   kAppend    5  appending to the posting journal: one appender at a time
//   kAlone     7  the batch file during entry, the client register, files a
//                 program rewrites: no other holder
//   kDeleting  9  a file just before it is deleted: no other holder
//
// Which modes may be held together by different holders:
//
//                  Shared/Posting  Append  Alone/Deleting
//   Shared/Posting      yes         yes        no
//   Append              yes         no         no
//   Alone/Deleting      no          no         no
//
// Modes below kAppend mark files that other workstations may extend: their
// record counts are refreshed before every read.  Record locks conflict
// only with locks on the same record.  Changing mode converts the locks in
// place; when the new mode is refused, the old one is still held.  Closing
// the file releases everything it held.
#pragma once

#include <cstdint>

#include "qmlib/os/file_env.h"

namespace qm {

// The library's answers when a lock cannot be granted: positive error
// numbers that the programs raise as run-time errors.
enum LockError : int {
  kErrFileLocked = 210,
  kErrRecordLocked = 211,
};

enum class LockMode : int {
  kNone = 0,
  kShared = 1,
  kPosting = 3,
  kAppend = 5,
  kAlone = 7,
  kDeleting = 9,
};

// True for the modes whose holders let others extend the file (their
// record counts are refreshed before reads).
constexpr bool OthersMayExtend(LockMode mode) { return mode < LockMode::kAppend; }
// True for the modes no other holder may share.
constexpr bool HeldAlone(LockMode mode) { return mode >= LockMode::kAlone; }

constexpr uint64_t kLockRegion = uint64_t{1} << 62;

// Moves the file from `heldMode` to `newMode`.  Returns 0 when granted,
// kErrFileLocked when another holder's mode conflicts.
int ChangeFileLock(File& file, LockMode heldMode, LockMode newMode);

// Returns 0 when granted, kErrRecordLocked when another holder has it.
int LockRecordRange(File& file, int record);
void UnlockRecordRange(File& file, int record);
// Records first..last in one request: 0 when granted, kErrRecordLocked
// when another holder has any of them (and none is taken).
int LockRecordSpan(File& file, int first, int last);
void UnlockRecordSpan(File& file, int first, int last);

}  // namespace qm
