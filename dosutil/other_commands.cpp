#include "dosutil/dos_commands.h"

#include "dosutil/dos_prompts.h"

namespace qm {

void OtherCommands(Frame& f) {
  for (;;) {
    CommandQueue queue;
    f.LocateAt(3, 0);
    f.ClearToEndOfScreen();
    for (;;) {
      PrintLine(f, std::string(70, '-'));
      // Commands for the shell keep their case: Linux commands and file
      // names are case-sensitive.
      const std::string reply = AskAsTyped(f,
                                           "What command do you want to execute (F1 to redo, F2 "
                                           "when finished) ?");
      f.NextLine();
      if (reply == "*") break;
      if (reply == "@" || reply.find_first_not_of(' ') == std::string::npos) continue;
      queue.push_back(reply);
    }
    if (queue.empty()) return;
    f.ClearScreen();
    f.ShowTitle();
    f.LocateAt(2, 0);
    PrintLine(f, "***** The following are the requested commands :");
    for (const std::string& command : queue) PrintLine(f, "      " + command);
    f.NextLine();
    f.Print("***** Is the above list correct ? ");
    const bool correct = f.AskYes();
    f.NextLine();
    if (correct) LeaveForDos(f, queue);
    f.Print("Do you want to start over ? ");
    if (!f.AskYes()) return;
  }
}

}  // namespace qm
