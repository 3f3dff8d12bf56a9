// The screens of the posting run: its title and the listing's questions,
// the payroll passes' counter (in a window when the listing goes to the
// printer), the listing with each line's outcome, and what the run says
// and asks when it ends.
#pragma once

#include <chrono>

#include "batch/batch_listing.h"
#include "batch/posting_progress.h"
#include "frame/frame.h"

namespace qm {

// What the posting engine tells, on the screen and in the listing.
class PostingScreens : public PostingProgress {
 public:
  PostingScreens(Frame& f, ListingState& listing) : f_(f), listing_(listing) {}

  void PayrollPassesStarting() override;
  void PayrollPassesEnded() override;
  void PayrollPassStarted(int pass) override;
  void PayrollPassAt(int lineNo) override;
  void PayrollPassEnded(int lastLine) override;
  void LineDone(const LineOutcome& outcome) override;

 private:
  void ShowCounter(int lineNo);

  Frame& f_;
  ListingState& listing_;
  // When the pass counter last reached the terminal, and how wide it is on
  // the screen (the pass's heading leaves room for three digits).
  std::chrono::steady_clock::time_point counterShown_{};
  int counterWidth_ = 3;
};

// "There are no batch transactions", until ENTER.
void ShowNoBatchToPost(Frame& f);

// The run's title and the listing's questions; the listing begun.
ListingState BeginPostingListing(Frame& f);

// The listing's totals and its end (the printout finished, or the last
// screen left in view), then "The General Ledger has been updated.".
void EndPostingListing(Frame& f, ListingState& listing);

// After the run: the rejections reported, or the batch deleted when the
// user asks (and, for a chart out of balance, confirms).
void AfterPosting(Frame& f, bool anyRejected);

}  // namespace qm
