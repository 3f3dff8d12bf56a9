// "Add/Change/Delete Accounts": the accounts of the current client's ledger
// for the current period, on the numbered-field form.
//
// Add: the number, name, F/S line and S/D code of a new account, sorted in
// at its place.  Change: the name, F/S line and S/D code; the number only
// while the account has no balance, no period activity and no last entry
// date (and nothing else names it).  Delete: refused while the balance, the
// period activity or the unclosed balance is not zero, or while an unposted
// batch line, a closing entry or a budget names the account.  Balances are
// never typed here: they change only by posting.  Every change is noted in
// the client's change log.
#pragma once

#include "frame/frame.h"

namespace qm {

void MaintainAccounts(Frame& f);

}  // namespace qm
