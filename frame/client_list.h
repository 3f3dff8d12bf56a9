// Choosing several clients: designations typed one by one into a numbered
// list on the screen, up to kMaxSelectedClients, then validated, the way
// the programs that work on selected clients take them (the month start
// of QLG421, the overview of the clients of QLG414).
//
// The screen: "What is the COMPANY number ? " on row 3, the list from row
// 6 in columns of fifteen, and on row 22 the keys: F2 ends the list, F1
// takes back the last entry; at "Press ENTER to validate" F2 goes back to
// the list and F1 starts over.  A designation already in the list, one
// that is no designation, and one the program refuses are each said so,
// and the user types another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/frame.h"

namespace qm {

inline constexpr int kMaxSelectedClients = 75;

// Why `designation` cannot join the list, shown in a window ("" when it
// can).
using ClientRefusal = std::function<std::string(Frame& f, const std::string& designation)>;

// The designations typed, in the order typed; empty when the user typed
// none.  `showTitle` draws the screen's title again when the user starts
// over.
std::vector<std::string> TypeClientList(Frame& f, const ClientRefusal& refusal,
                                        const std::function<void(Frame&)>& showTitle);

}  // namespace qm
