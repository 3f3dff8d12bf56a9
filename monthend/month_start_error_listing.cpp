/*
 * Decides whether a client has anything to report and lists it on the screen or the printer. One
 * table, kFlagLines, pairs each reportable flag with its sentence, and both AnyFlag and ListClient
 * read it, so the test for showing the listing agrees with what it shows. ErrorListing asks for
 * the destination once and hands it on as toPrinter, because the heading, the lines and the ending
 * must all go to the same place.
 */
#include "monthend/month_start_error_listing.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "monthend/month_start_screen.h"

namespace qm::monthend {
namespace {

// Asked until F1 or F2 answers: true for the printer (F2).
bool AskForPrinter(Frame& f) {
  for (;;) {
    f.OpenWindow("Warning", 8);
    f.ShowInWindow("Some companies may not have started new month's files.");
    f.ShowInWindow("Press F1 to review information on screen, or");
    const Reply where = f.AskInWindow("      F2 to send information to printer :");
    f.CloseWindow();
    // F1 arrives as "@" and F2 as "*"; any other reply opens the window again.
    if (where == "@" || where == "*") return where == "*";
  }
}

void BeginListing(Frame& f, bool toPrinter, const std::string& title) {
  if (toPrinter) {
    f.ReportTitle = title;
    f.ReportWidth = 60;
    f.ReportHeading[1] = std::string(Frame::HeadingLineBreak) + "Co. #    Description";
    f.ReportHeading[2] = "------   -----------------------------------------";
    // The headings are set before BeginReport, and the two unused ones are cleared so that no text
    // from an earlier report stays in them.
    f.ReportHeading[3].clear();
    f.ReportHeading[4].clear();
    // F2 chose the printer: the library does not ask again.
    f.PrinterChoice = kToPrinter;
    f.BeginReport();
  } else {
    f.ClearScreen();
    f.Print(title);
    f.NextLine();
    f.NextLine();
    f.Print("Co. #   Description");
    f.NextLine();
    f.Print("------  -----------------------------------------");
    f.NextLine();
  }
}

void ErrorListingLine(Frame& f, bool toPrinter, const std::string& designation, const std::string& text) {
  // The text under the "Description" of the headings: the printed report
  // puts its own left margin before every line.
  std::string line = designation;
  // "Description" starts after 9 characters in the printed heading and after 8 on the screen, so
  // "AB" is followed by 7 or 6 blanks.
  const int column = toPrinter ? 9 : 8;
  // Only a shorter line is resized, since resize would cut off the end of a longer one.
  if (static_cast<int>(line.size()) < column) line.resize(static_cast<size_t>(column), ' ');
  line += text;
  if (toPrinter) {
    f.ReportLine(line);
    f.CountPrinted();
  } else {
    f.Print(line);
    f.NextLine();
  }
}

// Each flag of a client and its line in the listing, in the listing's order.
struct FlagLine {
  // A pointer to member lets one loop test every listed flag of a client.
  bool MonthStartClient::*flag;
  const char* text;
};
// A client with several flags gets a line for each. A new flag needs a row here, or it is neither
// listed nor counted by AnyFlag.
constexpr FlagLine kFlagLines[] = {
    {&MonthStartClient::NewFileExists, "New month's file already exists.  New month's file was not created."},
    {&MonthStartClient::BatchNotPosted, "Last month's batch entries not posted.  New month's file was created."},
    {&MonthStartClient::ClosingNotPosted, "Last month's closing entries not posted.  New month's file was created."},
    {&MonthStartClient::OldFileMissing, "Last month's file does not exist.  New month's file was not created."},
    {&MonthStartClient::OldFileDamaged, "Last month's file is damaged.  New month's file was not created."},
    {&MonthStartClient::ClosingDamaged,
     "Last month's closing entry file is damaged.  New month's file was not created."},
};

void ListClient(Frame& f, bool toPrinter, const MonthStartClient& c) {
  for (const FlagLine& l : kFlagLines)
    if (c.*l.flag) ErrorListingLine(f, toPrinter, c.designation, l.text);
}

}  // namespace

bool AnyFlag(const MonthStartClient& c) {
  return std::any_of(std::begin(kFlagLines), std::end(kFlagLines), [&](const FlagLine& l) { return c.*l.flag; });
}

void ErrorListing(Frame& f, const std::vector<MonthStartClient>& list) {
  const bool toPrinter = AskForPrinter(f);
  BeginListing(f, toPrinter, "Error Listing - Start New Month's Files");
  for (const MonthStartClient& c : list) ListClient(f, toPrinter, c);
  if (toPrinter) {
    f.EndReport();
  } else {
    f.LocateAt(23, 0);
    f.Print("Press ENTER to continue. ");
    WaitForEnter(f);
  }
}

}  // namespace qm::monthend
