// QLG416: custom financial report definitions - the report file listing,
// the proof print, copying a report file, the field file kept and listed.
#include "qmlib/curses/open_terminal.h"
#include "reportdefs/reportdefs_program.h"

int main() { return qm::RunProgram(qm::ReportDefsProgram(), qm::OpenTerminal); }
