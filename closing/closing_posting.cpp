/*
 * Posts a client's due closing or reversing entries to its ledger, one transaction group per
 * entry. PostClosingEntries opens the files, settles whether posting may go ahead, and lets
 * PostingRun walk the records of one kind; the ledger must be open before the fiscal year-end is
 * read. For each entry the ledger changes, the journal entry and the posted mark gather in the
 * shared transaction and are committed together. The date stamps are committed last, even when no
 * entry on file was due.
 */
#include "closing/closing_posting.h"

#include <cmath>
#include <vector>

#include "closing/closing_common.h"
#include "formats/journal_file.h"
#include "formats/journal_queue.h"
#include "formats/ledger_file.h"
#include "frame/posting_recovery.h"
#include "frame/posting_stamps.h"
#include "records/number_text.h"

namespace qm {
namespace {

using namespace closing;

struct PostedLine {
  int ledgerRecord;
  double amount;
};

class PostingRun {
 public:
  PostingRun(Frame& f, ClosingRun run, RecordTransaction& tx, JournalQueue& journal, int fiscalYearEnd)
      : f_(f), run_(run), tx_(tx), journal_(journal), fiscalYearEnd_(fiscalYearEnd) {
    // The digits before the first slash: "03/31/87" gives 3.
    month_ = static_cast<int>(Val(f.SystemDate.substr(0, f.SystemDate.find('/'))));
  }

  void PostAll() {
    const int count = f_.files.RecordCount(kClosingFile);
    // Entry n has its closing record at 2n + 1 and its reversing record at 2n, so r / 2 gives n
    // for both: records 6 and 7 belong to entry 3.
    for (int r = run_ == ClosingRun::kClosing ? 3 : 2; r <= count; r += 2) PostEntry(r);
  }

 private:
  void PostEntry(int r) {
    const ClosingEntry entry = ClosingEntry::From(tx_.Peek(kClosingFile, r));
    if (!entry.InUse() || entry.NotYetPosted() == 0) return;
    if (!ClosingEntryDue(run_, entry.Period(), month_, fiscalYearEnd_)) return;

    // Every account first: an entry with one that is not in the ledger is
    // left whole.
    LedgerFile ledger(f_.files, kLedgerFile);
    std::vector<PostedLine> lines;
    bool invalid = false;
    for (int i = 1; i <= entry.LineCount(); ++i) {
      const SearchResult found = ledger.FindAccount(entry.LineAccount(i));
      if (!found.found) {
        f_.Bell();
        f_.Print(">>> INVALID ACCOUNT " + entry.LineAccount(i) + " DETECTED ON ENTRY " + std::to_string(r / 2) +
                 "  <<<");
        f_.NextLine();
        invalid = true;
        // Goes on so that every bad account of the entry is reported, not just the first.
        continue;
      }
      lines.push_back({found.record, entry.LineAmount(i)});
    }
    if (invalid) return;

    JournalEntry journal(entry.TransactionType(), entry.Description(), JournalEntry::CompactDate(f_.SystemDate));
    for (const PostedLine& line : lines) {
      if (std::fabs(line.amount) < kClosingTolerance) continue;
      uint8_t* record = tx_.Record(kLedgerFile, line.ledgerRecord);
      // Each line loads the account afresh from the transaction's record, so an account named
      // twice adds up: 20 and then 5 on one account give 25.
      AccountRecord account = AccountRecord::From(record);
      journal.AddPair(account.AccountNumber(), line.amount);
      account.Post(line.amount, f_.SystemDate);
      account.To(record);
      tx_.Changed(kLedgerFile, line.ledgerRecord);
    }
    // All zero (no lines included): nothing posted, nothing marked.
    if (journal.Pairs() == 0) return;
    journal_.Append(journal.Bytes());
    ClosingEntry posted = entry;
    posted.MarkPosted(f_.SystemDate);
    posted.To(tx_.Record(kClosingFile, r, false));
    tx_.Changed(kClosingFile, r);
    // One commit covers ledger, journal and mark. With the mark committed separately, a crash in
    // between could leave an entry posted but unmarked, and the next run would post it again.
    tx_.Commit();
    f_.Print(std::string(r % 2 == 1 ? "Closing Entry" : "Reversing Entry") + " " + std::to_string(r / 2) + " posted.");
    f_.NextLine();
  }

  Frame& f_;
  ClosingRun run_;
  RecordTransaction& tx_;
  JournalQueue& journal_;
  int fiscalYearEnd_;
  int month_ = 0;
};

void WaitForReply(Frame& f) { f.InputLine(); }

}  // namespace

bool ClosingEntryDue(ClosingRun run, char period, int month, int fiscalYearEndMonth) {
  if (period != 'A') return true;
  // Without this test a stored 0 would make January (0 + 1) the month for annual reversing
  // entries. A value above 12 needs no test: 13 leads to 13 or 14, which no month equals.
  if (fiscalYearEndMonth == 0) return false;
  if (run == ClosingRun::kClosing) return month == fiscalYearEndMonth;
  // Year-end 6 gives 7; 12 wraps round to 1.
  const int after = fiscalYearEndMonth == 12 ? 1 : fiscalYearEndMonth + 1;
  return month == after;
}

void PostClosingEntries(Frame& f, ClosingRun run) {
  EnsureClient(f);
  OpenLedger(f, LockMode::kPosting);
  const bool present = OpenClosingFile(f, LockMode::kAlone, false);
  OpenClientFile(f, kJournalFile, DataFile::kJournal, kJournalRecordLength, LockMode::kShared);
  ShowHeader(f, run == ClosingRun::kClosing ? "Post Closing Entries to G/L" : "Post Reversing Entries to G/L");
  // The order matters: when `present` is false no closing-entry file was opened, so its records
  // must not be counted.
  if (!present || f.files.RecordCount(kClosingFile) == 0) {
    f.NextLine();
    f.NextLine();
    f.Print(">>> There are no closing entries on file for this client. <<<");
    f.NextLine();
    f.NextLine();
    f.Print("Press ENTER to return to the Menu :");
    WaitForReply(f);
    return;
  }
  // A log set aside may stand for entries the ledger holds already.
  if (!PostDespiteSetAsideLogs(f, f.Designation)) return;
  f.NextLine();
  f.NextLine();
  f.Print("Updating General Ledger ...");
  f.NextLine();
  f.ScrollTop = 5;
  f.SetScrollTop();

  RecordTransaction tx(f.files, PostingLogPath(f), ClosingPostingLogName(f, f.Designation));
  PostingScope posting(f);
  JournalQueue journal(tx, f.files, kJournalFile);
  PostingRun entries(f, run, tx, journal, FiscalYearEndMonth(f));
  // An error or ESC inside an entry leaves that entry's group unwritten:
  // the entries before it are posted and marked, it is untouched.
  entries.PostAll();

  StampPostingRun(f, tx, kLedgerFile, kControlFile, false);
  tx.Commit();
  tx.Finish();
  f.files.CloseDataFile(kControlFile);
  f.NextLine();
  f.Print(". . . Update completed.  Press ENTER to return to the menu :");
  WaitForReply(f);
}

}  // namespace qm
