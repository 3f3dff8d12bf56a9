// The client list and the missing-ledger dialog.
#include <algorithm>

#include "qmlib/os/dos_names.h"
#include "qmlib/services/library.h"
#include "qmlib/services/library_internal.h"
#include "qmlib/services/list_keys.h"

namespace qm {
namespace {

// Rows count from 0: the entries take rows 4 to 18, the page line row 20, the prompt row 21 and
// the help line row 23. With one more row per page the page line would land on the prompt.
constexpr int kFirstRow = 4;
constexpr int kRowsPerPage = 15;
constexpr int kPromptRow = 21;
// Designations are 1 to 3 characters.
constexpr size_t kDesignationLength = 3;

// Rounds up: 15 clients make 1 page, 16 make 2. An empty list still has one page, so that PageUp,
// which wraps to pages - 1, cannot reach page -1.
int ClientListPages(int count) { return std::max(1, (count + kRowsPerPage - 1) / kRowsPerPage); }

}  // namespace

bool IsValidDesignationText(std::string_view designation) {
  if (designation.empty() || designation.size() > 3) return false;
  if (designation.find_first_of(" .") != std::string_view::npos) return false;
  return IsValidDosNamePart(designation);
}

// One page of the client list with the bar (a 1-based entry, 0 for none)
// and what was typed so far; the cursor left in the reply field.
void Library::DrawClientList(std::span<const ClientEntry> clients, int page, int bar, std::string_view typed) {
  const int count = static_cast<int>(clients.size());
  const int pages = ClientListPages(count);
  // Row 24 keeps a refusal notice until the next key.
  screen_.Fill(0, 0, kPromptRow + 2, Screen::kColumns - 1, ' ', screen_.attribute());
  const uint8_t normal = screen_.attribute();
  // Swaps the two colour halves of the attribute, so 0x17 becomes 0x71.
  const uint8_t highlight = static_cast<uint8_t>(((normal & 15) << 4) | (normal >> 4));
  screen_.PutText(0, 1, "Client List", normal);
  const std::string date = "System date " + ItemText(items::kSystemDate);
  screen_.PutText(0, Screen::kColumns - 1 - static_cast<int>(date.size()), date, normal);
  screen_.PutText(2, 2, "File  Client Name", normal);
  for (int k = 0; k < kRowsPerPage; ++k) {
    const int index = page * kRowsPerPage + k;
    if (index >= count) break;
    std::string line = clients[static_cast<size_t>(index)].designation;
    // Pads the designation to six characters, which puts the name under the "Client Name" heading.
    line.resize(6, ' ');
    line += clients[static_cast<size_t>(index)].name.substr(0, 60);
    // The bar counts from 1 and the index from 0, so a bar of 0 matches no row.
    screen_.PutText(kFirstRow + k, 2, line, index + 1 == bar ? highlight : normal);
  }
  if (count == 0) screen_.PutText(kFirstRow, 2, "(no clients in the register)", normal);
  if (pages > 1)
    screen_.PutText(kFirstRow + kRowsPerPage + 1, 2,
                    "Page " + std::to_string(page + 1) + " of " + std::to_string(pages) + "   PageUp/PageDown", normal);
  screen_.PutText(kPromptRow + 2, 2, "Type the file designation and ENTER, or use the arrows.  F8 = system date",
                  normal);
  const std::string prompt = "File designation : ";
  screen_.PutText(kPromptRow, 2, prompt, normal);
  const int field = 2 + static_cast<int>(prompt.size());
  screen_.PutText(kPromptRow, field, std::string(typed), normal);
  screen_.MoveTo(kPromptRow, field + static_cast<int>(typed.size()));
}

// ENTER: what was typed, or else the client under the bar.  nullopt when
// that is nothing (the bell) or no designation a file can carry (refused,
// the field cleared).
std::optional<std::string> Library::ClientListEnter(std::span<const ClientEntry> clients, ListKeys& keys) {
  std::string chosen = keys.typed();
  // Typed text wins; the bar is only the fallback, and the test for 0 keeps the index from going
  // below the first entry.
  if (chosen.empty() && keys.bar() > 0) chosen = clients[static_cast<size_t>(keys.bar() - 1)].designation;
  while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
  // Trailing blanks are gone by now, so a text of blanks only rings the bell instead of being
  // refused as a designation.
  if (chosen.empty()) {
    Bell();
    return std::nullopt;
  }
  if (!IsValidDesignationText(chosen)) {
    // Without this, a "b" typed after a refused "a." would be added to it.
    keys.ClearTyped();
    InvalidEntry(0);
    return std::nullopt;
  }
  return chosen;
}

ClientChoice Library::ClientList(std::span<const ClientEntry> clients, std::string_view offered) {
  const int count = static_cast<int>(clients.size());
  const int pages = ClientListPages(count);
  int page = 0;
  ListKeys keys(count, kDesignationLength, ListKeys::Field::kCapitals, ListKeys::Bar::kClamped);
  // An empty offer matches nothing, even an entry whose designation is empty.
  const auto at = std::find_if(clients.begin(), clients.end(),
                               [&](const ClientEntry& c) { return !offered.empty() && c.designation == offered; });
  if (at != clients.end()) {
    // With C16 offered as the 17th client, the bar is 17 and the page (17 - 1) / 15 = 1, the
    // second.
    keys.SetBar(static_cast<int>(at - clients.begin()) + 1);
    page = (keys.bar() - 1) / kRowsPerPage;
  }
  ClearScreen();
  for (;;) {
    DrawClientList(clients, page, keys.bar(), keys.typed());
    const KeyPress key = WaitKey();
    ClearNotice();
    const int pageFirst = page * kRowsPerPage + 1;
    // The range tells the arrows where to start when there is no bar: on the second page of 17
    // clients it is 16 to 17. Each `continue` goes back to redraw; only kOther falls through to
    // the switch below.
    switch (keys.Take(key, pageFirst, std::min(count, pageFirst + kRowsPerPage - 1))) {
      case ListKeys::Step::kTyped:
        keys.SetBar(0);  // a designation typed is chosen over the bar
        continue;
      case ListKeys::Step::kRefused:
        Bell();
        continue;
      case ListKeys::Step::kMoved:
        // The bar may cross a page edge: moving from entry 15 to 16 turns to the second page.
        if (keys.bar() > 0) page = (keys.bar() - 1) / kRowsPerPage;
        continue;
      case ListKeys::Step::kErased:
        continue;
      case ListKeys::Step::kOther:
        break;
    }
    switch (key.code) {
      case key_codes::kPageDown:
      case key_codes::kPageUp:
        if (key.code == key_codes::kPageDown)
          page = page + 1 < pages ? page + 1 : 0;
        else
          page = page > 0 ? page - 1 : pages - 1;
        // The bar follows to the top of the page.
        if (keys.bar() > 0) keys.SetBar(std::min(count, page * kRowsPerPage + 1));
        break;
      case key_codes::kF8:
        // The result is not needed: the next pass redraws the heading with the date then in force.
        ChangeSystemDate();
        break;
      case key_codes::kEscape:
        return {"", key_codes::kEscape};
      case key_codes::kCtrlC:
        return {"\x03", key_codes::kCtrlC};
      case key_codes::kEnter:
        // On nullopt the loop goes on, so ENTER leaves the list only with a valid designation.
        if (const std::optional<std::string> chosen = ClientListEnter(clients, keys))
          return {*chosen, key_codes::kEnter};
        break;
      default:
        Bell();
    }
  }
}

// Leaves the loop by `break` alone, so that the window is closed on every way out. newDate is true
// only once a valid date has been stored; otherwise the key tells how the reply ended.
MissingLedgerAnswer Library::MissingLedger(std::string_view designation, std::string_view period, bool notInRegister) {
  OpenWindow("No Ledger File", 8);
  if (notInRegister) {
    Print("There is no client " + std::string(designation) + " in the client register.");
  } else {
    // A period of "0387" prints as "03/87". The min keeps substr from throwing when the period is
    // shorter than two characters.
    Print("Client " + std::string(designation) + " has no general ledger file for the period " +
          std::string(period.substr(0, 2)) + "/" + std::string(period.substr(std::min<size_t>(2, period.size()))) +
          ".");
  }
  NewLine();
  NewLine();
  Print("Type a new system date (MM/DD/YY) to work in another period,");
  NewLine();
  Print("or press ENTER to choose another client.");
  NewLine();
  NewLine();
  MissingLedgerAnswer answer;
  for (;;) {
    Print("New system date : ");
    const TypedReply reply = InputLine(8);
    answer.key = reply.key;
    if (reply.key == key_codes::kEscape || reply.key == key_codes::kCtrlC || reply.text.empty()) break;
    // Puts the slashes into a date typed without them, 040188 becoming 04/01/88, before it is
    // checked.
    const std::string date = TypedDate(reply.text);
    if (!IsValidDate(date)) {
      InvalidEntry(5);
      continue;
    }
    // Storing the date also moves the period record to the date's month and year.
    StoreSystemDate(date);
    answer.newDate = true;
    break;
  }
  CloseWindow();
  return answer;
}

}  // namespace qm
