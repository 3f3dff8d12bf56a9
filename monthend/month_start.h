// QLG421's menu entry 2, "Start New Month's File": the next month's ledger
// for one client or for up to 75 selected clients.
//
// For each client, in this order:
//   1. the old month's ledger is read (held alone, so no posting runs
//      meanwhile) and the new month's built from it (new_ledger.h); the
//      batch and the closing entries are looked at, nothing written;
//   2. the new ledger is written under a temporary name beside its final
//      one, made durable, and renamed into place (the directory synced);
//   3. only then the closing entries are re-armed for the new month, their
//      reversing entries written, all as one group of the closing entries'
//      log (the one their posting uses, so either program completes a
//      re-arming a crash interrupted);
//   4. and a batch whose every line is posted is deleted.
// A run that stops or fails before 2 leaves the old month exactly as it
// was; a new month's file already there is never overwritten.  Between 2
// and the end of 4 a small mark beside the new ledger ("C" + designation +
// ".GLN") says the rest is still to do: a crash there has the next month
// start of the client do 3 and 4 instead of refusing the existing file.
//
// The option's screens are month_start.cpp (the run), month_start_clients.h
// (choosing the clients) and month_start_error_listing.h; the work of one
// client is client_month_start.cpp, over month_start_files.h (what it looks
// at) and month_start_mark.h (the mark).
#pragma once

#include <string>
#include <vector>

#include "frame/frame.h"

namespace qm {

// The list of the selected-clients mode and what happened to each client.
struct MonthStartClient {
  std::string designation;
  bool NewFileExists = false;
  bool BatchNotPosted = false;
  bool ClosingNotPosted = false;
  bool OldFileMissing = false;
  // Beyond the four flags of the listing: a ledger or closing-entry file
  // that cannot be read as its format says; the client's month is not
  // started, nothing of it is changed.
  bool OldFileDamaged = false;
  bool ClosingDamaged = false;
  bool created = false;
  // The new ledger was there from a start a crash interrupted; this run
  // did the rest (re-arming, the batch).
  bool completed = false;
  bool batchDeleted = false;
  std::string damage;  // what is wrong with the damaged file
};

void StartNewMonthsFile(Frame& f);

// The work of one client (steps 1-4 above) without questions, its
// outcome in `client`'s flags.  The old period is CurrentPeriod, the new
// one follows SystemDate's month.  Files that do not exist are looked at
// without being opened, so nothing is left behind that opening created.
void CreateClientMonth(Frame& f, MonthStartClient& client);

}  // namespace qm
