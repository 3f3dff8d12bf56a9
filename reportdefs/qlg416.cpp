// QLG416: custom financial report definitions: the report file listing,
// the proof print, copying a report file, the field file.
#include "qmlib/curses/open_terminal.h"
#include "reportdefs/report_defs.h"

int main() { return qm::RunProgram(qm::ReportDefsProgram(), qm::OpenTerminal); }
