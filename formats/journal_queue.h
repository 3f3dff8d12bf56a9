// Merging posted lines into journal entries, crash-safely.
//
// Used by every posting that writes the journal through a record
// transaction: the batch posting merges line by line (Queue), the closing
// entries are appended whole (Append).
//
// Consecutive posted lines whose entry headers agree share one journal entry
// of up to 11 pairs.  The entry being merged is kept in the journal itself,
// in the record it will stay in, and grows there pair by pair through the
// posting's record transaction, so every committed group holds the journal
// exactly as far as its lines are posted.  When a grown entry no longer
// fits its record it moves, whole, to a fresh record, which leaves the file
// byte for byte as appending each finished entry would have.
#pragma once

#include <string>
#include <string_view>

#include "records/record_transaction.h"

namespace qm {

class JournalQueue {
 public:
  JournalQueue(RecordTransaction& tx, RecordFiles& files, int f) : tx_(tx), files_(files), f_(f) {}

  // Adds one line's entry (header and one pair, 54 bytes).
  void Queue(std::string_view lineEntry);
  // The entry being merged is finished: the next line starts a new one.
  void Close();
  // Appends a whole entry (header and 1 to 11 pairs) on its own, as
  // AppendJournalEntry does: at the end of the last record when it fits
  // there, else in a new record.  Nothing merges with it.
  void Append(std::string_view entry);
  // Goes on merging into the entry at `offset` of journal record `record`,
  // where an interrupted run left it; nothing when that is no longer the
  // last entry of the journal.
  void Resume(int record, int offset);

  // Each placement of the entry notes where it lies in the group's log (as
  // the group's state marker: its last placement is what counts), so a run
  // that is interrupted goes on merging where it stopped.
  static int PositionMarker(int record, int offset) { return -(record * 256 + offset) - 2; }
  static constexpr int kClosedMarker = -1;
  int PendingPairs() const { return active_ ? static_cast<uint8_t>(entry_[0]) : 0; }

 private:
  void Place();
  void StartInLastRecord();
  // In shared operation another workstation may have appended since the
  // last commit; the entry then can no longer grow in place.
  bool StillLast();

  RecordTransaction& tx_;
  RecordFiles& files_;
  int f_;
  bool active_ = false;
  std::string entry_;
  int record_ = 0;
  int offset_ = 0;
};

}  // namespace qm
