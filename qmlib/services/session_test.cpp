/*
 * Checks that a session survives a save and a load, that bad files are refused with a fitting
 * reason, and that an interrupted or failed save never costs the old session. Filled builds one
 * session with values at the edges of each area, and ExpectSameAsFilled checks a loaded copy
 * against it, so the two have to be changed together. Files live in a MemFileEnv, which
 * FaultFileEnv wraps where a save has to break at a chosen step.
 */
#include "qmlib/services/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"

namespace qm {
namespace {

constexpr const char* kPath = "/h/SESSIONS/S1.SES";

// A session with something in every part of the file.
Session Filled() {
  Session s = Session::Create(kPath);
  s.SetItem(13, 0, "66", 66);
  s.SetItem(16, 0, "C:\\QM\\", 0);
  s.SetItem(16, 1, "C:\\QM\\DATA\\", 0);
  s.SetItem(28, 3, "N", -28);
  // The last slot with the longest text: index 159, and a length byte of 255.
  s.SetItem(40, 3, std::string(255, '\xB3'), 123456);
  // The explicit length 8 keeps the two zero bytes; built from the bare literal, the string would
  // end after "0387".
  s.SetItem(8, 0, std::string("0387\0\0 x", 8), 0);
  s.SetSharedByte(Session::kSharedBase - 300, 1);
  s.SetSharedByte(-4096, 7);
  s.SetSharedByte(4095, 9);
  s.SetSharedByte(91, 11);
  // Needs more than 32 bits, so a counter cut to four bytes on its way through the file would
  // show.
  s.keyPosition = 0x1234567890ULL;
  s.screenNumber = 42;
  return s;
}

// Reads through the names in items where Filled stores by number, so it also ties those names to
// their numbers: kStatus has to be 13 to find "66". The shared byte at -3580 is likewise the one
// stored at kSharedBase - 300.
void ExpectSameAsFilled(const Session& s) {
  EXPECT_EQ(s.ItemText(items::kStatus), "66");
  EXPECT_EQ(s.ItemValue(items::kStatus), 66);
  EXPECT_EQ(s.ItemText(items::kPaths, 0), "C:\\QM\\");
  EXPECT_EQ(s.ItemText(items::kPaths, 1), "C:\\QM\\DATA\\");
  EXPECT_EQ(s.ItemText(items::kNetworkUser, 3), "N");
  EXPECT_EQ(s.ItemValue(items::kNetworkUser, 3), -28);
  EXPECT_EQ(s.ItemText(40, 3), std::string(255, '\xB3'));
  EXPECT_EQ(s.ItemValue(40, 3), 123456);
  EXPECT_EQ(s.ItemText(items::kPeriodRecord), std::string("0387\0\0 x", 8));
  EXPECT_EQ(s.ItemText(items::kDesignation), "");
  EXPECT_EQ(s.SharedByte(-3580), 1);
  EXPECT_EQ(s.SharedByte(-4096), 7);
  EXPECT_EQ(s.SharedByte(4095), 9);
  EXPECT_EQ(s.SharedByte(91), 11);
  EXPECT_EQ(s.SharedByte(90), 0);
  EXPECT_EQ(s.keyPosition, 0x1234567890ULL);
  EXPECT_EQ(s.screenNumber, 42u);
}

TEST(SessionTest, SavedSessionLoadsBackWithEveryPart) {
  MemFileEnv env;
  env.MakeDirectories("/h/SESSIONS");
  Filled().Save(env);
  EXPECT_EQ(env.Contents(kPath).size(), kSessionFileSize);
  // The temporary file has to be gone once the save has finished.
  EXPECT_FALSE(env.Exists(std::string(kPath) + ".new"));

  std::string why;
  const auto loaded = Session::Load(env, kPath, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->path(), kPath);
  ExpectSameAsFilled(*loaded);
}

TEST(SessionTest, ItemsAndBytesOutsideTheirRangesReadZeroAndIgnoreWrites) {
  Session s = Session::Create(kPath);
  s.SetItem(0, 0, "x", 1);
  s.SetItem(41, 0, "x", 1);
  s.SetItem(1, 4, "x", 1);
  s.SetItem(1, -1, "x", 1);
  s.SetSharedByte(-4097, 5);
  s.SetSharedByte(4096, 5);
  // Looks at all 160 slots because a wrong index could land in a neighbour: without the range
  // check, item 1 with sub-code 4 would give index 4, which is item 2, sub-code 0.
  for (int item = 1; item <= kSessionItems; ++item)
    for (int sub = 0; sub < kSessionSubCodes; ++sub) {
      EXPECT_EQ(s.ItemText(item, sub), "");
      EXPECT_EQ(s.ItemValue(item, sub), 0);
    }
  EXPECT_EQ(s.ItemText(41), "");
  EXPECT_EQ(s.ItemValue(0), 0);
  EXPECT_EQ(s.SharedByte(-4097), 0);
  EXPECT_EQ(s.SharedByte(4096), 0);
  // The first and last valid offsets, right beside the refused ones, must still be untouched.
  EXPECT_EQ(s.SharedByte(-4096), 0);
  EXPECT_EQ(s.SharedByte(4095), 0);

  s.SetItem(2, 0, std::string(300, 'a'), 0);
  EXPECT_EQ(s.ItemText(items::kCompanyName), std::string(255, 'a'));
}

TEST(SessionTest, BadFilesAreRefusedWithTheirReason) {
  MemFileEnv env;
  env.MakeDirectories("/h/SESSIONS");
  Filled().Save(env);
  const std::vector<uint8_t> good = env.Contents(kPath);

  // One changed bit leaves size and magic intact, so only the checksum can refuse the file. Byte
  // 20 lies in the text area of item 1, sub-code 0, which Filled leaves empty, so unused bytes are
  // covered too; byte 45000 is shared offset -708, and 49815 belongs to screenNumber.
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> b = good;
    b[at] ^= 0x01;
    return b;
  };
  std::vector<uint8_t> wrongMagic = good;
  wrongMagic[0] = 'X';
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> random(kSessionFileSize);
  // Repeatable filler of exactly the right size, so it gets past the size check. Its first byte is
  // 0, not 'Q', so the magic refuses it.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 2654435761u >> 13);

  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> bytes;  // nullopt: no file at all
    const char* reason;
  } cases[] = {
      {"missing", std::nullopt, "is missing"},
      {"empty", std::vector<uint8_t>{}, "is empty"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), "is truncated"},
      {"one byte", std::vector<uint8_t>{'Q'}, "is truncated"},
      {"one byte too many", longer, "is too long"},
      {"wrong magic", wrongMagic, "not a session file"},
      {"item text flipped", flipped(20), "checksum"},
      {"shared byte flipped", flipped(45000), "checksum"},
      {"terminal state flipped", flipped(49815), "checksum"},
      {"checksum flipped", flipped(kSessionFileSize - 1), "checksum"},
      {"random bytes", random, "not a session file"},
  };
  for (const Case& c : cases) {
    MemFileEnv bad;
    // For the missing case nothing is stored, so the path does not exist in the fresh environment.
    if (c.bytes) bad.SetContents(kPath, *c.bytes);
    std::string why;
    EXPECT_FALSE(Session::Load(bad, kPath, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(kPath), std::string::npos) << c.what << ": " << why;
  }
}

TEST(SessionTest, ADirectoryIsNotASession) {
  MemFileEnv env;
  env.MakeDirectories(kPath);
  std::string why;
  EXPECT_FALSE(Session::Load(env, kPath, &why));
  // Only asks for some reason, as which check turns a directory away depends on the environment.
  EXPECT_FALSE(why.empty());
}

// Every mutating step of a save is interrupted once by the program's crash
// (torn write included); afterwards the file holds either the old session
// or the new one, whole, for the programs that go on with it.  (A power cut
// ends every program of the session: the next start makes a new one and
// removes the old file, so a save does not wait for the disk.)
TEST(SessionTest, ACrashDuringSaveLeavesTheOldOrTheNewSession) {
  MemFileEnv base;
  base.MakeDirectories("/h/SESSIONS");
  Session old = Session::Create(kPath);
  old.SetItem(9, 0, "OLD", 1);
  old.Save(base);
  Session next = Filled();
  // Filled leaves item 9 alone, so its text tells which of the two sessions a file holds.
  next.SetItem(9, 0, "NEW", 2);

  int sawOld = 0, sawNew = 0;
  // Moves the crash one step further each round, starting from the old file again, until a save
  // runs to its end without reaching the crash.
  for (long step = 1;; ++step) {
    MemFileEnv mem;
    mem.SetContents(kPath, base.Contents(kPath));
    FaultFileEnv faulty(mem);
    faulty.CrashAt(step, 1000);
    try {
      next.Save(faulty);
    } catch (const SimulatedCrash&) {
    }
    const bool crashed = faulty.crashed();
    std::string why;
    // Reads through mem, not through the wrapper that has crashed, as the next program would.
    const auto loaded = Session::Load(mem, kPath, &why);
    ASSERT_TRUE(loaded) << "crash at step " << step << ": " << why;
    if (loaded->ItemText(items::kNextProgram) == "OLD") {
      ++sawOld;
    } else {
      EXPECT_EQ(loaded->ItemText(items::kNextProgram), "NEW");
      ExpectSameAsFilled(*loaded);
      ++sawNew;
    }
    if (!crashed) break;
  }
  // Both outcomes have to occur; if no round kept the old session, the crashes would not have
  // covered the time before the replacement.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

TEST(SessionTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  // write, rename
  for (long step = 1; step <= 2; ++step) {
    MemFileEnv mem;
    mem.MakeDirectories("/h/SESSIONS");
    // Saved through mem before the wrapper exists, so these steps do not count towards the one
    // that fails.
    Session::Create(kPath).Save(mem);
    const auto before = mem.Contents(kPath);
    FaultFileEnv faulty(mem);
    faulty.FailAt(step, kErrDiskFull);
    try {
      Filled().Save(faulty);
      ADD_FAILURE() << "step " << step << " did not fail";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrDiskFull);
    }
    EXPECT_EQ(mem.Contents(kPath), before) << "step " << step;
    // One entry means that the session file is there and no temporary is left beside it.
    EXPECT_EQ(mem.ListDirectory("/h/SESSIONS").size(), 1u) << "step " << step;
  }
}

TEST(SessionTest, FromEnvironmentFollowsQmSession) {
  MemFileEnv env;
  env.MakeDirectories("/h/SESSIONS");
  Filled().Save(env);
  std::string why;

  ::unsetenv("QM_SESSION");
  EXPECT_FALSE(Session::FromEnvironment(env, &why));
  EXPECT_NE(why.find("QM_SESSION"), std::string::npos);

  ::setenv("QM_SESSION", "/h/SESSIONS/other", 1);
  EXPECT_FALSE(Session::FromEnvironment(env, &why));
  EXPECT_NE(why.find("missing"), std::string::npos);

  ::setenv("QM_SESSION", kPath, 1);
  const auto s = Session::FromEnvironment(env, &why);
  ::unsetenv("QM_SESSION");
  // QM_SESSION is cleared before this check because a failing ASSERT leaves the test at once, and
  // the variable would stay set for later tests in the process.
  ASSERT_TRUE(s) << why;
  ExpectSameAsFilled(*s);
}

TEST(SessionTest, MissingLibraryMessageIsThreeLines) {
  std::ostringstream out;
  PrintMissingLibraryMessage(out);
  EXPECT_EQ(out.str(),
            "Error: the Quillmark interrupt is not present.\n"
            "Execute QM to set it up.\n"
            "or verify that QMLIB.exe is in the search path.\n");
  EXPECT_EQ(kExitNoLibrary, 99);
}

}  // namespace
}  // namespace qm
