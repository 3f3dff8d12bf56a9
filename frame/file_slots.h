// The file numbers (slots of the record-file layer) the frame itself opens.
// Every program opens the current client's ledger as file 1: client
// selection, the balance check and the account lookup read it there.
#pragma once

namespace qm {

inline constexpr int kLedgerFile = 1;

}  // namespace qm
