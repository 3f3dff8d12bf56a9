// Lookups: when an entry screen is given an account, employee or vendor
// number that is not on file, a window shows the entries that sort near it
// and lets the user page up and down through the file (wrapping from its
// end to its start and back).  The lookup returns nothing: the user reads
// the number off the window and types it again.
#pragma once

#include <string>
#include <string_view>

#include "formats/ledger_file.h"
#include "frame/frame.h"

namespace qm {

enum class PersonKind { kEmployee = 2, kVendor = 4 };

// The ledger is open as file 1; `search` is the failed account search.
void AccountLookup(Frame& f, std::string_view number, const SearchResult& search);
// The employee file open as file 2, or the vendor file as file 4; `search`
// the failed number search; `value` the number typed.
void PersonLookup(Frame& f, PersonKind kind, double value, const SearchResult& search);

// The number searches on the employee file (file 2; a found employee's
// deduction history, file 5, is read too) and the vendor file (file 4).
// Numbers outside 1-32000 (employees) or 1-26999 (vendors) are never
// searched.  Unlike the ledger search these can find record 1.
SearchResult FindEmployee(Frame& f, double value);
// The same on the employee file open as file `fileNo` (a posting's own).
SearchResult FindEmployeeIn(Frame& f, int fileNo, double value);
SearchResult FindVendor(Frame& f, double value);

}  // namespace qm
