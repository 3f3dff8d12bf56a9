// Frame routines in process: the printer failing in the middle of a report.
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame/in_process_frame.h"
#include "frame/test_client.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "records/picture.h"

namespace qm {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Printed lines go to the printer once they fill its buffer and when the
// report ends; a printer that is not ready shows the error dialog, and
// retrying prints the waiting lines once.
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

  // `lines` lines ("line 1" ..., after `width` dots) on pages of ten; the
  // printer fails at the first write.
  std::string Print(int lines = 12, size_t width = 0) {
    Frame& f = *frame;
    f.ReportTitle = "Retry";
    f.BeginReport();
    faulty.FailAt(faulty.operations() + 1, kErrDeviceIO);
    for (int k = 1; k <= lines; ++k) {
      f.ReportLine(std::string(width, '.') + "line " + std::to_string(k));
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
  // Enough to fill the buffer: the first write comes within the report.
  constexpr int kLines = 1000;
  const std::string printed = rig.Print(kLines, 100);
  // Skipping the line that sent the waiting lines leaves that line out, and
  // what waited goes with the next one.
  std::vector<int> missing;
  for (int k = 1; k <= kLines; ++k) {
    const size_t n = Count(printed, "line " + std::to_string(k) + "\n");
    EXPECT_LE(n, 1u) << k;
    if (n == 0) missing.push_back(k);
  }
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_GT(missing[0], 1);
  EXPECT_LT(missing[0], kLines);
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

// The session file on a full disk: its write is the error dialog like any
// other write, never an abort.
struct FullSessionDisk {
  MemFileEnv mem;
  FaultFileEnv faulty{mem};
  FrameRig rig{mem, faulty, "/h", "/h/SESSIONS/S1.SES"};

  FullSessionDisk() {
    mem.MakeDirectories("/h/SESSIONS");
    rig.session.SetItem(items::kCompanyName, 0, "BEFORE", 0);
    rig.session.Save(mem);
  }
  std::string Saved() {
    std::optional<Session> s = Session::Load(mem, "/h/SESSIONS/S1.SES", nullptr);
    return s ? s->ItemText(items::kCompanyName) : "(no session)";
  }
  Frame& Start(const std::string& keys) { return rig.Start(keys, dir / "screens"); }
  std::string Screens() {
    std::ifstream in(dir / "screens");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TestDir dir;
};

TEST(SessionOnAFullDisk, EachFailureIsTheDialogAndRetrySavesOnce) {
  FullSessionDisk disk;
  Frame& f = disk.Start("RRx");
  f.lib.StoreItemText(items::kCompanyName, "AFTER");
  // Full for three operations: the write of the first try and the removal
  // of its temporary file, then the write of the second.
  disk.faulty.FailAt(disk.faulty.operations() + 1, kErrDiskFull, 3);
  // The wait saves first: two failures, each answered R, then the save
  // goes through and the key is read.
  const KeyPress key = f.lib.WaitKey();
  EXPECT_EQ(key.value, 'x');
  EXPECT_EQ(disk.Saved(), "AFTER");
  EXPECT_EQ(disk.rig.terminal->State().keyPosition, 3u);
  const std::string screens = disk.Screens();
  EXPECT_EQ(Count(screens, "Error 61: Disk full"), 2u) << screens;
  EXPECT_NE(screens.find("File: /h/SESSIONS/"), std::string::npos) << screens;
  EXPECT_NE(screens.find("While: saving the session"), std::string::npos) << screens;
}

TEST(SessionOnAFullDisk, SkipGoesOnWithTheOldFileAndAsksAgainOnlyAtTheNextSave) {
  FullSessionDisk disk;
  Frame& f = disk.Start("Sxyz");
  f.lib.StoreItemText(items::kCompanyName, "AFTER");
  disk.faulty.FailAt(disk.faulty.operations() + 1, kErrDiskFull, 1000);
  EXPECT_EQ(f.lib.WaitKey().value, 'x');
  // No dialog at every key: the next waits read their keys at once.
  EXPECT_EQ(f.lib.WaitKey().value, 'y');
  EXPECT_EQ(disk.Saved(), "BEFORE");
  // A save the program asks for (leaving) tries again: abandoned, the
  // file keeps what it had.
  EXPECT_THROW(f.lib.SaveSession(), KeysRanOut);
  EXPECT_EQ(disk.Saved(), "BEFORE");
}

TEST(SessionOnAFullDisk, AbandonGoesBackToTheMenu) {
  FullSessionDisk disk;
  Frame& f = disk.Start("Axy");
  f.lib.StoreItemText(items::kCompanyName, "AFTER");
  disk.faulty.FailAt(disk.faulty.operations() + 1, kErrDiskFull, 1000);
  EXPECT_THROW(f.lib.WaitKey(), AbandonWork);
  EXPECT_EQ(disk.Saved(), "BEFORE");
  // The menu it went back to reads its keys: no dialog again at each wait.
  EXPECT_EQ(f.lib.WaitKey().value, 'x');
  EXPECT_EQ(Count(disk.Screens(), "Error 61: Disk full"), 1u) << disk.Screens();
  // Without the frame's dialog (the program ending on its own) the error
  // is the caller's.
  EXPECT_THROW(disk.rig.lib->SaveSession(/*trapped=*/false), RunTimeError);
  // Space back: the next deliberate save writes the session.
  disk.faulty.FailAt(0, 0);
  f.lib.SaveSession();
  EXPECT_EQ(disk.Saved(), "AFTER");
}

// A program killed while it replaced a client's file leaves the new file
// under its temporary name; the next program to open the client's files
// removes it, unless its process still runs.
TEST(TemporaryFilesOfEndedPrograms, TheNextOpenOfTheClientsFilesRemovesThem) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string data = "/h/C/QM/DATA/";
  const std::string ended = "CAB0387.GL1." + std::to_string(child) + "-0badcafe.new";
  const std::string running = "CAB0387.GL1." + std::to_string(::getpid()) + "-00000001.new";
  for (const int shareMode : {0, 1}) {
    MemFileEnv mem;
    mem.SetContents(data + "CAB0387.GL1", std::vector<uint8_t>(256, 0));
    mem.SetContents(data + ended, {1});
    mem.SetContents(data + running, {2});
    FrameRig rig(mem, mem, "/h", "/h/S/S1.SES");
    Frame& f = rig.Start("");
    ChooseTestClient(f, shareMode);
    f.files.OpenDataFile(1, 128, kTestDataPath, "CAB0387.GL1", LockMode::kShared, OpenMode::kReadOnly);
    f.files.CloseDataFile(0);
    // On a network the process number may be another workstation's.
    EXPECT_EQ(mem.Exists(data + ended), shareMode > 0) << shareMode;
    EXPECT_TRUE(mem.Exists(data + running)) << shareMode;
    EXPECT_TRUE(mem.Exists(data + "CAB0387.GL1")) << shareMode;
  }
}

}  // namespace
}  // namespace qm
