/*
 * Checks the log comparison with a log written by real RecordTransaction commits in a memory file
 * environment. Post makes two commits and keeps copies of the data files before, between and after
 * them, along with the log. The tests put such copies back, store the log under a set-aside name
 * and compare the lines returned. Damaged, junk and empty logs and the name test follow.
 */
#include "records/set_aside_log.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qmlib/os/mem_file_env.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

constexpr const char* kPath = "C:\\D\\";
const std::vector<std::string> kFiles = {"/h/C/D/L.GL1", "/h/C/D/B.GL6"};

using Files = std::vector<std::vector<uint8_t>>;

// State and Put both go by the order of kFiles: index 0 is the account file, index 1 the batch.
Files State(MemFileEnv& env) { return {env.Contents(kFiles[0]), env.Contents(kFiles[1])}; }
void Put(MemFileEnv& env, const Files& state) {
  for (size_t k = 0; k < kFiles.size(); ++k) env.SetContents(kFiles[k], state[k]);
}

// Writes into the transaction's own copy of the record, then reports the record as changed so that
// Commit takes it up.
void Set(RecordTransaction& tx, int f, int r, uint8_t c, size_t n, size_t offset = 0) {
  std::memset(tx.Record(f, r) + offset, c, n);
  tx.Changed(f, r);
}

// Two groups of a posting: an account and batch line 1, then another
// account and lines 2 and 3; the files after each, and the log of both.
struct TwoGroups {
  Files before, afterFirst, afterBoth;
  std::vector<uint8_t> log;
};

TwoGroups Post(MemFileEnv& env) {
  TwoGroups t;
  env.SetContents(kFiles[0], std::vector<uint8_t>(3 * 128, 'l'));
  // Six lines of 60 bytes, then a seventh record that begins with two bytes of 253 and is zero to
  // its end, 420 bytes in all.
  std::vector<uint8_t> batch(6 * 60, 'b');
  batch.push_back(253);
  batch.push_back(253);
  batch.resize(7 * 60, 0);
  env.SetContents(kFiles[1], batch);
  t.before = State(env);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, 128, kPath, "L.GL1", LockMode::kPosting);
  files.OpenDataFile(3, 60, kPath, "B.GL6", LockMode::kAlone);
  RecordTransaction tx(files, kPath, "B.GLP");
  Set(tx, 1, 2, '1', 128);
  Set(tx, 3, 1, 'Y', 1, 40);
  tx.Commit();
  // Must be taken between the two commits: it is the state in which only group 1 has reached the
  // files.
  t.afterFirst = State(env);
  // One account and two batch lines make three images, the 3 in "1 of 3 records" below.
  Set(tx, 1, 3, '2', 8, 20);
  Set(tx, 3, 2, 'Y', 1, 40);
  Set(tx, 3, 3, 'Y', 1, 40);
  tx.Commit();
  t.afterBoth = State(env);
  t.log = env.Contents("/h/C/D/B.GLP");
  files.CloseDataFile(0);
  return t;
}

TEST(SetAsideLogTest, SaysWhichGroupsOfLinesTheFilesHold) {
  MemFileEnv env;
  const TwoGroups t = Post(env);
  Files partly = t.afterFirst;
  partly[0] = t.afterBoth[0];  // the account of group 2 written, not its lines
  const struct {
    const char* what;
    Files files;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing posted", t.before, {"group 1 (batch lines 1): not applied", "group 2 (batch lines 2-3): not applied"}},
      {"the first group", t.afterFirst, {"group 1 (batch lines 1): applied", "group 2 (batch lines 2-3): not applied"}},
      {"both", t.afterBoth, {"group 1 (batch lines 1): applied", "group 2 (batch lines 2-3): applied"}},
      {"part of the second",
       partly,
       {"group 1 (batch lines 1): applied",
        "group 2 (batch lines 2-3): partly applied (1 of 3 records as the log left them)"}},
  };
  for (const auto& c : cases) {
    // Both files are set anew for each case, so the cases do not depend on their order.
    Put(env, c.files);
    env.SetContents("/h/C/D/B.L01", t.log);
    EXPECT_EQ(CompareSetAsideLog(env, "/h/C/D/B.L01"), c.lines) << c.what;
  }
}

TEST(SetAsideLogTest, ADamagedEndIsReadAsFarAsItGoes) {
  MemFileEnv env;
  const TwoGroups t = Post(env);
  // Three bytes less spoil only the end of group 2. The files still stand as Post left them, with
  // both groups in, so group 1 must read as applied. What is said of the rest is left open; only a
  // second line is required.
  std::vector<uint8_t> cut(t.log.begin(), t.log.end() - 3);
  env.SetContents("/h/C/D/B.L01", cut);
  const std::vector<std::string> lines = CompareSetAsideLog(env, "/h/C/D/B.L01");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "group 1 (batch lines 1): applied");
  // Junk: nothing to tell, and no crash.
  env.SetContents("/h/C/D/B.L02", std::vector<uint8_t>(100, 0xFF));
  EXPECT_FALSE(CompareSetAsideLog(env, "/h/C/D/B.L02").empty());
  env.SetContents("/h/C/D/B.L03", {});
  // With no bytes the loop never runs and no unread rest is reported, which leaves the fallback
  // line alone.
  EXPECT_EQ(CompareSetAsideLog(env, "/h/C/D/B.L03"), std::vector<std::string>{"it holds no group"});
}

TEST(SetAsideLogTest, NamesOfLogsSetAside) {
  for (const char* name : {"CAB.L01", "CRT.l99", "X.L00"}) EXPECT_TRUE(IsSetAsideLogName(name)) << name;
  // These fail in turn on the letter, a missing digit, a letter among the digits, no stem, a digit
  // too many and no dot.
  for (const char* name : {"CAB.GLP", "CAB.L1", "CAB.LX1", ".L01", "CAB.L011", "L01"})
    EXPECT_FALSE(IsSetAsideLogName(name)) << name;
}

}  // namespace
}  // namespace qm
