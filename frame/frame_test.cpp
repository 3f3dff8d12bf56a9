// Frame routines in process: the printer failing in the middle of a report.
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/in_process_frame.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "records/picture.h"

namespace qm {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Printed lines go to the printer a page at a time; a printer that is not
// ready shows the error dialog, and retrying prints the waiting lines once.
struct PrinterRig {
  MemFileEnv mem;
  FaultFileEnv faulty{mem};
  FrameRig rig{faulty, mem, "/h", "/h/SESSIONS/S1.SES"};
  Frame* frame = nullptr;

  explicit PrinterRig(const std::string& keys) {
    mem.MakeDirectories("/h/SESSIONS");
    rig.session.SetItem(items::kHorizontalTab, 0, "0", 0);
    rig.session.SetItem(items::kLastPrintLine, 0, "10", 10);
    frame = &rig.Start(keys);
    ::setenv("QM_PRINT", "/h/PRN.TXT", 1);
  }
  ~PrinterRig() { ::unsetenv("QM_PRINT"); }

  // Twelve lines on pages of ten; the printer fails at the first write.
  std::string Print() {
    Frame& f = *frame;
    f.ReportTitle = "Retry";
    f.BeginReport();
    faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
    for (int k = 1; k <= 12; ++k) {
      f.ReportLine("line " + std::to_string(k));
      f.CountPrinted();
    }
    f.EndReport();
    return Text(mem.Contents("/h/PRN.TXT"));
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(FrameReports, PrinterNotReadyRetryPrintsTheLinesOnce) {
  PrinterRig rig("P<ENTER>R");
  const std::string printed = rig.Print();
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(Count(printed, "line " + std::to_string(k) + "\n"), 1u) << printed;
  EXPECT_NE(printed.find("line 7\n\f"), std::string::npos) << printed;  // 3 heading lines + 7 = 10
  EXPECT_EQ(rig.rig.terminal->State().keyPosition, 3u);
}

TEST(FrameReports, PrinterNotReadySkipGoesOnWithoutTheLine) {
  PrinterRig rig("P<ENTER>S");
  const std::string printed = rig.Print();
  // The first page waited; skipping the line that sent it leaves that line
  // out, and the page goes with the next one.
  EXPECT_EQ(Count(printed, "line 1\n"), 1u) << printed;
  EXPECT_EQ(Count(printed, "line 7\n"), 1u) << printed;
  EXPECT_EQ(Count(printed, "line 8\n"), 0u) << printed;
  EXPECT_EQ(Count(printed, "line 9\n"), 1u) << printed;
}

// Counts are printed in full, widening the field; amounts keep their stars.
TEST(FrameReports, CountersWiderThanTheirPictureArePrintedInFull) {
  const struct {
    const char* picture;
    double value;
    const char* shown;
  } cases[] = {
      {"###", 7, "  7"},
      {"###", 999, "999"},
      {"###", 1000, "1000"},
      {"###", 12345, "12345"},
      {"######", 1234567, "1234567"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCounter(c.picture, c.value), c.shown) << c.value;
  EXPECT_EQ(FormatPicture(Frame::MoneyFormat, 1e12).find('*') != std::string::npos, true);
}

}  // namespace
}  // namespace qm
