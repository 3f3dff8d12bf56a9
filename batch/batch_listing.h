// The batch transaction listing: the batch on the screen or the printer, for
// review before posting (the menu option), and the same listing produced by
// the posting run with each line's outcome.
//
// The listing reads the batch open as file 3 and, in plain mode, the ledger
// open as file 1; it never writes either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/batch_file.h"
#include "frame/frame.h"

namespace qm {

enum class ListingMode {
  kPlain,    // the menu option: names looked up in the ledger by the listing
  kPosting,  // the posting run: names (or reasons) given by the run
};

// What the posting run made of a listed line: the plain listing shows none.
enum class ListedOutcome { kNone, kAccepted, kRejected };

// One line of the listing as it is computed, handed to the printer as it
// comes: the listing streams, a posting register of 100,000 lines never
// sits in memory.
struct ListedLine {
  int lineNo = 0;
  const BatchLine& line;
  // Printed beside the line: in posting mode what the run left (the
  // account's name, empty, or the reason it was refused); in plain mode the
  // name found in the ledger, looked up for the printout only (the screen
  // has no column for it).
  std::string_view accountName;
  ListedOutcome outcome = ListedOutcome::kNone;
};

// The listing's totals, over the lines listed.
struct ListingTotals {
  int linesListed = 0;
  int rejected = 0;      // posting mode: lines the run refused
  double amounts = 0;    // the binary sum of the amounts, memo lines left out
  double Total() const;  // that sum in whole cents, as the listing prints it
};

// What one listing keeps from its set-up to its totals.
struct ListingState {
  ListingMode ListMode = ListingMode::kPlain;
  bool OnlyUnposted = false;  // skip lines whose Posted is "Y"
  int StartLine = 1;          // the first line listed (plain mode)
  ListingTotals totals;       // of the lines listed so far
  bool Printing = false;      // to the printer, else to the screen
  int ValidityOn = 0;         // 0: ListLine lists nothing
  std::string PrintedLine;    // the printed line being built, kept for the next
};

// Places `text` at `column` of a line under construction, padding with
// blanks; on a line already reaching past the column it follows directly,
// so nothing printed is lost.  The
// screen and the printed routines of the batch program build their lines
// with it: on the screen columns count from the screen's edge (the caller
// adds LeftMargin), on paper from the left margin the report adds.
void PutAt(std::string& line, int column, std::string_view text);

// A total of amounts that are whole cents, rounded to whole cents: the
// binary sum's last bits (0.30 - 0.10 - 0.20 is a tiny negative) never make
// a zero total a credit.
double CentsTotal(double v);

// Menu option "Print Batch Transaction Listing" (plain mode).
void ListBatch(Frame& f);

// The questions and the headings: "hard-copy printout ?" in a window and,
// in plain mode, only the unposted lines and the first line (the batch open
// as file 3 gives the line count); then the screen's column headings or the
// printed report's title and headings (BeginReport).  The totals start
// from nothing.
void SetUpListing(Frame& f, ListingState& s);

// The listing's computation of line `lineNo`: nothing when ValidityOn is 0,
// or when only unposted lines are listed and the line is posted; else the
// line as listed (in plain mode without its account name, which only the
// printout looks up), counted in s.totals.
std::optional<ListedLine> TakeListedLine(ListingState& s, int lineNo, const BatchLine& line,
                                         std::string_view accountName);

// Lists line `lineNo` (TakeListedLine, then the screen or the printer).
// On paper, in posting mode `accountName` is what the posting run left for
// the line (the account's name, empty, or the reason it was refused); in
// plain mode the listing finds the name in the ledger itself and
// `accountName` is not used.
void ListLine(Frame& f, ListingState& s, int lineNo, const BatchLine& line, std::string_view accountName);

// The "Batch Total" lines (on paper a negative total prints without its
// sign, followed by "Cr").
void ListTotals(Frame& f, ListingState& s);

}  // namespace qm
