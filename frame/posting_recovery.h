// Completing an interrupted posting before anything reads a client's files.
//
// A posting run writes each group of lines through a record transaction
// whose posting log lies beside the client's batch file ("CAB.GL6" has
// "CAB.GLP"); the posting of closing entries writes each entry through a
// log of its own beside the closing-entry file ("CAB.GL7" has "CAB.GLQ"),
// and the month start's carry-forward and year-end closing, and the chart
// maintenance with its change log, change a ledger through "CAB.GLM"
// beside it (completed here single-user only).
// A crash, a kill or a full disk may leave a group on its way.  The frame
// completes it wherever the client's files are opened: every OpenDataFile
// of a ledger (.GL1), journal (.GL2), batch (.GL6) or closing-entry file
// (.GL7), and of the chart change log (.GLC), first checks the logs of the
// client the name belongs to (a few
// small reads when there is nothing to do) and recovers them, so no
// program, report or listing ever reads a half-posted group.  What
// recovery did stays on the screen in a message window until a key is
// pressed.
//
// In shared operation a log is only recovered while this workstation holds
// the posting's file (the batch file, the closing-entry file) exclusively
// (lock mode 7): a workstation posting holds it, and its log is its own
// business.
//
// A log that the files cannot settle (a damaged group whose records are
// partly written) is the error dialog, naming the log and the client, and
// nothing is changed until the user answers: R looks again, S keeps the
// files as they are and sets the log aside under a new name (CAB.L01), A
// goes back to the menu without touching the client's files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/record_transaction.h"

namespace qm {

class Frame;

// Installed on the frame's files by the Frame constructor.
void RecoverBeforeOpening(Frame& f, std::string_view filePath, std::string_view name);

// Recovers the posting log of the client `designation` (when this
// workstation may) and returns what it found, the markers of the groups
// included.  Tells the user when it changed anything.
RecordTransaction::Recovery RecoverClientPosting(Frame& f, const std::string& designation);
// The same for the log of the client's posting of closing entries, beside
// its closing-entry file ("CAB.GL7" has "CAB.GLQ"), which every open of the
// client's ledger, journal, batch or closing-entry file checks too.
RecordTransaction::Recovery RecoverClosingEntriesPosting(Frame& f, const std::string& designation);

// The same for the log of a change of the client's current ledger made in
// place (LedgerChangeLogName), for a program that holds that ledger alone
// (lock mode 7) or runs single-user: in shared operation the frame leaves
// this log to such a program.
RecordTransaction::Recovery RecoverLedgerChange(Frame& f, const std::string& designation);

// The logs of client `designation` set aside (CAB.L01, ...: "Posting log
// damaged" answered S), beside its posting logs: while one is there the
// ledger may hold groups whose batch lines are not flagged as posted.
std::vector<std::string> SetAsideLogsOf(Frame& f, std::string_view designation);
// Before a posting of the client: with a log set aside, says so and asks
// whether to post all the same; true when there is none or the user
// answers Y.
bool PostDespiteSetAsideLogs(Frame& f, const std::string& designation);

// The DOS directory and name of the client's posting log.
// While a run posts through its own log, opening its files looks at no
// log (the log is the run's own).
class PostingScope {
 public:
  explicit PostingScope(Frame& f);
  ~PostingScope();
  PostingScope(const PostingScope&) = delete;
  PostingScope& operator=(const PostingScope&) = delete;

 private:
  Frame& f_;
};

std::string PostingLogPath(const Frame& f);
std::string PostingLogName(const Frame& f, std::string_view designation);
std::string ClosingPostingLogName(const Frame& f, std::string_view designation);
// The log of a change of the client's current ledger made in place (the
// month start's carry-forward and year-end closing, a change of the chart
// with its change-log entry), "CAB.GLM" in the client data path DataPath[1].
std::string LedgerChangeLogName(const Frame& f, std::string_view designation);

}  // namespace qm
