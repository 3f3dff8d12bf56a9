// QLG4, the suite's menu program: lists the programs of the general ledger
// that are installed, runs the chosen one in its place, and signs off.
#include <filesystem>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "qmlib/curses/open_terminal.h"
#include "qmlib/services/items.h"
#include "qmlib/services/program_runner.h"

namespace {

struct Installed {
  const char* name;
  const char* description;
};

constexpr Installed kPrograms[] = {
    {"QLG422", "Batch journal entry, trial balance and posting"},
    {"QLG423", "Recurring closing entries and auto-reversing entries"},
    {"QLG421", "Month start, balances carried forward, year-end closing"},
    {"QLG411", "Client register, client master data, new client ledgers"},
    {"QLG412", "Chart of accounts maintenance, F/S line names, account inquiry"},
    {"QLG417", "Budgets and budget reports"},
    {"QLG416", "Custom financial report definitions"},
    {"QLG414", "Financial statements"},
    {"QLG424", "Consolidation of companies"},
    {"QLG413", "Chart of accounts listing"},
    {"QLG4SYS", "System configuration"},
    {"QLG4DOS", "DOS utilities"},
    // Added after the others so that every program keeps the number users
    // know it by.
    {"QLG425", "Bank statement import into the batch"},
};

void SignOff(qm::Frame& f) {
  f.lib.ClearScreen();
  std::string message = f.lib.ItemText(qm::items::kLogOffMessage);
  if (message.empty()) message = "Goodbye.";
  f.lib.OpenWindow("Quillmark", 8);
  f.lib.Print(message);
  f.lib.NewLine();
  f.lib.Pause(1.5);
  f.lib.CloseWindow();
  // The session ends with the menu program.
  std::error_code ignored;
  std::filesystem::remove(f.lib.session().path(), ignored);
  throw qm::ProgramExit{0};
}

}  // namespace

int main() {
  qm::ProgramDefinition menu;
  menu.name = "QLG4";
  menu.version = "4.00";
  menu.family = qm::ProgramFamily::kLater;
  // The menu program is where every hand-over ends: it never hands over to
  // itself, so a program that aborted (item 13 "") or a changed
  // configuration ("sys") simply leads back here with the session in use.
  const std::string own = qm::OwnExecutableDirectory();
  menu.onStart = [&menu, own](qm::Frame& f) {
    f.lib.StoreItem(qm::items::kStatus, 0, "66", 66);
    f.lib.StoreItemText(qm::items::kMenuProgram, "QLG4");
    // Only the programs that are installed (on the program path, or beside
    // this one) are offered.
    std::vector<std::string> names;
    for (const Installed& program : kPrograms) names.emplace_back(program.name);
    const std::vector<bool> installed =
        qm::InstalledPrograms(f.drives, names, f.lib.ItemText(qm::items::kPaths, 0), own);
    for (size_t k = 0; k < names.size(); ++k) {
      if (!installed[k]) continue;
      const std::string name = names[k];
      std::string text = name;
      text.resize(9, ' ');
      text += kPrograms[k].description;
      menu.options.push_back({text, [name](qm::Frame& frame) { frame.RunInPlace(name); }});
    }
    menu.options.push_back({"Leave the Quillmark system", SignOff});
  };
  return qm::RunProgram(menu, qm::OpenTerminal);
}
