#include "qmlib/os/lock_notes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

// A process that has ended (and been waited for).
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

void WriteNote(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(LockNotesTest, ANoteOfAnEndedWorkstationIsIgnoredAndRemoved) {
  TestDir dir;
  const std::string note = dir / ("L" + std::to_string(EndedProcess()) + "-1.LCK");
  WriteNote(note, "4\nQLG422\nposting the batch of RT\n10:42\t/data/CRT.GL6\n");
  LockNotes reader(PosixEnv(), dir.path(), 2, "QLG413");
  EXPECT_EQ(reader.HolderOf("/data/CRT.GL6"), "");
  EXPECT_FALSE(std::filesystem::exists(note));
}

// Notes of live processes are read for the file asked about only; a
// damaged or foreign file in the directory is passed over.
TEST(LockNotesTest, ALiveNoteNamesItsHolderOfThatFileOnly) {
  TestDir dir;
  const std::string parent = std::to_string(::getppid());  // alive, and not this process
  WriteNote(dir / ("L" + parent + "-1.LCK"), "3\nQLG422\nposting the batch of RT\n10:42\t/data/CRT.GL6\n");
  WriteNote(dir / ("L" + parent + "-2.LCK"), "7\nQLG421\n\n09:05\t/data/CPP0387.GL1\n");
  WriteNote(dir / ("L" + parent + "-3.LCK"), "garbage");
  WriteNote(dir / "LOOSE.LCK", "1\nX\n\n00:00\t/data/CRT.GL6\n");
  LockNotes reader(PosixEnv(), dir.path(), 2, "QLG413");
  EXPECT_EQ(reader.HolderOf("/data/CRT.GL6"), "in use at workstation 3 (QLG422, posting the batch of RT, since 10:42)");
  EXPECT_EQ(reader.HolderOf("/data/CPP0387.GL1"), "in use at workstation 7 (QLG421, since 09:05)");
  EXPECT_EQ(reader.HolderOf("/data/CMF0387.GL1"), "");
}

TEST(LockNotesTest, TheHolderKeepsItsNoteWhileItHoldsAnything) {
  TestDir dir;
  LockNotes holder(PosixEnv(), dir.path(), 3, "QLG422");
  holder.Held("/data/CRT.GL6");
  holder.Held("/data/CRT.GL6");
  holder.Held("/data/CRT0387.GL1");
  EXPECT_TRUE(std::filesystem::exists(holder.NotePath()));
  holder.Released("/data/CRT.GL6");
  holder.Released("/data/CRT0387.GL1");
  EXPECT_TRUE(std::filesystem::exists(holder.NotePath()));  // CRT.GL6 taken twice, let go once
  holder.Released("/data/CRT.GL6");
  EXPECT_FALSE(std::filesystem::exists(holder.NotePath()));
}

// A program ends with exit() from wherever it is (keys run out, Ctrl-C),
// its record files never closed: its note goes with it all the same.
TEST(LockNotesTest, TheNoteGoesWhenTheProcessExits) {
  TestDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    auto* holder = new LockNotes(PosixEnv(), dir.path(), 3, "QLG422");  // never destroyed
    holder->Held("/data/CRT.GL6");
    std::exit(std::filesystem::exists(holder->NotePath()) ? 0 : 5);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace qm
