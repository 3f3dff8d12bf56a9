// The client list and the missing-ledger dialog.
#include <algorithm>

#include "qmlib/os/dos_names.h"
#include "qmlib/services/library.h"
#include "qmlib/services/library_internal.h"

namespace qm {
namespace {

constexpr int kFirstRow = 4;
constexpr int kRowsPerPage = 15;
constexpr int kPromptRow = 21;

}  // namespace

bool IsValidDesignationText(std::string_view designation) {
  if (designation.empty() || designation.size() > 3) return false;
  if (designation.find_first_of(" .") != std::string_view::npos) return false;
  return IsValidDosNamePart(designation);
}

ClientChoice Library::ClientList(std::span<const ClientEntry> clients) {
  const int count = static_cast<int>(clients.size());
  const int pages = std::max(1, (count + kRowsPerPage - 1) / kRowsPerPage);
  int page = 0;
  int bar = -1;  // index into clients, -1 for none
  std::string typed;
  ClearScreen();
  for (;;) {
    // Row 24 keeps a refusal notice until the next key.
    screen_.Fill(0, 0, kPromptRow + 2, Screen::kColumns - 1, ' ', screen_.attribute());
    const uint8_t normal = screen_.attribute();
    const uint8_t highlight = static_cast<uint8_t>(((normal & 15) << 4) | (normal >> 4));
    screen_.PutText(0, 1, "Client List", normal);
    const std::string date = "System date " + ItemText(items::kSystemDate);
    screen_.PutText(0, Screen::kColumns - 1 - static_cast<int>(date.size()), date, normal);
    screen_.PutText(2, 2, "File  Client Name", normal);
    for (int k = 0; k < kRowsPerPage; ++k) {
      const int index = page * kRowsPerPage + k;
      if (index >= count) break;
      std::string line = clients[static_cast<size_t>(index)].designation;
      line.resize(6, ' ');
      line += clients[static_cast<size_t>(index)].name.substr(0, 60);
      screen_.PutText(kFirstRow + k, 2, line, index == bar ? highlight : normal);
    }
    if (count == 0) screen_.PutText(kFirstRow, 2, "(no clients in the register)", normal);
    if (pages > 1)
      screen_.PutText(kFirstRow + kRowsPerPage + 1, 2,
                      "Page " + std::to_string(page + 1) + " of " + std::to_string(pages) + "   PageUp/PageDown",
                      normal);
    screen_.PutText(kPromptRow + 2, 2, "Type the file designation and ENTER, or use the arrows.  F8 = system date",
                    normal);
    const std::string prompt = "File designation : ";
    screen_.PutText(kPromptRow, 2, prompt, normal);
    const int field = 2 + static_cast<int>(prompt.size());
    screen_.PutText(kPromptRow, field, typed, normal);
    screen_.MoveTo(kPromptRow, field + static_cast<int>(typed.size()));

    const KeyPress key = WaitKey();
    ClearNotice();
    switch (key.code) {
      case key_codes::kNone: {
        char c = static_cast<char>(key.value);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (typed.size() < 3) {
          typed += c;
          bar = -1;
        } else {
          Bell();
        }
        break;
      }
      case key_codes::kBackspace:
        if (!typed.empty()) typed.pop_back();
        break;
      case key_codes::kDown:
      case key_codes::kRight:
        if (count > 0) {
          bar = bar < 0 ? page * kRowsPerPage : std::min(count - 1, bar + 1);
          page = bar / kRowsPerPage;
          typed.clear();
        }
        break;
      case key_codes::kUp:
      case key_codes::kLeft:
        if (count > 0) {
          bar = bar < 0 ? std::min(count - 1, page * kRowsPerPage + kRowsPerPage - 1) : std::max(0, bar - 1);
          page = bar / kRowsPerPage;
          typed.clear();
        }
        break;
      case key_codes::kPageDown:
        page = page + 1 < pages ? page + 1 : 0;
        if (bar >= 0) bar = std::min(count - 1, page * kRowsPerPage);
        break;
      case key_codes::kPageUp:
        page = page > 0 ? page - 1 : pages - 1;
        if (bar >= 0) bar = std::min(count - 1, page * kRowsPerPage);
        break;
      case key_codes::kF8:
        ChangeSystemDate();
        break;
      case key_codes::kEscape:
        return {"", key_codes::kEscape};
      case key_codes::kCtrlC:
        return {"\x03", key_codes::kCtrlC};
      case key_codes::kEnter: {
        std::string chosen = typed;
        if (chosen.empty() && bar >= 0) chosen = clients[static_cast<size_t>(bar)].designation;
        while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
        if (chosen.empty()) {
          Bell();
          break;
        }
        if (!IsValidDesignationText(chosen)) {
          typed.clear();
          InvalidEntry(0);
          break;
        }
        return {chosen, key_codes::kEnter};
      }
      default:
        Bell();
    }
  }
}

MissingLedgerAnswer Library::MissingLedger(std::string_view designation, std::string_view period, bool notInRegister) {
  OpenWindow("No Ledger File", 8);
  if (notInRegister) {
    Print("There is no client " + std::string(designation) + " in the client register.");
  } else {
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
    const std::string date = TypedDate(reply.text);
    if (!IsValidDate(date)) {
      InvalidEntry(5);
      continue;
    }
    StoreSystemDate(date);
    answer.newDate = true;
    break;
  }
  CloseWindow();
  return answer;
}

}  // namespace qm
