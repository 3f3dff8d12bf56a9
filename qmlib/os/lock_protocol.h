// The lock protocol between workstations: file lock modes and record locks.
//
// The programs ask for a file lock by mode and for a lock on one record at a
// time.  Both are byte-range locks on the data file itself, far beyond any
// data (the locks never touch a byte that holds a record), so they work
// between processes on one machine and between workstations on a network
// file system with POSIX locks.  Lock bytes, from kLockRegion:
//
//   +0  presence byte   modes 1-6 hold it shared, modes 7-9 exclusive
//   +1  append byte     modes 5-6 hold it exclusive
//   +16+r  record r     exclusive while record r is locked
//
// Which file modes may be held together by different holders:
//
//            1/3   5    7/9
//     1/3    yes   yes  no      readers and updaters share the file; record
//     5      yes   no   no      locks keep their updates apart; one appender
//     7/9    no    no   no      at a time (the posting journal); 7 and 9
//                               exclude every other holder (batch entry, the
//                               client register, deleting a batch file).
//
// Mode 0 holds nothing.  Even modes behave as the odd mode below them.
// Record locks conflict only with locks on the same record.  Changing mode
// converts the locks in place; when the new mode is refused, the old one is
// still held.  Closing the file releases everything it held.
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

constexpr uint64_t kLockRegion = uint64_t{1} << 62;

// Moves the file from `heldMode` to `newMode`.  Returns 0 when granted,
// kErrFileLocked when another holder's mode conflicts.
int ChangeFileLock(File& file, int heldMode, int newMode);

// Returns 0 when granted, kErrRecordLocked when another holder has it.
int LockRecordRange(File& file, int record);
void UnlockRecordRange(File& file, int record);

}  // namespace qm
