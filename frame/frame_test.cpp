// Frame routines in process: the printer failing in the middle of a report.
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "qmlib/fault_file_env.h"
#include "qmlib/keys.h"
#include "qmlib/mem_file_env.h"
#include "qmlib/scripted_terminal.h"

namespace qm {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FrameReports, PrinterNotReadyRetryPrintsTheLineAgain) {
  MemFileEnv mem;
  mem.MakeDirectories("/h/SESSIONS");
  FaultFileEnv faulty(mem);
  DriveMap drives(faulty, "/h");
  Session session = Session::Create("/h/SESSIONS/S1.SES");
  session.SetItem(20, 0, "0", 0);
  // P: to the printer; R: retry after the failure; S: skip the next one.
  ScriptedTerminal terminal(ParseKeyScript("P<ENTER>RS"), TerminalState{}, "");
  Library lib(session, mem, terminal);
  ProgramDefinition program;
  Frame frame(lib, drives, program);
  ::setenv("QM_PRINT", "/h/PRN.TXT", 1);

  frame.ReportTitle = "Retry";
  frame.BeginReport();
  frame.ReportLine("first");
  faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
  frame.ReportLine("second");
  faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
  frame.ReportLine("third");
  frame.ReportLine("fourth");
  frame.EndReport();
  ::unsetenv("QM_PRINT");

  const std::string printed = Text(mem.Contents("/h/PRN.TXT"));
  EXPECT_NE(printed.find("first\nsecond\nfourth\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("third"), std::string::npos);
  EXPECT_EQ(terminal.State().keyPosition, 4u);
}

}  // namespace
}  // namespace qm
