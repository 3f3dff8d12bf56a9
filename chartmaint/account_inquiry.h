// The account inquiry: for one account of the current client's ledger, its
// master data, balance, period activity and last entry date, and every
// journal pair of the period's posting journal that names it, with a
// running total, paged on the screen and printable.  The journal is only
// read.
//
// A reusable unit: the chart maintenance's "Account Inquiry" asks for the
// number, and any program that shows accounts (the financial statements)
// can drill down into one with ShowAccountInquiry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"
#include "frame/frame.h"
#include "records/record_file.h"

namespace qm {

// One journal pair on the account.
struct AccountPosting {
  std::string date;         // MM/DD/YY
  int source = 0;           // 1-7, the batch source codes
  double reference = 0;     // check and payroll entries; 0 for the others
  std::string description;  // 20 characters (check, payroll) or 24
  double amount = 0;
  double runningTotal = 0;  // the opening balance and the amounts so far, this one included
  int journalRecord = 0;    // where the entry stands in the journal
};

// The pairs naming `account` (padded to 10) in the journal open as file f,
// in journal order, the running total starting from `opening` (the
// account's balance before the period: its balance less its period
// activity, so the last running total is the balance).  Entries the record
// does not hold whole (a damaged count or length) end the reading of that
// record.
std::vector<AccountPosting> PostingsToAccount(RecordFiles& files, int f, std::string_view account, double opening = 0);

// The line under the postings: how many, their sum under the amounts and
// the last running total (the opening balance when there are none) under
// the running totals.
std::string PostingsTotalLine(const std::vector<AccountPosting>& postings, double opening);

// The directory of the period's journal: its DataPath slot, or the
// ledger's where the program keeps no slots beyond the first data path
// (the later programs, such as the financial statements).
const std::string& JournalPath(const Frame& f);

// The inquiry screen for the account numbered `number` of the ledger open
// as file 1 (the current client's, for the current period).  Opens the
// period's journal as file 2 to read, if it exists, and closes it again.
// Returns when the user presses ENTER (or F1); ESC leaves for the menu.
void ShowAccountInquiry(Frame& f, std::string_view number);

// The menu option: asks for account numbers (the lookup helps with one that
// is not in the chart) and shows each.
void AccountInquiry(Frame& f);

}  // namespace qm
