// The current client's ledger as the chart maintenance holds it.
//
// Between changes the ledger is open as file 1 with lock mode 1, for the
// searches and the account lookup.  A change takes the exclusive mode 7 for
// its whole length, since records move: while another workstation has the
// ledger open the user is told so and nothing changes.  Under that lock the
// whole file is read and changed in memory (ChartImage).  The records that
// differ and the change's entry in the chart change log are then written
// as one group of a record transaction, through the ledger-change log
// beside the ledger (records/record_transaction.h): a crash leaves the old
// chart without the entry or the new chart with it, once the next open of
// the ledger or of the change log has completed the group.
#pragma once

#include <optional>
#include <string>

#include "chartmaint/change_log.h"
#include "chartmaint/chart_image.h"
#include "frame/frame.h"

namespace qm {

class ChartStore {
 public:
  explicit ChartStore(Frame& f) : f_(f) {}
  ChartStore(const ChartStore&) = delete;
  ChartStore& operator=(const ChartStore&) = delete;

  // Makes sure a client is chosen and opens its ledger as file 1.
  void Open();
  // Takes the exclusive lock and reads the chart under it.  Nothing when
  // the change may not start: another workstation has the ledger open, an
  // interrupted posting is still to be completed, or the ledger is damaged;
  // the user has been told why.
  std::optional<ChartImage> BeginChange();
  // Writes `chart` over the ledger together with the change-log entry of
  // `action` on the account `now` (`before`: the account before a change,
  // else nullptr), and opens the ledger again, back in mode 1.  False when
  // the user chose to skip opening the change log: nothing changed.  A
  // write that fails is retried or abandons the work (AbandonWork), the
  // group then completed from its log at the next open.
  bool Commit(const ChartImage& chart, ChangeAction action, const AccountRecord& now, const AccountRecord* before);
  // Ends a change without writing: back to mode 1.
  void EndChange();

 private:
  std::string HostPath() const;
  void Reopen();
  // The records of `chart` that differ from the ledger open as file 1, and
  // `change` appended to the change log open as its file, as one group.
  void WriteChange(const ChartImage& chart, const ChangeRecord& change);
  void Tell(const std::string& message);

  Frame& f_;
  std::string path_;  // the DOS directory and name of the ledger
  std::string name_;
  bool exclusive_ = false;
};

// The name of the posting log of the client's batch (beside the batch file,
// "CAB.GL6" has "CAB.GLP"): while it exists a posting run is unfinished,
// and its log names ledger records by number, so the records must not move.
std::string PostingLogName(const Frame& f);

}  // namespace qm
