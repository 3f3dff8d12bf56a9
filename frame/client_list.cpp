#include "frame/client_list.h"

#include <algorithm>

#include "frame/client_selection.h"

namespace qm {
namespace {

void ShowListEntry(Frame& f, int n, const std::string& text) {
  f.LocateAt((n - 1) % 15 + 6, (n - 1) / 15 * 15);
  f.Print(text);
}

std::string ListNumber(int n) {
  std::string number = std::to_string(n);
  return std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + ") ";
}

void ClearPromptRow(Frame& f, int row) {
  f.LocateAt(row, 0);
  f.ClearToEndOfLine();
}

// `designation` (typed, in capitals) added to the list and shown in it;
// false, with the reason shown, when it cannot be.
bool AddDesignation(Frame& f, std::vector<std::string>& list, const std::string& designation,
                    const ClientRefusal& refusal) {
  if (designation.size() < 1 || designation.size() > 2 || !IsValidDesignation(designation)) {
    f.InvalidEntry(0);
    return false;
  }
  if (std::find(list.begin(), list.end(), designation) != list.end()) {
    f.LocateAt(4, 0);
    f.Print(">>> This number has already been selected.  Press ENTER to try again : ");
    f.InputLine();
    return false;
  }
  const std::string refused = refusal(f, designation);
  if (!refused.empty()) {
    f.AskInWindow(refused);
    return false;
  }
  list.push_back(designation);
  const int n = static_cast<int>(list.size());
  ShowListEntry(f, n, ListNumber(n) + designation);
  return true;
}

// The designations typed into `list` until F2 ends it (or it is full);
// false when ENTER was given on an empty list.
bool TypeDesignations(Frame& f, std::vector<std::string>& list, const ClientRefusal& refusal) {
  f.LocateAt(3, 14);
  f.Print("What is the COMPANY number ? ");
  ClearPromptRow(f, 22);
  f.LocateAt(22, 15);
  f.Print("(Press F2 to finish, F1 to redo the last entry)");
  for (;;) {
    ClearPromptRow(f, 4);
    f.LocateAt(3, 50);
    f.ClearToEndOfLine();
    // In capitals, as designations are; F1's and F2's characters have no case.
    const Reply reply = f.AskYesNo();
    if (reply.empty()) {
      if (list.empty()) return false;
    } else if (reply == "*") {
      if (!list.empty()) return true;
    } else if (reply == "@") {
      if (!list.empty()) {
        ShowListEntry(f, static_cast<int>(list.size()), std::string(14, ' '));
        list.pop_back();
      }
    } else if (AddDesignation(f, list, reply.text, refusal) && static_cast<int>(list.size()) >= kMaxSelectedClients) {
      f.Bell();
      return true;
    }
  }
}

}  // namespace

std::vector<std::string> TypeClientList(Frame& f, const ClientRefusal& refusal,
                                        const std::function<void(Frame&)>& showTitle) {
  std::vector<std::string> list;
  for (;;) {
    if (!TypeDesignations(f, list, refusal)) return list;
    // F2's reply (the command character) does not stay in the field.
    f.LocateAt(3, 50);
    f.ClearToEndOfLine();
    ClearPromptRow(f, 22);
    f.LocateAt(22, 5);
    f.Print("Press ENTER to validate (F2 to redo the last entry, F1 to start over)");
    const Reply validation = f.InputLine();
    if (validation == "*") continue;
    if (validation == "@") {
      list.clear();
      showTitle(f);
      continue;
    }
    return list;
  }
}

}  // namespace qm
