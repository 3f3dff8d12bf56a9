// The files of one client's month start and what it looks at in them
// before anything is written: the old and new ledgers' sizes, the batch,
// the closing entries.
#pragma once

#include <cstdint>
#include <string>

#include "frame/frame.h"

namespace qm::monthend {

struct ClientFiles {
  std::string designation;
  std::string oldPath, oldName;          // the old month's ledger
  std::string newPath, newName;          // the new month's
  std::string batchPath, batchName;      // the batch
  std::string closingPath, closingName;  // the closing entries
  std::string pendingName;               // the mark beside the new ledger (month_start_mark.h)
};

// The old period is CurrentPeriod, the new one follows SystemDate's month.
ClientFiles FilesOf(const Frame& f, const std::string& designation);

// Files are only looked at: single-user opens them read-only, shared
// operation needs them open for writing to take its locks.
OpenMode LookMode(const Frame& f);

// The size of a file, -1 when there is none (nothing is created): of a file
// the work needs (an old month's ledger), missing is an answer it reports.
int64_t SizeOf(Frame& f, const std::string& path, const std::string& name);

// A new month's file "holds records" when it has at least its header; an
// empty one (left by an older program) is replaced.
bool NewLedgerExists(Frame& f, const ClientFiles& c);

struct BatchLook {
  bool exists = false;
  int records = 0;
  int firstUnposted = 0;  // record number, 0 when every line is posted
};

BatchLook LookAtBatch(Frame& f, const ClientFiles& c);

struct ClosingLook {
  bool exists = false;
  int records = 0;
  int firstUnposted = 0;
  std::string damage;  // what is wrong with a file that cannot be read as its format says
};

// Completes a re-arming or posting a crash interrupted first.
ClosingLook LookAtClosing(Frame& f, const ClientFiles& c);

}  // namespace qm::monthend
