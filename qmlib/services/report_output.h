// Report pages, to the printer or to the screen.
//
// Where a report goes: a program that has asked its own question ("to
// printer" choices, "Do you want a hard-copy printout ?") passes
// kToPrinter or kToScreen and is never asked again; otherwise the library
// asks "Print this report on the Printer or on the Screen ?" with the last
// answer as the default.  Each report is asked for on its own: End returns
// kAskDestination for the program to keep.
//
// Printed reports go to the installation's printer (print_service.h): a
// text file per report in the spool directory QM_HOME/PRINT (pages
// separated by form feeds, UTF-8, printer codes left out), a PDF file per
// report there, or a queue of the system's print service.  Spool files are
// named by run date and time, client, period and title, and never collide.
// QM_PRINT=FILE instead appends every printed line of the run to FILE; a
// FILE ending in ".pdf" collects the text in the same name ending in ".txt"
// and is made again, as one PDF of everything printed, after each report.
// After each printed report one line on the screen says where it went.
//
// Pages hold the configured lines per page (item 21) and end after the last
// print line (item 22); every page starts with the company name and the
// period, the title and the page number, the run date, time and user number
// when the configuration asks for them (item 29 "Y"), and the report's
// headings.  Every line is shifted right by the horizontal tab (item 20).
//
// On the screen every report goes through the report viewer
// (report_viewer.h): the title and headings stay at the top, the lines
// pause at each full screen, the user pages back and forth and scrolls
// sideways; F3 (or ESC) halts the report, which the caller sees as the key
// code 12.  Reports a program lays out on the screen itself go through the
// same viewer with ShowLine and EndShown.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/file_env.h"
#include "qmlib/pdf/pdf_chart.h"
#include "qmlib/services/print_service.h"
#include "qmlib/services/report_viewer.h"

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
  // Starts a report the program lays out itself, page heads included (a
  // proof of a statement layout): printed, with no title, headings or page
  // breaks of the library's own; EjectPage alone ends a page, and the end
  // of the report adds no page eject.
  void BeginPlain(std::string_view title, int width);
  // Empty headings are left out; a line break ("\r") inside one makes two
  // printed lines.
  void SetHeadings(std::string_view title, std::span<const std::string> headings, std::string_view company);
  // The client and period (MMYY) the report is about, for its headings and
  // its file name, and the words the file is named by when they are not the
  // title (empty: the title).
  void SetOrigin(std::string_view designation, std::string_view period, std::string_view fileName);
  // Starts the first page; returns the lines used on it.
  int StartFirstPage();
  // One report line.  Printer failures are run-time errors; nothing of the
  // line is counted then.
  void Line(std::string_view text);
  // Counts lines just printed; starts a new page (printer) or notices the
  // halt key.  Returns the lines used on the page; *key = 12 on halt.
  int Count(int linesJustPrinted, int* key);
  // Ends the page when anything is on it (a form feed); the next page starts
  // with the next line printed.
  void EjectPage(int linesOnPage);
  // Finishes the report: on the screen waits at the end of it; printed,
  // closes the spool file, hands the report to its destination and says
  // where it went.  A failure is a run-time error, and calling End again
  // retries only what failed.  Returns kAskDestination.
  int End(int linesOnPage, int* key);

  // A line of a report the program lays out on the screen itself: the
  // first one starts the viewer on the screen as the program drew it.
  void ShowLine(std::string_view text);
  // Ends such a report: with a prompt, waits there (paging allowed) and
  // returns 12 for ESC; without, leaves `roomAfter` rows for what the
  // program prints next.  Nothing happens when no line was shown.
  int EndShown(std::string_view prompt, int roomAfter);

  // Whether this printed report becomes a PDF (known once it has begun).
  bool makesPdf() const;
  // A page of charts for the PDF this report becomes, after the pages it
  // has ended so far (EjectPage first); nothing for a report printed as
  // text or sent to a queue.  With QM_PRINT's one PDF of the run, the page
  // stays among the run's pages.
  void AddChartPage(PdfChartPage page);

  // The work was abandoned: a printed report keeps what was printed in its
  // text file (without being handed on), an empty one or one on its way to
  // a PDF is removed with the PDF never made; the viewer lets go of the
  // screen.
  void Abandon();

  bool toScreen() const { return toScreen_; }
  int page() const { return page_; }
  // The file printed lines go to (for messages and tests).
  const std::string& printPath() const { return printPath_; }
  // Where the last printed report went, as the screen said it.
  const std::string& lastNotice() const { return notice_; }
  ReportViewer& viewer() { return viewer_; }

 private:
  void OpenPrinter();
  void Deliver();
  void RemoveAbandonedFiles();
  std::string ReadBack(const std::string& path, uint64_t from);
  std::string Shown(const std::string& path) const;
  void PrintHeader();
  void EndPrintedPage();
  void WritePrinted(std::string_view text);
  void FlushPrinted();
  std::string Margin() const;

  Library& lib_;
  FileEnv& env_;
  std::string home_;
  ReportViewer viewer_;
  std::unique_ptr<File> printer_;
  std::string printPath_;
  std::string pdfPath_;  // the PDF made from printPath_, when one is
  PrintDestination destination_;
  bool collecting_ = false;  // QM_PRINT: one file for the run
  bool delivering_ = false;  // closed, not yet handed on
  uint64_t reportStart_ = 0;
  uint64_t printOffset_ = 0;
  std::string pending_;
  std::string notice_;
  bool toScreen_ = false;
  bool active_ = false;
  bool pageEnded_ = false;
  int lastAnswer_ = kToScreen;
  bool plain_ = false;
  int width_ = 80;
  int page_ = 0;
  int linesOnPage_ = 0;
  std::string title_;
  std::string company_;
  std::string designation_;
  std::string period_;
  std::string fileName_;
  std::vector<std::string> headings_;
  // The pages of charts to draw, each after the text up to its offset in
  // the print file.
  std::vector<std::pair<uint64_t, PdfChartPage>> charts_;
};

}  // namespace qm
