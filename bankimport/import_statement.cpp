/*
 * Drives one import from the first question to the written batch. ImportBankStatement collects the
 * profile, the statement's rows and the offset rules in turn, stops at the first that fails, and
 * has PlanImport make one ImportPlan of them. Preview loops over that plan: ChangeRow and
 * SkipDuplicates edit it, and WritePlan hands it to AppendImport only after the user's Y. The
 * rules are shared the same way, so a suspense account or a kept rule changes both the list in
 * memory and the client's rules file, even when no line is written in the end.
 */
#include "bankimport/import_statement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bankimport/batch_append.h"
#include "bankimport/file_slots.h"
#include "bankimport/import_files.h"
#include "bankimport/import_frame.h"
#include "bankimport/row_fingerprint.h"
#include "bankimport/statement_rows.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "frame/lookups.h"
#include "frame/posting_recovery.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/file_util.h"

namespace qm {

namespace {

constexpr const char* kTitle = "Import a Bank Statement";

void Heading(Frame& f, std::string_view second) {
  f.ClearScreen();
  f.PrintCentredOnClearLineAt(0, "Company : " + f.Designation + "  " + f.CompanyName);
  f.PrintCentredAt(1, kTitle);
  if (!second.empty()) f.PrintCentredAt(2, second);
}

// The profile to read with: chosen from the installation's profiles.
const BankProfile* ChooseProfile(Frame& f, const std::vector<BankProfile>& profiles) {
  if (profiles.empty()) {
    NoticeLines(f, kTitle, "There are no bank profiles yet: set one up with \"Bank Profiles\" first.");
    return nullptr;
  }
  std::vector<std::string> names;
  // At most 14 names are offered. They keep the order of `profiles`, so the number chosen leads
  // straight back to the profile: choice 3 is profiles[2].
  for (const BankProfile& p : profiles)
    if (names.size() < 14) names.push_back(p.name);
  const int k = ChooseFrom(f, "Which bank's statement is it", names);
  if (k < 1 || k > static_cast<int>(names.size())) return nullptr;
  // The pointer is into the caller's vector, which has to stay alive and unchanged while the
  // profile is in use.
  return &profiles[static_cast<size_t>(k - 1)];
}

// The statement's bytes, from a DOS name (with a drive letter) or a path
// of this machine; false when the user gave none or it cannot be read.
bool ReadStatementFile(Frame& f, std::string& bytes) {
  f.LocateAt(5, 0);
  f.Print("Statement file (CSV), a path or a DOS name such as C:\\BANK\\MARCH.CSV :");
  const Reply reply = f.InputField({6, 0}, 78);
  if (reply.empty()) return false;
  // The typed text is converted from code page 437 to UTF-8 before it serves as a path; the notice
  // below shows it as typed.
  const std::string typed = Cp437ToUtf8(TrimBlanks(reply.text));
  // A colon in second place marks a DOS name: C:\BANK\MARCH.CSV goes through the drive mapping,
  // while bank/march.csv is taken as it stands.
  const std::string host = typed.size() > 1 && typed[1] == ':' ? f.drives.Resolve(typed) : typed;
  if (!f.drives.env().Exists(host) || f.drives.env().IsDirectory(host)) {
    NoticeLines(f, kTitle, "There is no file " + reply.text + ".");
    return false;
  }
  const std::vector<uint8_t> read = ReadWholeFile(f.drives.env(), host);
  bytes.assign(read.begin(), read.end());
  return true;
}

// The suspense account, asked once and kept with the rules.
bool EnsureSuspense(Frame& f, const ImportTarget& target, OffsetRules& rules) {
  // Rules that already name an account skip the question. Otherwise it is repeated until the
  // ledger has the number, or ENTER returns false and ends the import.
  while (rules.suspenseAccount.empty()) {
    f.LocateAt(8, 0);
    f.ClearToEndOfLine();
    f.Print("Suspense account for the rows no rule places : ");
    const Reply reply = f.InputField({8, 48}, Frame::AccountLength);
    if (reply.empty()) return false;
    LedgerFile ledger(f.files, kLedgerFile);
    const SearchResult found = ledger.FindAccount(reply.text);
    if (!found.found) {
      AccountLookup(f, reply.text, found);
      // After the lookup the question is asked again, so only a number that FindAccount finds
      // leaves the loop.
      continue;
    }
    rules.suspenseAccount = TrimBlanks(reply.text);
    // Saved at once, so the account is kept even if the user then leaves the preview without
    // writing.
    SaveOffsetRules(f.drives, target, rules);
  }
  return true;
}

void ShowPreview(Frame& f, const ImportPlan& plan) {
  Heading(f, "Bank : " + plan.profile);
  f.LocateAt(3, 0);
  f.Print(PreviewHeading()[0]);
  f.LocateAt(4, 0);
  f.Print(PreviewHeading()[1]);
  // Rows scroll from screen row 5 down, below the title and the two column headings. The top goes
  // back to 0 afterwards, or the next screens would inherit the smaller area.
  f.ScrollTop = 5;
  f.SetScrollTop();
  f.LocateAt(5, 0);
  for (size_t k = 0; k < plan.rows.size(); ++k) f.ShowLine(PreviewLine(plan, k));
  for (const std::string& line : PreviewSummary(plan)) f.ShowLine(line);
  f.EndShown("", 0);
  f.ScrollTop = 0;
  f.SetScrollTop();
}

// A changed account kept as a rule, tried before the others.
void KeepAsRule(Frame& f, const ImportTarget& target, OffsetRules& rules, const PlannedRow& row) {
  f.OpenWindow("New Rule", 2);
  // The pattern is the batch's 24-character description in capitals with runs of blanks made one:
  // "Office  Depot" gives "OFFICE DEPOT".
  const std::string pattern = NormalisedText(BatchDescription(row.row));
  const Reply reply = f.AskYesNoInWindow("Keep account " + row.account + " for \"" + pattern + "\" as a rule ? ");
  f.CloseWindow();
  if (reply != "Y") return;
  // The rule is put together as a line and parsed, so it passes the same checks as a rule that was
  // typed or read from the file.
  const RuleRead rule = ParseRule("\"" + pattern + "\" account " + row.account);
  if (!rule.rule) return;  // a description the rule syntax cannot carry
  // In front, because the first match wins: at the end, an older rule that also fits the row would
  // still be the one used.
  rules.rules.insert(rules.rules.begin(), *rule.rule);
  SaveOffsetRules(f.drives, target, rules);
}

// One row's account changed (the account lookup for a number not in the
// ledger) or the row left out or taken back.
void ChangeRow(Frame& f, const ImportTarget& target, ImportPlan& plan, OffsetRules& rules) {
  f.LocateAt(22, 0);
  f.ClearToEndOfScreen();
  f.Print("Row number : ");
  const Reply number = f.InputField({22, 13}, 4);
  // The range is checked before the cast. The cast drops a fraction, so 2.5 means row 2, index 1.
  if (number.value < 1 || number.value > static_cast<double>(plan.rows.size())) return;
  const auto k = static_cast<size_t>(number.value) - 1;
  for (;;) {
    f.LocateAt(23, 0);
    f.ClearToEndOfLine();
    f.Print("Account (S leaves the row out or takes it back, ENTER keeps) : ");
    const Reply reply = f.InputField({23, 64}, Frame::AccountLength);
    if (reply.empty()) return;
    // Tested before the ledger is searched, so S toggles the row whatever accounts exist.
    if (reply == "S" || reply == "s") {
      plan.rows[k].skip = !plan.rows[k].skip;
      return;
    }
    LedgerFile ledger(f.files, kLedgerFile);
    const SearchResult found = ledger.FindAccount(reply.text);
    if (!found.found) {
      AccountLookup(f, reply.text, found);
      continue;
    }
    // The plan is changed first, because KeepAsRule takes the account from the row.
    SetRowAccount(f.files, plan, k, reply.text);
    KeepAsRule(f, target, rules, plan.rows[k]);
    return;
  }
}

// Writes the plan when the user says so; true when the option is done.
bool WritePlan(Frame& f, const ImportTarget& target, const ImportPlan& plan) {
  // False brings the user back to the preview, where the rows can still be changed.
  if (const std::string problem = plan.Problem(); !problem.empty()) {
    NoticeLines(f, kTitle, "Nothing can be written yet: " + problem + ".");
    return false;
  }
  f.OpenWindow(kTitle, 2);
  const Reply reply = f.AskYesNoInWindow("Write these lines to the batch ? ");
  f.CloseWindow();
  if (reply != "Y") return false;
  AppendResult added;
  try {
    // Lives for the append alone: it ends with the try block, before any notice waits for the
    // user. Exceptions other than ImportRefused pass on to the caller.
    const PostingScope scope(f);
    added = AppendImport(f.files, target, plan);
  } catch (const ImportRefused& refused) {
    NoticeLines(f, kTitle, std::string(refused.what()) + ". Nothing was written.");
    // True here means finished, not written: Preview ends and the refused plan is not offered
    // again.
    return true;
  }
  NoticeLines(f, kTitle,
              added.lines == 0 ? std::string("No lines were added to the batch.")
                               : std::to_string(added.lines) + " lines were added to the batch, lines " +
                                     std::to_string(added.firstLine) + " to " +
                                     std::to_string(added.firstLine + added.lines - 1) + ".");
  return true;
}

// The preview and its choices until the lines are written or the user
// leaves.
void Preview(Frame& f, const ImportTarget& target, ImportPlan& plan, OffsetRules& rules) {
  for (;;) {
    ShowPreview(f, plan);
    // One left-out duplicate is enough to turn the third choice into taking them back; the same
    // flag, negated, goes to SkipDuplicates, so label and action agree.
    const bool skipped = plan.Duplicates() > 0 &&
                         plan.rows.end() != std::find_if(plan.rows.begin(), plan.rows.end(),
                                                         [](const PlannedRow& r) { return r.duplicate && r.skip; });
    const int choice =
        ChooseFrom(f, "What next",
                   {"Write these lines to the batch", "Change a Row's Account or Leave It Out",
                    skipped ? "Take the Duplicates Back In" : "Leave Out the Duplicates", "Leave Without Writing"});
    // When WritePlan returns false, no later test fits choice 1 and the loop shows the plan again.
    if (choice == 1 && WritePlan(f, target, plan)) return;
    if (choice == 2) ChangeRow(f, target, plan, rules);
    if (choice == 3) SkipDuplicates(plan, !skipped);
    if (choice == 4 || choice == 0) return;
  }
}

}  // namespace

void ImportBankStatement(Frame& f) {
  EnsureClient(f);
  const ImportTarget target = TargetOf(f);
  Heading(f, "");
  const ProfilesRead profiles = LoadBankProfiles(f.drives, target);
  if (!profiles.error.empty()) return NoticeLines(f, kTitle, profiles.error);
  const BankProfile* profile = ChooseProfile(f, profiles.profiles);
  if (profile == nullptr) return;
  Heading(f, "Bank : " + profile->name);
  std::string bytes;
  if (!ReadStatementFile(f, bytes)) return;
  const StatementRead statement = ReadStatement(bytes, *profile);
  if (!statement.ok()) return NoticeLines(f, "The Statement Is Refused", statement.error + ". Nothing was written.");
  RulesRead rules = LoadOffsetRules(f.drives, target);
  if (!rules.error.empty()) return NoticeLines(f, kTitle, rules.error);
  f.files.CloseDataFile(0);
  // An empty text means the files are open. This comes before EnsureSuspense, which searches the
  // ledger through f.files.
  if (const std::string busy = OpenImportFiles(f.files, target); !busy.empty()) return NoticeLines(f, kTitle, busy);
  // Needed before planning, since a row that no rule matches goes to the suspense account.
  if (!EnsureSuspense(f, target, rules.rules)) return;
  ImportPlan plan = PlanImport(f.files, target, profile->name, profile->cashAccount, statement.rows, rules.rules);
  Preview(f, target, plan, rules.rules);
}

}  // namespace qm
