#include "reportdefs/field_listing.h"

#include "reportdefs/field_records.h"
#include "reportdefs/file_slots.h"
#include "reportdefs/print_position.h"

namespace qm {

void ListFieldFile(Frame& f, ReportDefsContext& c) {
  OpenFieldFileForOption(f, c, false);
  const int count = FieldCount(f);
  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.NextLine();
  f.Print("Do you want a HARDCOPY of the Field File Maintenance Report (Y/N) ? ");
  if (f.AskYes()) {
    f.PrinterChoice = kToPrinter;
    f.BeginReport();
    for (int r = 1; r <= count; ++r) {
      f.files.ReadRecord(kFieldFile, r);
      f.ReportLine(FieldRecordLine(FieldRecord::From(f.files.Buffer(kFieldFile)), r, 0));
      f.CountPrinted();
    }
    f.EjectPage();
    f.EndReport();
    return;
  }
  f.ClearScreen();
  std::string title;
  PutAtPosition(title, 20, "***** Field File Listing *****");
  f.Print(title);
  f.NextLine();
  f.NextLine();
  for (const char* heading : kFieldHeadings) {
    f.Print((std::string(static_cast<size_t>(f.LeftMargin), ' ') + heading).substr(0, 79));
    f.NextLine();
  }
  f.ScrollTop = 5;
  f.SetScrollTop();
  // A screenful at a time: the rows from the scroll top to the pause row.
  constexpr int kRowsPerScreen = 18;
  for (int r = 1; r <= count; ++r) {
    f.files.ReadRecord(kFieldFile, r);
    f.Print(FieldRecordLine(FieldRecord::From(f.files.Buffer(kFieldFile)), r, f.LeftMargin).substr(0, 79));
    f.NextLine();
    if (f.lib.HaltRequested()) throw AbandonWork{};
    if (r % kRowsPerScreen == 0 && r < count) {
      f.Print("Press ENTER to continue, F3 to stop : ");
      const int key = f.WaitKey().code;
      if (key == key_codes::kEscape || key == key_codes::kF3) throw AbandonWork{};
      f.NextLine();
    }
  }
  f.NextLine();
  std::string prompt;
  PutAtPosition(prompt, f.LeftMargin + 20, "Press ENTER to return to menu : ");
  f.Print(prompt);
  f.InputLine();
  f.ScrollTop = 0;
  f.SetScrollTop();
}

}  // namespace qm
