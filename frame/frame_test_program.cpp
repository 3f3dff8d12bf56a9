// QLGTEST: a small program on the frame, for the frame's own tests (it is
// not part of an installation).  Each option exercises one behaviour and
// shows its outcome on the screen, where the tests read it.
#include <stdexcept>
#include <string>

#include "frame/client_selection.h"
#include "frame/frame.h"
#include "qmlib/curses/open_terminal.h"
#include "records/number_text.h"

namespace {

// The key wait holds the outcome on the screen; which key ends it does not matter, as the value is
// dropped.
void Show(qm::Frame& f, const std::string& text) {
  f.NextLine();
  f.Print(text);
  f.NextLine();
  f.WaitKey();
}

void NumericReply(qm::Frame& f) {
  f.ClearScreen();
  f.Print("Type a number : ");
  const qm::Reply reply = f.InputLine();
  // No blank after the "=": StrDouble puts its own before a positive number, so 8 shows as "Value
  // = 8".
  Show(f, "Value =" + qm::StrDouble(reply.value));
}

// Nothing here closes slots 3 and 4, so the option that counts open files can show afterwards
// whether they were released.
void EscapeFromDeepInside(qm::Frame& f) {
  f.ClearScreen();
  f.files.OpenDataFile(3, 60, f.DataPath[1], "CTEST.GL6", qm::LockMode::kAlone);
  f.files.OpenDataFile(4, 128, f.DataPath[1], "CTEST.GL1", qm::LockMode::kPosting);
  for (int depth = 0; depth < 3; ++depth) {
    f.Print("Level " + std::to_string(depth) + " - continue (Y/N) ? ");
    // The answer is dropped, so Y and N both lead on to the next level.
    f.AskYesNo();
  }
  Show(f, "Reached the bottom");
}

void OpenFiles(qm::Frame& f) {
  int open = 0;
  // Slots are numbered from 1, so the last one is kMaxDataFiles itself.
  for (int k = 1; k <= qm::kMaxDataFiles; ++k) open += f.files.IsOpen(k) ? 1 : 0;
  f.ClearScreen();
  Show(f, "Open files: " + std::to_string(open));
}

void NoAbandon(qm::Frame& f) {
  f.ClearScreen();
  f.NoAbandon = 1;
  f.Print("ESC cannot leave this question : ");
  const qm::Reply reply = f.InputLine();
  // Cleared before Show, whose key wait would otherwise run with it still set.
  f.NoAbandon = 0;
  Show(f, "Still here, key " + std::to_string(reply.key));
}

void FieldAtTheEdge(qm::Frame& f) {
  f.ClearScreen();
  // The count runs on from earlier options, so only the difference belongs to this one.
  const int before = f.lib.bellsRung();
  f.LocateAt(24, 10);
  f.LocateAt(3, 80);
  // Positions count from 0: (2, 5) is the row 3, column 6 named in the text, and column 80 above
  // is the 81st.
  f.LocateAt(2, 5);
  f.Print("Drawn at row 3, column 6");
  Show(f, "Bells: " + std::to_string(f.lib.bellsRung() - before));
}

void PrintReport(qm::Frame& f) {
  f.ReportTitle = "Frame Test Report";
  f.ReportWidth = 80;
  f.ReportHeading[1] = "Line      Text";
  f.ReportHeading[2] = "----      ----";
  f.BeginReport();
  for (int k = 1; k <= 120; ++k) {
    // Pads the number to four characters, the width of "Line": 7, 42 and 120 all end in the same
    // column, and the text starts under "Text".
    f.ReportLine((k < 10 ? "   " : k < 100 ? "  " : " ") + std::to_string(k) + "      report line");
    f.CountPrinted();
  }
  f.EndReport();
}

void ErrorDialog(qm::Frame& f) {
  f.ClearScreen();
  f.CurrentFile = "C:\\QM\\DATA\\MISSING.GL1";
  int attempts = 0;
  const bool done = qm::RunTrapped(
      &f.trap, [] { return std::string("a test operation"); },
      [&] {
        ++attempts;
        // Only the first attempt fails: a retry ends as "Done after 2 attempts", a skip as
        // "Skipped after 1 attempts".
        if (attempts == 1) f.RaiseError(qm::kErrFileNotFound);
      });
  Show(f, std::string(done ? "Done" : "Skipped") + " after " + std::to_string(attempts) + " attempts");
}

void ChooseClient(qm::Frame& f) {
  qm::ChangeClientSystemDate(f);
  f.ClearScreen();
  Show(f, "Client " + f.Designation + " / " + f.PayrollDesignation + " / " + f.CompanyName +
              " / L=" + std::to_string(f.LastAccountRecord) + " / sum" + qm::StrDouble(f.LedgerSum) + " / period " +
              f.CurrentPeriod);
}

}  // namespace

int main() {
  qm::ProgramDefinition program;
  program.name = "QLGTEST";
  program.version = "4.00";
  // An option is a title with a function taking the frame; the return entry has none to run.
  program.options = {
      {"Numeric reply", NumericReply},
      {"Escape from deep inside", EscapeFromDeepInside},
      {"Open files", OpenFiles},
      {"A question ESC cannot leave", NoAbandon},
      {"A field at the edge of the screen", FieldAtTheEdge},
      {"Print a report", PrintReport},
      {"Error dialog", ErrorDialog},
      {"Change Client/System Date", ChooseClient},
      {"Return to Program Menu", nullptr},
      {"A fault nothing catches", [](qm::Frame&) { throw std::logic_error("a fault for the test"); }},
  };
  return qm::RunProgram(program, qm::OpenTerminal);
}
