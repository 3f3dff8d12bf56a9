// The current client's ledger as the chart maintenance holds it.
//
// Between changes the ledger is open as file 1 with lock mode 1, for the
// searches and the account lookup.  A change takes the exclusive mode 7 for
// its whole length, since records move: while another workstation has the
// ledger open the user is told so and nothing changes.  Under that lock the
// whole file is read, changed in memory (ChartImage) and replaced at once:
// the new ledger is written under a temporary name, made durable and
// renamed over the old one, so a crash leaves the old chart or the new one
// and no reader ever sees records half moved.  The ledger is then opened
// again (the name now stands for the new file).
#pragma once

#include <optional>
#include <string>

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
  // Replaces the ledger by `chart` and opens it again, back in mode 1.
  // False when the user chose to skip the write in the error dialog:
  // nothing changed.
  bool Commit(const ChartImage& chart);
  // Ends a change without writing: back to mode 1.
  void EndChange();

 private:
  std::string HostPath() const;
  void Reopen();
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
