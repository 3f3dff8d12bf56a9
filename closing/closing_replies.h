// What QLG423's prompts accept: the rules that turn a reply into an entry
// number, a field number, a letter, an amount or a range of the report,
// apart from the screens that ask, so that each rule reads (and is tested)
// on its own.
#pragma once

#include <string_view>

#include "frame/frame.h"

namespace qm::closing {

// The entry number the entry-number question's reply names, 1 to
// kMaxClosingEntry and a whole number; 0 when it names none.
int EntryNumberOf(const Reply& reply);

// The field the edit screen's validation reply names, 1 to 26 and a whole
// number; 0 when it names none (the entry is then checked and written).
int EntryFieldOf(const Reply& reply);

// The reply's one character in capitals when it is one of `allowed`
// (capitals); 0 otherwise.
char LetterOf(const Reply& reply, std::string_view allowed);

// The reply as an amount: false when it is not a number at all (digits
// with at most one point, blanks, a sign or a trailing "-", "$" and
// thousands commas are numbers; letters are not).
bool IsAmountText(std::string_view reply);

// The records of the report's range: the first record the starting entry
// number `typed` gives (record 2, entry 1's reversal, for anything below 2),
// and the last the ending entry number gives in a file of `count` records
// (the last record when it is below 1 or past the file).  The caller
// refuses a starting number above kMaxClosingEntry or past the file, and a
// range that ends before it starts.
int FirstReportRecord(double typed);
int LastReportRecord(double typed, int count);

}  // namespace qm::closing
