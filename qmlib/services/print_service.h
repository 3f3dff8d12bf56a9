// Where printed reports go, what their spool files are called, and handing
// a report to the system's print service.
//
// The destination of an installation: the configuration's printer device
// (item kPrinterDevice, "LPT1" by default) names it, through the text file
// QM_HOME/PRINTERS (one DEVICE=DESTINATION a line, the device in any case;
// lines starting with "#" are comments), where DESTINATION is
//   spool        a text file per report in QM_HOME/PRINT (the default)
//   pdf          a PDF file per report in QM_HOME/PRINT
//   lp:QUEUE     the queue QUEUE of the print service (lp -d QUEUE, CUPS),
//                a copy of the text staying in QM_HOME/PRINT
// A device without a line is the spool.  For scripts and tests the
// environment variable QM_PRINTER (same values) overrides the installation.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "qmlib/os/file_env.h"

namespace qm {

struct PrintDestination {
  enum Kind { kSpool, kPdf, kQueue } kind = kSpool;
  std::string queue;  // kQueue only
};

// Parses "spool", "pdf" or "lp:QUEUE" (case-insensitive keywords); false
// for anything else, a queue name that is empty or holds characters a CUPS
// queue name cannot have included.
bool ParsePrintDestination(std::string_view text, PrintDestination* out);

// The destination for `device`: QM_PRINTER when set and valid, else the
// PRINTERS file of `home`, else the spool.  A line that cannot be parsed is
// skipped.
PrintDestination ChoosePrintDestination(FileEnv& env, const std::string& home, std::string_view device);

// The name (without directory and extension) of a report's spool file: the
// run date and time, the client designation, the period (MMYY) and the
// whole title, words joined by "-", characters other than letters and
// digits left out:  "20261222-174444-RT-1226-Y-T-D-Trial-Balance".  Missing
// parts are left out.
std::string SpoolStem(std::time_t when, std::string_view designation, std::string_view period, std::string_view title);

// A spool path in `dir` for `stem` with extension `ext` that no file has
// yet: the stem itself, else the stem with "-2", "-3", ... added.  The file
// is created (empty, exclusively) so that two reports begun in one second,
// on one workstation or two, never share it.
std::string NewSpoolFile(FileEnv& env, const std::string& dir, const std::string& stem, std::string_view ext);
// Creates `path` (empty) when no file has that name; false when one has.
// Exclusive, so two workstations never both take one name.
bool CreateIfFree(FileEnv& env, const std::string& path);

// Sends `text` (UTF-8, form feeds between pages) to `queue` with
// `lp -d QUEUE -t TITLE`, the text on its standard input; the lp found on
// PATH is used, no shell is involved.  A text wider than 80 columns goes
// with "-o landscape" and the characters and lines an inch that fit its
// widest line and longest page on the paper ("-o cpi=N -o lpi=M").  Returns what lp said (its first
// line).  Throws RunTimeError (device I/O, naming the queue) when lp is
// missing, cannot be started or fails.
std::string SendToPrintQueue(const std::string& queue, std::string_view title, std::string_view text);

}  // namespace qm
