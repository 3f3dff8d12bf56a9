/*
 * Lets the user add, change or delete bank profiles, and saves the whole list after each deletion
 * or accepted edit. MaintainBankProfiles loads the profiles once, then loops over a menu.
 * EditProfile works on a copy, which goes into the list only when it is consistent and its name is
 * free.
 */
#include "bankimport/bank_profiles_screen.h"

#include <string>
#include <vector>

#include "bankimport/import_files.h"
#include "bankimport/import_frame.h"
#include "frame/ask_choice.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

constexpr const char* kTitle = "Bank Profiles";

// Each setting asked with its value shown; ENTER keeps it.  False when the
// profile that results is refused (the user is told why).
bool EditProfile(Frame& f, BankProfile& profile) {
  f.ClearScreen();
  f.PrintCentredAt(0, kTitle);
  f.PrintCentredAt(1, "ENTER keeps a value; a blank (space) empties an optional one");
  f.LocateAt(3, 0);
  f.Print("Name : " + profile.name);
  Reply name = f.InputField({3, 30}, kProfileNameLength);
  if (!name.empty()) profile.name = TrimBlanks(name.text);
  int row = 4;
  // The list is built once, before any setting changes, so a question repeated after a refused
  // value still shows the value from the start.
  for (const auto& [key, value] : ProfileValues(profile)) {
    for (;;) {
      f.LocateAt(row, 0);
      f.ClearToEndOfLine();
      f.Print(key + " : " + value);
      const Reply reply = f.InputField({row, 40}, 20);
      if (reply.empty()) break;
      std::string error;
      if (SetProfileValue(profile, key, reply.text, error)) break;
      NoticeLines(f, kTitle, error + ".");
    }
    ++row;
  }
  // Checked only after the last question, because moving from one amount column to two passes
  // through states that Problem refuses.
  if (const std::string problem = profile.Problem(); !problem.empty()) {
    NoticeLines(f, kTitle, "The profile is not kept: " + problem + ".");
    return false;
  }
  return true;
}

}  // namespace

void MaintainBankProfiles(Frame& f) {
  const ImportTarget target = TargetOf(f);
  ProfilesRead read = LoadBankProfiles(f.drives, target);
  // Without this return, a later save could write over the file with a list that did not load.
  if (!read.error.empty()) return NoticeLines(f, kTitle, read.error);
  for (;;) {
    f.ClearScreen();
    std::vector<std::string> names;
    // The names are the first profiles in list order, so choice k is index k - 1. With three
    // profiles, choice 4 adds a new one.
    for (const BankProfile& p : read.profiles)
      if (names.size() < 14) names.push_back(p.name);
    names.push_back("Add a New Profile");
    const int k = ChooseFrom(f, "Which bank profile", names);
    if (k < 1 || k > static_cast<int>(names.size())) return;
    const bool adding = k == static_cast<int>(names.size());
    if (!adding && ChooseFrom(f, read.profiles[static_cast<size_t>(k - 1)].name, {"Change It", "Delete It"}) == 2) {
      read.profiles.erase(read.profiles.begin() + (k - 1));
      SaveBankProfiles(f.drives, target, read.profiles);
      continue;
    }
    BankProfile profile = adding ? BankProfile{} : read.profiles[static_cast<size_t>(k - 1)];
    if (!EditProfile(f, profile)) continue;
    const BankProfile* same = FindProfile(read.profiles, profile.name);
    // A profile that keeps its name, or changes only its capitals, finds itself; comparing
    // addresses lets that through.
    if (same != nullptr && (adding || same != &read.profiles[static_cast<size_t>(k - 1)])) {
      NoticeLines(f, kTitle, "There is a profile " + profile.name + " already.");
      continue;
    }
    if (adding) {
      read.profiles.push_back(profile);
    } else {
      read.profiles[static_cast<size_t>(k - 1)] = profile;
    }
    SaveBankProfiles(f.drives, target, read.profiles);
  }
}

}  // namespace qm
