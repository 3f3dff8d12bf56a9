/*
 * Keeps the small file by which a later run recognizes a month start that did not finish.
 * MarkPending stores the new ledger's name in it, StartWasInterrupted compares that name with the
 * one now expected, and ClearPending deletes it.
 */
#include "monthend/month_start_mark.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qmlib/os/file_util.h"

namespace qm::monthend {

bool MarkPending(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  f.CurrentFile = name;
  const std::vector<uint8_t> bytes(c.newName.begin(), c.newName.end());
  return RunTrapped(
      f.files.errorTrap(), [&] { return "writing " + name; },
      [&] { WriteFileAtomically(f.files.env(), f.files.ResolvePath(c.newPath, name), bytes); });
}

bool StartWasInterrupted(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  const std::optional<std::string> host = f.files.ExistingFile(c.newPath, name);
  if (!host) return false;
  std::vector<uint8_t> bytes;
  const bool read = RunTrapped(
      f.files.errorTrap(), [&] { return "reading " + name; }, [&] { bytes = ReadWholeFile(f.files.env(), *host); });
  // The mark's own name has no period, so its content must match: a mark holding CAB0188.GL1 says
  // nothing about a start of CAB0288.GL1. A mark without its ledger does not count either, and the
  // start then runs from the beginning.
  return read && std::string(bytes.begin(), bytes.end()) == c.newName && NewLedgerExists(f, c);
}

void ClearPending(Frame& f, const ClientFiles& c) {
  const std::string& name = c.pendingName;
  const std::optional<std::string> host = f.files.ExistingFile(c.newPath, name);
  if (!host) return;
  f.CurrentFile = name;
  RunTrapped(
      f.files.errorTrap(), [&] { return "removing " + name; },
      [&] {
        f.files.env().Remove(*host);
        // Without this sync a crash could bring the removed mark back.
        f.files.env().SyncDirectory(*host);
      });
}

}  // namespace qm::monthend
