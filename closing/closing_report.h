// "Print Closing Entry Report": the client's closing and reversing entries
// in a range of entry numbers, each as a framed block with its description,
// kind, period and posting status and then its lines with the account name,
// number and amount, and empty columns on the right to note changes in.
#pragma once

#include "frame/frame.h"

namespace qm {

// Menu option 3 of QLG423.
void PrintClosingEntryReport(Frame& f);

}  // namespace qm
