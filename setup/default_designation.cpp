#include "setup/config_screens.h"

#include "frame/client_selection.h"
#include "qmlib/services/items.h"
#include "records/binary_fields.h"
#include "setup/config_editing.h"

namespace qm {
std::optional<std::string> DesignationReply(std::string_view reply) {
  if (reply.empty() || reply.size() > 2) return std::nullopt;
  std::string value(reply);
  if (value.size() == 1) value += ' ';
  for (const char c : value) {
    const bool ok = c == ' ' || (c >= '0' && c <= '9') || c == '?' || c == '@' || (c >= 'A' && c <= 'Z');
    if (!ok) return std::nullopt;
  }
  // "??" asks for the client after each program load; anything else is the
  // designation the programs start with, so it obeys the client register's
  // rules (a designation a file name can carry: no blank before it, no "?").
  if (value == "??") return value;
  if (!IsValidDesignation(TrimTrailingBlanks(value))) return std::nullopt;
  return value;
}

void DesignationScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"This option allows you to change the default file designation, the",
         "company the programs start with after each program load.",
         "(You may also enter \"??\" for the value; this causes the company "
         "designation",
         "to be asked after each program load.  Otherwise, enter any TWO "
         "characters.)"});
  f.LocateAt(9, 0);
  f.Print("The current default file designation is : ");
  Highlighted(f, st.config.DefaultDesignation());
  if (!WantsChange(f, 12, "Do you want to change the default file designation ? ")) return;
  for (;;) {
    const std::string reply = AskAt(f, 16, "What is the new file designation ?", 37, 2).text;
    if (reply.empty()) return;
    const std::optional<std::string> designation = DesignationReply(reply);
    if (!designation) {
      f.InvalidEntry(0);
      continue;
    }
    st.config.SetDefaultDesignation(*designation);
    Write(f, st);
    f.lib.StoreItemText(items::kDesignation, *designation);
    return;
  }
}

}  // namespace qm
