/*
 * Shows the client's rules and changes them by number until ENTER leaves. MaintainOffsetRules
 * loads the list once and edits that copy; TypeRule changes it in place through ParseRule and
 * tells whether the entry was taken, and the whole list is saved after every change. A load error
 * ends the option before the loop, so no save can replace a file that was not read.
 */
#include "bankimport/offset_rules_screen.h"

#include <string>

#include "bankimport/import_files.h"
#include "bankimport/import_frame.h"
#include "frame/client_selection.h"
#include "qmlib/os/dos_names.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

constexpr const char* kTitle = "Rules for Offset Accounts";

void ListRules(Frame& f, const ImportTarget& target, const OffsetRules& rules) {
  f.ClearScreen();
  f.PrintCentredOnClearLineAt(0, "Company : " + f.Designation + "  " + f.CompanyName);
  f.PrintCentredAt(1, kTitle);
  f.PrintCentredAt(2, JoinDosPath(target.dataPath, target.RulesName()) + ", the first rule that matches wins");
  f.ScrollTop = 4;
  f.SetScrollTop();
  f.LocateAt(4, 0);
  f.ShowLine("Suspense account : " +
             (rules.suspenseAccount.empty() ? std::string("(none yet)") : rules.suspenseAccount));
  for (size_t k = 0; k < rules.rules.size(); ++k) {
    std::string number = std::to_string(k + 1);
    // Pads to three places, so 7 lines up under 12. The size test keeps the unsigned subtraction
    // from wrapping round once a number is longer than that.
    number.insert(0, number.size() < 3 ? 3 - number.size() : 0, ' ');
    f.ShowLine(number + "  " + rules.rules[k].Text());
  }
  f.EndShown("", 0);
  f.ScrollTop = 0;
  f.SetScrollTop();
}

// A rule typed; "" deletes the rule being changed.  False when refused.
bool TypeRule(Frame& f, OffsetRules& rules, size_t k) {
  // A `k` equal to the number of rules stands for a new rule, a smaller one for the rule at that
  // index.
  f.LocateAt(20, 0);
  f.ClearToEndOfScreen();
  f.Print("\"text\" or /expression/, then [deposits|withdrawals] [from A] [to A] account N [source S]");
  f.LocateAt(21, 0);
  f.Print(k < rules.rules.size() ? "Rule (ENTER deletes it) :" : "New rule :");
  const Reply reply = f.InputField({22, 0}, 79);
  if (reply.empty()) {
    // ENTER at a new rule leaves the list as it is, and still returns true.
    if (k < rules.rules.size()) rules.rules.erase(rules.rules.begin() + static_cast<long>(k));
    return true;
  }
  const RuleRead read = ParseRule(reply.text);
  if (!read.rule) {
    NoticeLines(f, kTitle, "The rule is refused: " + read.error + ".");
    return false;
  }
  if (k < rules.rules.size()) {
    // Replaced where it stands, so the rule keeps its turn; a new one goes to the end and is tried
    // last.
    rules.rules[k] = *read.rule;
  } else {
    rules.rules.push_back(*read.rule);
  }
  return true;
}

}  // namespace

void MaintainOffsetRules(Frame& f) {
  EnsureClient(f);
  const ImportTarget target = TargetOf(f);
  RulesRead rules = LoadOffsetRules(f.drives, target);
  if (!rules.error.empty()) return NoticeLines(f, kTitle, rules.error);
  for (;;) {
    ListRules(f, target, rules.rules);
    f.LocateAt(23, 0);
    f.ClearToEndOfLine();
    f.Print("Rule number to change, N new rule, S suspense account (ENTER = back) : ");
    const Reply reply = f.InputField({23, 72}, 4);
    if (reply.empty()) return;
    bool changed = false;
    if (reply == "N" || reply == "n") {
      changed = TypeRule(f, rules.rules, rules.rules.rules.size());
    } else if (reply == "S" || reply == "s") {
      f.LocateAt(22, 0);
      f.ClearToEndOfScreen();
      f.Print("Suspense account : ");
      const Reply account = f.InputField({22, 19}, Frame::AccountLength);
      // ENTER empties the account, and the next import then asks for one.
      rules.rules.suspenseAccount = TrimBlanks(account.text);
      changed = true;
    } else if (reply.value >= 1 && reply.value <= static_cast<double>(rules.rules.rules.size())) {
      // The list counts from 1: rule 3 is index 2.
      changed = TypeRule(f, rules.rules, static_cast<size_t>(reply.value) - 1);
    }
    if (changed) SaveOffsetRules(f.drives, target, rules.rules);
  }
}

}  // namespace qm
