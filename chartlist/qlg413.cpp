// QLG413: the chart of accounts listing.  A program of the later family: it
// keeps a version text of its own, shares no files and takes menu choices
// by their number alone.
#include "chartlist/chart_listing.h"
#include "frame/client_selection.h"
#include "frame/frame.h"
#include "qmlib/curses/open_terminal.h"

int main() {
  qm::ProgramDefinition program;
  program.name = "QLG413";
  program.version = "4.10";
  program.family = qm::ProgramFamily::kLater;
  program.options = {
      {"Change Client/System Date", qm::ChangeClientSystemDate},
      {"Print Chart of Accounts", qm::PrintChartOfAccounts},
      {"Return to Program Menu", nullptr},
  };
  return qm::RunProgram(program, qm::OpenTerminal);
}
