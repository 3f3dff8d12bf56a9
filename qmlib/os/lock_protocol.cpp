/*
 * Turns file lock modes and record locks into byte-range locks on the data file. A mode change
 * compares what the held and the new mode need and touches only the bytes where they differ.
 * Nothing here remembers the mode, so the caller must pass the one it really holds.
 */
#include "qmlib/os/lock_protocol.h"

namespace qm {
namespace {

constexpr uint64_t kPresenceByte = kLockRegion;
constexpr uint64_t kAppendByte = kLockRegion + 1;
constexpr uint64_t kRecordBytes = kLockRegion + 16;

enum class Presence { kNone, kShared, kExclusive };

Presence PresenceOf(LockMode mode) {
  if (mode == LockMode::kNone) return Presence::kNone;
  return HeldAlone(mode) ? Presence::kExclusive : Presence::kShared;
}

bool AppendsIn(LockMode mode) { return mode == LockMode::kAppend; }

}  // namespace

int ChangeFileLock(File& file, LockMode heldMode, LockMode newMode) {
  const Presence had = PresenceOf(heldMode);
  const Presence want = PresenceOf(newMode);
  const bool hadAppend = AppendsIn(heldMode);
  const bool wantAppend = AppendsIn(newMode);

  // Take the append byte first: refusing it must leave the presence lock
  // as it was.
  if (wantAppend && !hadAppend && !file.TryLock(kAppendByte, 1, true)) return kErrFileLocked;
  // Modes 1, 3 and 5 all share the presence byte, so going from 1 to 5 asks only for the append
  // byte.
  if (want != had) {
    if (want == Presence::kNone) {
      file.Unlock(kPresenceByte, 1);
    } else if (!file.TryLock(kPresenceByte, 1, want == Presence::kExclusive)) {
      // Gives back only what this call took, as when 0 to 5 meets a holder of 7.
      if (wantAppend && !hadAppend) file.Unlock(kAppendByte, 1);
      return kErrFileLocked;
    }
  }
  // Comes last, so a refused 5 to 7 has already returned with its append byte still held.
  if (hadAppend && !wantAppend) file.Unlock(kAppendByte, 1);
  return 0;
}

int LockRecordRange(File& file, int record) {
  if (record < 0) return kErrRecordLocked;
  return file.TryLock(kRecordBytes + static_cast<uint64_t>(record), 1, true) ? 0 : kErrRecordLocked;
}

void UnlockRecordRange(File& file, int record) {
  if (record >= 0) file.Unlock(kRecordBytes + static_cast<uint64_t>(record), 1);
}

int LockRecordSpan(File& file, int first, int last) {
  if (first < 0 || last < first) return kErrRecordLocked;
  // Both ends count: records 3 to 5 lock 3 bytes.
  return file.TryLock(kRecordBytes + static_cast<uint64_t>(first), static_cast<uint64_t>(last - first) + 1, true)
             ? 0
             : kErrRecordLocked;
}

void UnlockRecordSpan(File& file, int first, int last) {
  if (first >= 0 && last >= first)
    file.Unlock(kRecordBytes + static_cast<uint64_t>(first), static_cast<uint64_t>(last - first) + 1);
}

}  // namespace qm
