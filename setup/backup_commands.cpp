/*
 * Shows the two backup and two restore commands and takes replacements, gathering all four replies
 * before the configuration is changed and written once.
 */
#include "setup/config_screens.h"

#include <array>

#include "setup/config_editing.h"

namespace qm {
void BackupScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"This option allows you to set up the commands that back up and restore",
         "your data.  They are offered by the options \"Backup a Hard Disk\" and",
         "\"Execute DOS\" of the DOS utilities, which run them as typed here."});
  static const char* const kLabels[] = {
      "Backup Command One  : ", "Backup Command Two  : ", "Restore Command One : ", "Restore Command Two : "};
  // Rows count from 0 and commands from 1: row 1 is backup command 2, row 2 is restore command 2 -
  // 1 = 1.
  auto command = [&st](int k) { return k < 2 ? st.config.BackupCommand(k + 1) : st.config.RestoreCommand(k - 1); };
  for (int k = 0; k < 4; ++k) {
    f.LocateAt(7 + k, 5);
    f.Print(kLabels[k] + command(k));
  }
  if (!WantsChange(f, 12 - 2, "Do you want to change the current configuration ? ")) return;
  // Replies wait here so that ESC in a later field abandons the earlier ones too.
  std::array<std::string, 4> replies;
  for (int k = 0; k < 4; ++k) {
    f.LocateAt(12 + k, 23);
    f.Print(kLabels[k]);
    replies[static_cast<size_t>(k)] = f.InputField({12 + k, 45}, 30).text;
    // An empty reply keeps the old command, which is printed back into the field.
    if (replies[static_cast<size_t>(k)].empty()) {
      f.LocateAt(12 + k, 46);
      f.Print(command(k));
    }
  }
  for (int k = 0; k < 4; ++k) {
    const std::string& reply = replies[static_cast<size_t>(k)];
    if (reply.empty()) continue;
    if (k < 2)
      st.config.SetBackupCommand(k + 1, reply);
    else
      st.config.SetRestoreCommand(k - 1, reply);
  }
  Write(f, st);
}

}  // namespace qm
