#include "batch/posting_screens.h"

#include <cmath>
#include <string>

#include "batch/posting_engine.h"

namespace qm {

namespace {

void WaitForReply(Frame& f) { f.InputLine(); }

// The batch is deleted only when the chart balances or the user insists.
bool ConfirmLedgerBalanced(Frame& f) {
  if (std::fabs(LedgerBalanceSum(f)) < 0.008) return true;
  f.NextLine();
  f.Print("WARNING : This client's chart of accounts is not in balance.");
  f.NextLine();
  f.Print("Do you still want to delete the batch transactions file ? ");
  return f.AskYes();
}

}  // namespace

void PostingScreens::PayrollPassesStarting() {
  if (listing_.Printing) f_.OpenWindow("Updating non-Ledger files", 8);
}

void PostingScreens::PayrollPassesEnded() {
  if (listing_.Printing) f_.CloseWindow();
}

void PostingScreens::PayrollPassStarted(int pass) {
  counterWidth_ = 3;
  // The pass number printed as a number is, after its sign's blank.
  f_.Print("Posting to payroll & payables files, pass " + std::to_string(pass) + ", record    ");
}

// The counter reaches the screen and the terminal at most every 40 ms (and
// at the end), which looks the same and spares a large batch thousands of
// refreshes.
void PostingScreens::PayrollPassAt(int lineNo) {
  const auto now = std::chrono::steady_clock::now();
  if (now - counterShown_ < std::chrono::milliseconds(40)) return;
  ShowCounter(lineNo);
  counterShown_ = now;
}

void PostingScreens::PayrollPassEnded(int lastLine) {
  const auto now = std::chrono::steady_clock::now();
  ShowCounter(lastLine);
  counterShown_ = now;
  f_.NextLine();
}

// Each EraseBehindCursor blanks one character behind the cursor: as many as
// the counter shown before had, so a counter past 999 grows in place.
void PostingScreens::ShowCounter(int lineNo) {
  std::string text;
  for (int k = 0; k < counterWidth_; ++k) text += Frame::EraseBehindCursor;
  const std::string counter = FormatCounter("###", lineNo);
  text += counter;
  counterWidth_ = static_cast<int>(counter.size());
  f_.Print(text);
  f_.lib.Flush();
}

void PostingScreens::LineDone(const LineOutcome& outcome) {
  ListLine(f_, listing_, outcome.lineNo, outcome.line, outcome.accountName);
}

void ShowNoBatchToPost(Frame& f) {
  f.ClearScreen();
  f.Print(">>> There are no batch transactions on file for General Ledger update. <<<");
  f.NextLine();
  f.Print("Press ENTER to return to the menu :");
  WaitForReply(f);
}

ListingState BeginPostingListing(Frame& f) {
  f.ClearScreen();
  f.Print(std::string(static_cast<size_t>(f.LeftMargin + 14), ' ') +
          "***** Update General Ledger for Batch Transactions *****");
  f.NextLine();
  ListingState listing;
  listing.ListMode = ListingMode::kPosting;
  listing.ValidityOn = 1;
  SetUpListing(f, listing);
  return listing;
}

void EndPostingListing(Frame& f, ListingState& listing) {
  ListTotals(f, listing);
  if (listing.Printing) {
    f.EjectIfUsed();
    f.NoAbandon = 1;
    f.EndReport();
    f.NoAbandon = 0;
  } else {
    // The listing's last screen stays in view under the lines that follow.
    f.EndShown("", 8);
  }
  f.NextLine();
  f.NextLine();
  f.Print("The General Ledger has been updated.");
  f.NextLine();
}

void AfterPosting(Frame& f, bool anyRejected) {
  if (anyRejected) {
    f.NextLine();
    f.Print(">>> Some transactions were not posted due to invalid data. <<<");
    f.NextLine();
    f.NextLine();
    f.Print("Press ENTER to return to the menu :");
    WaitForReply(f);
    return;
  }
  f.Print("There were no rejected transactions.");
  f.NextLine();
  f.Print("Do you want to delete the batch file (it is safe to do this) ? ");
  if (!f.AskYes()) return;
  if (!ConfirmLedgerBalanced(f)) return;
  DeleteBatch(f);
}

}  // namespace qm
