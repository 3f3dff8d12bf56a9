// Report pages, to the printer or to the screen.
//
// Printed reports go to the configured printer: by default one text file per
// report in the spool directory QM_HOME/PRINT (pages separated by form
// feeds, UTF-8, printer codes left out); with QM_PRINT=FILE every printed
// line of the run is appended to FILE instead.  Pages hold the configured
// lines per page (item 21) and end after the last print line (item 22);
// every page starts with the company name, the title, the page number, the
// run date, time and user number when the configuration asks for them
// (item 29 "Y"), and the report's headings.  Every line is shifted right by
// the horizontal tab (item 20).
//
// On the screen the title and headings stay at the top and the lines scroll
// below them; at each full screen the report waits for ENTER, and F3 (or
// ESC) halts it, which the caller sees as the key code 12.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/file_env.h"

namespace qm {

class Library;

// Where a report goes: the values kept in the programs' PrinterChoice.
enum PrinterChoiceValue : int { kAskDestination = 1, kToPrinter = 2, kToScreen = 3 };

// Sends one line of bytes to the printer as they stand (printer codes,
// which reports leave out), ended by 13 and 10: appended to QM_PRINT when
// set, else a file of its own in the spool directory (".PRN").  Returns
// where it went.  Failures are run-time errors.
std::string SendLineToPrinter(FileEnv& env, const std::string& home, std::string_view bytes);

class ReportOutput {
 public:
  ReportOutput(Library& lib, FileEnv& env, std::string home);
  ~ReportOutput();

  // Asks the destination unless `printerChoice` already names one.  Returns
  // the report width, negative for the screen; *key is 12 when the user
  // pressed ESC instead of answering.
  int Begin(std::string_view title, int width, int printerChoice, int* key);
  // Empty headings are left out; a line break ("\r") inside one makes two
  // printed lines.
  void SetHeadings(std::string_view title, std::span<const std::string> headings, std::string_view company);
  // Starts the first page; returns the lines used on it.
  int StartFirstPage();
  // One report line.  Printer failures are run-time errors; nothing of the
  // line is counted then.
  void Line(std::string_view text);
  // Counts lines just printed; starts a new page (printer) or waits at a
  // full screen.  Returns the lines used on the page; *key = 12 on halt.
  int Count(int linesJustPrinted, int* key);
  // Ends the page when anything is on it (a form feed); the next page starts
  // with the next line printed.
  void EjectPage(int linesOnPage);
  // Finishes the report (closes the spool file; on the screen, waits for
  // ENTER).  Returns the destination chosen, to keep for the next report.
  int End(int linesOnPage, int* key);

  bool toScreen() const { return toScreen_; }
  int page() const { return page_; }
  // The file printed lines go to (for messages and tests).
  const std::string& printPath() const { return printPath_; }

 private:
  void PrintHeader();
  void EndPrintedPage();
  void ScreenHeader();
  void WritePrinted(std::string_view text);
  void FlushPrinted();
  std::string Margin() const;

  Library& lib_;
  FileEnv& env_;
  std::string home_;
  std::unique_ptr<File> printer_;
  std::string printPath_;
  uint64_t printOffset_ = 0;
  std::string pending_;
  bool toScreen_ = false;
  bool active_ = false;
  bool pageEnded_ = false;
  int width_ = 80;
  int page_ = 0;
  int linesOnPage_ = 0;
  int screenLines_ = 0;
  std::string title_;
  std::string company_;
  std::vector<std::string> headings_;
};

}  // namespace qm
