/*
 * Checks the batch format, the DOS patterns, the runner and the session stamp. Most runner tests
 * use a file system in memory, with drives A, B and C as directories under /h, and a FakeHost that
 * records what was shown, the keys awaited and the shell commands in place of doing them. The
 * CHKDSK test works on a real temporary directory, because the runner calls statvfs on the host
 * path and not through the FileEnv.
 */
#include "dosutil/command_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/services/session.h"

namespace qm {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(CommandBatchFormat, TheChkdskBatchForDriveBByteForByte) {
  const std::vector<std::string> queued = {"CHKDSK B:", "PAUSE"};
  const std::vector<uint8_t> bytes = EncodeCommandBatch(queued);
  EXPECT_EQ(bytes, Bytes(std::string("QM\r\nCHKDSK B:\r\nPAUSE\r\nLOADER\r\n\x1a")));
  std::string why;
  const auto lines = DecodeCommandBatch(bytes, &why);
  ASSERT_TRUE(lines) << why;
  EXPECT_EQ(*lines, (std::vector<std::string>{"QM", "CHKDSK B:", "PAUSE", "LOADER"}));
}

TEST(CommandBatchFormat, IncompleteOrForeignBatchesAreRefused) {
  // In order: no bytes at all, no closing 26, two of them, lines ended by 10 alone, no LOADER, no
  // QM, and a LOADER whose line is not ended.
  for (const char* text : {"", "QM\r\nLOADER\r\n", "QM\r\nLOADER\r\n\x1a\x1a", "QM\nLOADER\n\x1a",
                           "QM\r\nCOPY A B\r\n\x1a", "RM -RF\r\nLOADER\r\n\x1a", "QM\r\nLOADER\x1a"}) {
    std::string why;
    EXPECT_FALSE(DecodeCommandBatch(Bytes(text), &why)) << text;
    EXPECT_FALSE(why.empty());
  }
}

TEST(CommandBatchFormat, DosPatterns) {
  struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "CAB0387.GL1", true},
      {"*.*", "README", true},
      {"*.GL1", "cab0387.gl1", true},
      {"*.GL1", "CAB0387.GL6", false},
      {"CA?0387.GL1", "CAB0387.GL1", true},
      {"C*", "XC", false},
      {"?", "AB", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  EXPECT_EQ(ApplyDosPattern("*.BAK", "CAB0387.GL1"), "CAB0387.BAK");
  // The X takes the place of C, the five question marks take A, B, 0, 3 and 8, and the 7 has no
  // place left.
  EXPECT_EQ(ApplyDosPattern("X?????.*", "CAB0387.GL1"), "XAB038.GL1");
  EXPECT_EQ(ApplyDosPattern("*.*", "README"), "README");
}

// Records what the batch showed and asked for.
class FakeHost : public BatchHost {
 public:
  void Show(std::string_view line) override { shown += std::string(line) + "\n"; }
  void WaitForKey() override { ++keys; }
  // Command and directory are kept in one string, so a test checks both at once; the result is
  // whatever the test put in `status`.
  int RunShell(const std::string& command, const std::string& directory) override {
    shell.push_back(command + " @ " + directory);
    return status;
  }
  std::string shown;
  int keys = 0;
  int status = 0;
  std::vector<std::string> shell;
};

class CommandBatchRun : public ::testing::Test {
 protected:
  CommandBatchRun() : drives_(env_, "/h") {
    env_.MakeDirectories("/h/A");
    env_.MakeDirectories("/h/B");
    env_.MakeDirectories("/h/C/QM/DATA");
  }
  void Put(const std::string& path, std::string_view text) {
    auto file = env_.Open(path, OpenMode::kReadWriteCreate);
    // Without this a shorter text put over a longer one would keep the old tail.
    file->Truncate(0);
    file->WriteAt(0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  std::string Get(const std::string& path) {
    auto file = env_.Open(path, OpenMode::kReadOnly);
    std::string text(static_cast<size_t>(file->Size()), '\0');
    file->ReadAt(0, reinterpret_cast<uint8_t*>(text.data()), text.size());
    return text;
  }
  // Adds the two marker lines, so tests list only the commands between them; the current drive is
  // C.
  BatchOutcome Run(std::vector<std::string> lines) {
    lines.insert(lines.begin(), "QM");
    lines.push_back("LOADER");
    return RunCommandBatch(lines, drives_, 'C', host_);
  }

  // Has to be declared before drives_, which is constructed from it: members are initialised in
  // the order of their declaration.
  MemFileEnv env_;
  DriveMap drives_;
  FakeHost host_;
};

TEST_F(CommandBatchRun, ACopyListOfThreePairsIsCarriedOutOnTheMappedDrives) {
  Put("/h/C/QM/DATA/CAB0387.GL1", "ledger");
  Put("/h/C/QM/DATA/CAB0387.GL6", "batch");
  Put("/h/A/notes.txt", "notes");
  // The three pairs cover a bare drive that keeps the source name, a wildcard source renamed by a
  // pattern, and a capital name that finds the lower-case notes.txt on the host.
  const BatchOutcome outcome = Run(
      {"COPY C:\\QM\\DATA\\CAB0387.GL1 A:", "COPY C:\\QM\\DATA\\*.GL6 B:*.BAK", "COPY A:NOTES.TXT C:\\QM\\MEMO.TXT"});
  EXPECT_TRUE(outcome.restartSuite);
  EXPECT_EQ(Get("/h/A/CAB0387.GL1"), "ledger");
  EXPECT_EQ(Get("/h/B/CAB0387.BAK"), "batch");
  EXPECT_EQ(Get("/h/C/QM/MEMO.TXT"), "notes");
  EXPECT_NE(host_.shown.find("> COPY C:\\QM\\DATA\\CAB0387.GL1 A:\n"), std::string::npos) << host_.shown;
  EXPECT_EQ(host_.shell, std::vector<std::string>{});
}

TEST_F(CommandBatchRun, CopiesNeverLeaveTheMappedDrives) {
  Put("/h/secret", "x");
  // The first line tries to climb from /h/C to /h/secret, the second names a file that does not
  // exist, and the third has no destination. Each has its own message, which also shows that a
  // failed line does not stop the next.
  Run({"COPY C:..\\SECRET A:", "COPY C:\\QM\\NONE.TXT A:", "COPY A:X"});
  EXPECT_TRUE(env_.ListDirectory("/h/A").empty());
  EXPECT_NE(host_.shown.find("COPY failed"), std::string::npos) << host_.shown;
  EXPECT_NE(host_.shown.find("File not found - C:\\QM\\NONE.TXT"), std::string::npos);
  EXPECT_NE(host_.shown.find("Required parameter missing"), std::string::npos);
}

TEST_F(CommandBatchRun, FormatAndDiskcopyAreRefusedPlainlyAndOtherLinesGoToTheShell) {
  host_.status = 3;
  const BatchOutcome outcome = Run({"FORMAT A:", "DISKCOPY A: B:", "tar czf /tmp/x.tgz .", "PAUSE"});
  EXPECT_TRUE(outcome.restartSuite);
  EXPECT_NE(host_.shown.find("FORMAT has no meaning here"), std::string::npos);
  EXPECT_NE(host_.shown.find("DISKCOPY has no meaning here"), std::string::npos);
  // A single entry proves that FORMAT, DISKCOPY and PAUSE did not reach the shell; /h/C is the
  // directory of the current drive.
  EXPECT_EQ(host_.shell, std::vector<std::string>{"tar czf /tmp/x.tgz . @ /h/C"});
  EXPECT_NE(host_.shown.find("exit status 3"), std::string::npos);
  EXPECT_EQ(host_.keys, 1);
}

// CHKDSK counts the whole drive, as it counts a whole disk: the data files
// lie in a directory below the drive's own.
TEST(CommandBatchChkdsk, CountsTheFilesInEveryDirectoryOfTheDrive) {
  TestDir home;
  std::filesystem::create_directories(home / "C/QM/DATA");
  std::ofstream(home / "C/QM/DATA/CAB0387.GL1") << "ledger";
  std::ofstream(home / "C/QM/CONTROL.GL0") << "clients";
  std::filesystem::create_directory_symlink("/", home / "C/QM/ROOT");  // never followed
  DriveMap drives(PosixEnv(), home.path());
  FakeHost host;
  RunCommandBatch(std::vector<std::string>{"QM", "CHKDSK C:", "LOADER"}, drives, 'C', host);
  // "ledger" has 6 bytes and "clients" 7, which makes 13. The two directories are QM and DATA: the
  // drive's own is not counted, nor is the link ROOT.
  EXPECT_NE(host.shown.find("            13 bytes in 2 user files"), std::string::npos) << host.shown;
  EXPECT_NE(host.shown.find("             2 directories"), std::string::npos) << host.shown;
}

TEST_F(CommandBatchRun, OnlyTheBatchThisSessionStampedRuns) {
  env_.MakeDirectories("/h/SESSIONS");
  Session session = Session::Create("/h/SESSIONS/S7.SES");
  const std::string path = CommandBatchPath(session.path());
  EXPECT_EQ(path, "/h/SESSIONS/S7.NEXTCMD.BAT");
  const std::vector<uint8_t> bytes = EncodeCommandBatch(std::vector<std::string>{"CHKDSK A:"});
  std::string problem;

  // Planted: no stamp in the session.
  Put(path, std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(TakeCommandBatch(env_, session, &problem));
  EXPECT_NE(problem.find("not the one this session wrote"), std::string::npos);
  EXPECT_FALSE(env_.Exists(path));

  // Stamped, then changed.
  session.SetItem(kCommandBatchItem, 0, CommandBatchStamp(bytes), 0);
  // This is a well-formed batch, so it is the stamp and not the decoder that refuses it.
  Put(path, "QM\r\nrm -rf ~\r\nLOADER\r\n\x1a");
  EXPECT_FALSE(TakeCommandBatch(env_, session, &problem));
  EXPECT_FALSE(env_.Exists(path));

  // Stamped and whole: taken once.
  session.SetItem(kCommandBatchItem, 0, CommandBatchStamp(bytes), 0);
  // The refused take removed the file and cleared the stamp, so both have to be set up again.
  Put(path, std::string(bytes.begin(), bytes.end()));
  const auto lines = TakeCommandBatch(env_, session, &problem);
  ASSERT_TRUE(lines) << problem;
  // QM, the one queued command and LOADER.
  EXPECT_EQ(lines->size(), 3u);
  EXPECT_FALSE(env_.Exists(path));
  EXPECT_EQ(session.ItemText(kCommandBatchItem), "");
  EXPECT_FALSE(TakeCommandBatch(env_, session, &problem));
  // The successful take left this empty; with neither file nor stamp the last call does not write
  // it.
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace qm
